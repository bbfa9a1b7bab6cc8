// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/ods_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "cli/sheets/cell_text.h"
#include "cli/sheets/csv_reader.h"
#include "cli/sheets/sheet_rows.h"
#include "cli/sheets/workbook_archive.h"
#include "cli/sheets/xml_reader.h"

namespace {

// The most rows a sheet of a spreadsheet holds.
constexpr long long kSheetRows = 1'048'576;

// content.xml of an OpenDocument spreadsheet: the tables' names, or one table's rows.
class OpenDocumentTables : public XmlHandler {
 public:
  // With `rows`, reads the table named `wanted` (or the first); without, only names them all.
  OpenDocumentTables(const std::optional<std::string>& wanted, RowCollector* rows,
                     const std::function<void(const SheetRow&)>* each)
      : wanted_(wanted), rows_(rows), each_(each) {}

  // Holds every top-level table in document order, also those after the one found, because
  // failNoSheet lists them; a table without a name goes in as an empty text.
  std::vector<std::string> names;
  std::optional<std::string> found;

  // Runs for each opening tag. The order matters: a top-level table is matched before depth_
  // counts it, and rows and cells are looked at only when depth_ is 1, so a table nested in a cell
  // adds no rows of its own.
  void start(std::string_view name, const char** attributes) override {
    if (name == "table" && depth_ == 0) {
      const char* table = attribute(attributes, "name");
      names.emplace_back(table != nullptr ? table : "");
      // Once found is set no later table can match, so of two tables with the same name the first
      // is read.
      if (!found && (!wanted_ || *wanted_ == names.back())) {
        found = names.back();
        inTable_ = true;
      }
    }
    if (name == "table") ++depth_;
    if (!inTable_ || rows_ == nullptr || depth_ != 1) {
      if (inCell_) ++inner_;
      return;
    }
    if (name == "table-row") {
      const char* repeated = attribute(attributes, "number-rows-repeated");
      // atoll gives 0 for what is no number, and max turns that or a negative count into 1.
      rowRepeat_ = repeated != nullptr ? std::max(1LL, std::atoll(repeated)) : 1;
      // line_ counts the rows already finished. After row 1, a row repeated 3 times begins at 2
      // and leaves line_ at 4, so the next begins at 5.
      rows_->begin(line_ + 1);
      column_ = 0;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      const char* repeated = attribute(attributes, "number-columns-repeated");
      cellRepeat_ =
          repeated != nullptr ? static_cast<std::size_t>(std::max(1LL, std::atoll(repeated))) : 1;
      value_.clear();
      paragraphs_ = 0;
      // Assume the paragraphs are the value until a typed one is read. A number or time that does
      // not parse leaves this true, so the cell falls back to its displayed text.
      fromText_ = true;
      const char* type = attribute(attributes, "value-type");
      const std::string_view kind = type != nullptr ? type : "";
      if (kind == "float" || kind == "percentage" || kind == "currency") {
        const char* value = attribute(attributes, "value");
        const std::optional<double> number = value != nullptr ? numberIn(value) : std::nullopt;
        if (number) {
          value_ = numberText(*number);
          fromText_ = false;
        }
      } else if (kind == "date") {
        const char* value = attribute(attributes, "date-value");
        if (value != nullptr) {
          // Keeps the day and drops a time after it: 2024-03-05T20:15:00 becomes 2024-03-05.
          value_ = std::string(value).substr(0, 10);
          fromText_ = false;
        }
      } else if (kind == "time") {
        const char* value = attribute(attributes, "time-value");
        const std::optional<std::string> time =
            value != nullptr ? isoDurationText(value) : std::nullopt;
        if (time) {
          value_ = *time;
          fromText_ = false;
        }
      } else if (kind == "boolean") {
        const char* value = attribute(attributes, "boolean-value");
        value_ = value != nullptr && std::strcmp(value, "true") == 0 ? "TRUE" : "FALSE";
        fromText_ = false;
      } else if (kind.empty()) {
        fromText_ = false;  // an empty cell
      }
      inCell_ = true;
      inner_ = 0;
    } else if (inCell_) {
      // Counted before the early return below, since end() takes one off for each closing tag
      // whether or not its text was wanted.
      ++inner_;
      if (name == "annotation") annotation_ = true;
      if (!fromText_ || annotation_) return;
      // The break goes between paragraphs, not before the first: "A" and "B" give A, a newline, B.
      if (name == "p" && paragraphs_++ > 0) value_ += '\n';
      if (name == "s") {
        const char* count = attribute(attributes, "c");
        // A missing count means one space; a given one is held to 1 to 1000, so that a huge count
        // cannot swell the cell.
        value_.append(count != nullptr ? std::min(1000LL, std::max(1LL, std::atoll(count))) : 1,
                      ' ');
      }
      if (name == "tab") value_ += '\t';
      if (name == "line-break") value_ += '\n';
    }
  }

  void end(std::string_view name) override {
    if (name == "table") {
      if (--depth_ == 0) inTable_ = false;
      return;
    }
    if (!inTable_ || rows_ == nullptr || depth_ != 1) return;
    // With inner_ above 0 this tag closes something inside the cell; only at 0 can it be the
    // cell's own end.
    if (inCell_ && inner_ > 0) {
      --inner_;
      if (name == "annotation") annotation_ = false;
      return;
    }
    if (name == "table-cell" || name == "covered-table-cell") {
      rows_->cell(column_, value_, cellRepeat_, false, fromText_);
      // Empty cells move the column on too: one repeated 3 times at column 2 puts the next at 5.
      column_ += cellRepeat_;
      inCell_ = false;
    } else if (name == "table-row") {
      // A row repeated is the same row again; an empty one only moves the numbers on. No sheet
      // holds more than kSheetRows.
      rowRepeat_ = std::min<long long>(rowRepeat_, kSheetRows);
      rows_->finish(static_cast<std::size_t>(rowRepeat_));
      line_ += static_cast<std::size_t>(rowRepeat_);
    }
  }

  void text(std::string_view text) override {
    // Text directly in the cell element, such as indentation between tags, has inner_ 0 and is
    // skipped.
    if (!inCell_ || !fromText_ || inner_ == 0 || annotation_) return;
    if (value_.size() + text.size() > CsvReader::kFieldMax) {
      fault = "row " + std::to_string(line_ + 1) + ": a cell longer than " +
              std::to_string(CsvReader::kFieldMax) + " bytes";
      return;
    }
    value_ += text;
  }

  void afterPiece() override {
    if (rows_ == nullptr) return;
    if (fault.empty()) fault = rows_->fault;
    rows_->handOn(*each_);
  }

 private:
  std::optional<std::string> wanted_;
  RowCollector* rows_;
  const std::function<void(const SheetRow&)>* each_;
  // 1 within a sheet's own table, 2 or more within a table nested in it.
  int depth_ = 0;
  bool inTable_ = false, inCell_ = false, fromText_ = false, annotation_ = false;
  int inner_ = 0;
  int paragraphs_ = 0;
  long long rowRepeat_ = 1;
  std::size_t cellRepeat_ = 1, line_ = 0, column_ = 0;
  std::string value_;
};

}  // namespace

OdsSheet::OdsSheet(const WorkbookArchive& archive, const std::optional<std::string>& wanted) {
  OpenDocumentTables tables(wanted, nullptr, nullptr);
  archive.parse(kMember, tables);
  // This call must not return, as the next line dereferences found.
  if (!tables.found) archive.failNoSheet(tables.names, wanted);
  name_ = *tables.found;
}

void OdsSheet::read(const WorkbookArchive& archive,
                    const std::function<void(const SheetRow&)>& each,
                    const std::function<void(std::uint64_t)>& progress) const {
  RowCollector rows;
  // A second pass over the same XML, now with a collector; name_ is the name the constructor
  // settled on, so the same first match is read.
  OpenDocumentTables table(name_, &rows, &each);
  archive.parse(kMember, table, progress);
}
