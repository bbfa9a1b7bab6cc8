// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/list_table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "cli/terminal/progress.h"
#include "cli/terminal/terminal_text.h"
#include "storage/file/record_reader.h"
#include "storage/rules/record_text.h"
#include "storage/rules/utf8_text.h"

namespace {

// Printable ASCII is shown as it is, one column a byte: most texts are, and they need neither
// a copy nor the C library's widths.
bool printableAscii(std::string_view text) {
  bool other = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    other |= byte < 0x20 || byte > 0x7E;
  }
  return !other;
}

// A text as the table shows it and the columns it takes; `scratch` holds it when it is not the
// record's own bytes.
struct Shown {
  std::string_view text;
  std::size_t width;
};

// A control character of UTF-8: a byte below 0x20, DEL, or one of C2 80 to C2 9F (U+0080 to
// U+009F).
bool holdsControl(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0)
      return true;
  }
  return false;
}

Shown shown(std::string_view field, std::string& scratch) {
  if (printableAscii(field)) return {field, field.size()};
  // UTF-8 without a control character is its terminal text as it is.
  if (isUtf8(field) && !holdsControl(field)) return {field, displayWidth(field)};
  scratch = terminalText(field);
  return {scratch, displayWidth(scratch)};
}

// The fixed-width columns of a record, formatted in place.
struct Numbers {
  char number[24];
  std::size_t numberSize;
  char length[3 * kInt32TextMax + 2];
  std::size_t lengthSize;
  char year[kInt32TextMax];
  std::size_t yearSize;

  Numbers(std::uint64_t place, const Selection& record) {
    numberSize =
        static_cast<std::size_t>(std::to_chars(number, number + sizeof number, place).ptr - number);
    const Duration given = record.getLength();
    char* at = std::to_chars(length, length + sizeof length, given.getHours()).ptr;
    for (const std::int32_t part : {given.getMinutes(), given.getSeconds()}) {
      *at++ = ':';
      if (part >= 0 && part < 10) *at++ = '0';
      at = std::to_chars(at, length + sizeof length, part).ptr;
    }
    lengthSize = static_cast<std::size_t>(at - length);
    yearSize = static_cast<std::size_t>(
        std::to_chars(year, year + sizeof year, record.getYear()).ptr - year);
  }
};

void pad(std::string& out, std::size_t width, std::size_t used) {
  if (used < width) out.append(width - used, ' ');
}

class Table {
 public:
  void fit(std::uint64_t place, const Selection& record) {
    const Numbers numbers(place, record);
    number_ = std::max(number_, numbers.numberSize);
    title_ = std::max(title_, shown(record.titleText(), scratch_).width);
    owner_ = std::max(owner_, shown(record.ownerText(), scratch_).width);
    length_ = std::max(length_, numbers.lengthSize);
    year_ = std::max(year_, numbers.yearSize);
  }

  void header(std::string& out) const {
    row(out, "No.", {"Title", 5}, {"Owner", 5}, "Length", "Year");
  }

  void append(std::string& out, std::uint64_t place, const Selection& record) {
    const Numbers numbers(place, record);
    const Shown title = shown(record.titleText(), scratch_);
    const Shown owner = shown(record.ownerText(), ownerScratch_);
    row(out, {numbers.number, numbers.numberSize}, title, owner,
        {numbers.length, numbers.lengthSize}, {numbers.year, numbers.yearSize});
  }

 private:
  void row(std::string& out, std::string_view number, Shown title, Shown owner,
           std::string_view length, std::string_view year) const {
    pad(out, number_, number.size());
    out += number;
    out += "  ";
    out += title.text;
    pad(out, title_ + 2, title.width);
    out += owner.text;
    pad(out, owner_ + 2, owner.width);
    pad(out, length_, length.size());
    out += length;
    out += "  ";
    pad(out, year_, year.size());
    out += year;
    out += '\n';
  }

  std::size_t number_ = 3, title_ = 5, owner_ = 5, length_ = 6, year_ = 4;
  std::string scratch_, ownerScratch_;
};

}  // namespace

void listRecords(RecordReader& records, Output& out) {
  // Streamed twice, the widths first, so that the largest file lists in little memory.
  Progress progress("listing", 2 * records.recordCount());
  Table table;
  while (const Selection* record = checked(records.next())) {
    table.fit(records.delivered(), *record);
    if (records.delivered() % 4096 == 0) progress.update(records.delivered());
  }
  checked(records.rewind());
  std::string line;
  table.header(line);
  out.write(line);
  while (const Selection* record = checked(records.next())) {
    line.clear();
    table.append(line, records.delivered(), *record);
    out.write(line);
    if (records.delivered() % 4096 == 0) {
      progress.update(records.recordCount() + records.delivered());
    }
  }
  out.flush();
}

void listRecords(const std::vector<Selection>& records, Output& out) {
  Table table;
  for (std::size_t i = 0; i < records.size(); ++i) table.fit(i + 1, records[i]);
  std::string line;
  table.header(line);
  out.write(line);
  for (std::size_t i = 0; i < records.size(); ++i) {
    line.clear();
    table.append(line, i + 1, records[i]);
    out.write(line);
  }
  out.flush();
}

std::uint64_t listRecords(RecordReader& records, Output& out, const ListChoice& choice) {
  const std::optional<RecordMatcher> matcher =
      choice.query ? std::optional<RecordMatcher>(*choice.query) : std::nullopt;
  Progress progress("listing", records.recordCount());
  std::vector<Selection> chosen;
  // Without a search every record is chosen, and its number is its place.
  std::vector<std::uint64_t> numbers;
  if (!matcher) chosen.reserve(records.recordCount());
  while (const Selection* record = checked(records.next())) {
    if (!matcher || matcher->matches(*record)) {
      chosen.push_back(*record);
      if (matcher) numbers.push_back(records.delivered());
    }
    if (records.delivered() % 4096 == 0) progress.update(records.delivered());
  }
  if (chosen.size() > UINT32_MAX) throw CliError("too many records to sort in memory");
  const auto numberOf = [&](std::uint32_t row) {
    return matcher ? numbers[row] : std::uint64_t{row} + 1;
  };
  // The widths in the file's order, which reads the records in order.
  Table table;
  for (std::uint32_t row = 0; row < chosen.size(); ++row) table.fit(numberOf(row), chosen[row]);
  std::vector<std::uint32_t> rows(chosen.size());
  for (std::uint32_t i = 0; i < rows.size(); ++i) rows[i] = i;
  sortRows(rows, chosen, choice.sort, choice.descending);
  progress.clear();

  std::string line;
  table.header(line);
  out.write(line);
  // The records are read out of order: each asked for a few rows ahead.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i + kAhead < rows.size()) __builtin_prefetch(&chosen[rows[i + kAhead]]);
    line.clear();
    table.append(line, numberOf(rows[i]), chosen[rows[i]]);
    out.write(line);
  }
  out.flush();
  return rows.size();
}
