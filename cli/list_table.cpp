// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/list_table.h"

#include <algorithm>
#include <vector>

#include "cli/output.h"
#include "cli/progress.h"
#include "cli/terminal_text.h"
#include "storage/record_reader.h"
#include "storage/record_text.h"

namespace {

// The order of the members matters: the heading rows below are filled in by position.
struct Row {
  std::string number, title, owner, length, year;
};

// Texts go through terminalText() here, before anything is measured, so the widths are those of
// what is printed.
Row rowOf(std::uint64_t number, const Selection& record) {
  Row row;
  row.number = std::to_string(number);
  row.title = terminalText(record.titleText());
  row.owner = terminalText(record.ownerText());
  row.length = lengthText(record.getLength());
  appendInt(row.year, record.getYear());
  return row;
}

void pad(std::string& out, std::size_t width, std::size_t used) {
  // The test also keeps the unsigned subtraction from wrapping when the text is already wider than
  // its column.
  if (used < width) out.append(width - used, ' ');
}

struct Widths {
  // The starting widths are the lengths of the headings "No.", "Title", "Owner", "Length" and
  // "Year"; change them together.
  std::size_t number = 3, title = 5, owner = 5, length = 6, year = 4;

  void fit(const Row& row) {
    number = std::max(number, row.number.size());
    // Title and owner can hold characters whose byte count differs from the columns they fill,
    // hence displayWidth() instead of size().
    title = std::max(title, displayWidth(row.title));
    owner = std::max(owner, displayWidth(row.owner));
    length = std::max(length, row.length.size());
    year = std::max(year, row.year.size());
  }

  // Number, length and year are padded in front and so align right; title and owner are padded
  // behind, with the gap of two included. With a title width of 5, "Up" is followed by five
  // spaces.
  void append(std::string& out, const Row& row) const {
    pad(out, number, row.number.size());
    out += row.number;
    out += "  ";
    out += row.title;
    pad(out, title + 2, displayWidth(row.title));
    out += row.owner;
    pad(out, owner + 2, displayWidth(row.owner));
    pad(out, length, row.length.size());
    out += row.length;
    out += "  ";
    pad(out, year, row.year.size());
    out += row.year;
    out += '\n';
  }
};

}  // namespace

void listRecords(RecordReader& records, Output& out) {
  // The total is twice the record count because both passes are reported; the second adds
  // recordCount() to its own progress.
  Progress progress("listing", 2 * records.recordCount());
  Widths widths;
  while (const Selection* record = records.next()) {
    // The row is built only to be measured and then dropped, so memory does not grow with the
    // file.
    widths.fit(rowOf(records.delivered(), *record));
    if (records.delivered() % 4096 == 0) progress.update(records.delivered());
  }
  records.rewind();
  std::string line;
  widths.append(line, Row{"No.", "Title", "Owner", "Length", "Year"});
  out.write(line);
  while (const Selection* record = records.next()) {
    line.clear();
    widths.append(line, rowOf(records.delivered(), *record));
    out.write(line);
    if (records.delivered() % 4096 == 0) {
      progress.update(records.recordCount() + records.delivered());
    }
  }
  out.flush();
}

void listRecords(const std::vector<Selection>& records, Output& out) {
  Widths widths;
  for (std::size_t i = 0; i < records.size(); ++i) widths.fit(rowOf(i + 1, records[i]));
  std::string line;
  widths.append(line, Row{"No.", "Title", "Owner", "Length", "Year"});
  out.write(line);
  for (std::size_t i = 0; i < records.size(); ++i) {
    line.clear();
    widths.append(line, rowOf(i + 1, records[i]));
    out.write(line);
  }
  out.flush();
}
