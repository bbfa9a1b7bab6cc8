// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/xlsx_reader.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "cli/sheets/csv_reader.h"
#include "cli/sheets/sheet_rows.h"
#include "cli/sheets/workbook_archive.h"
#include "cli/sheets/xml_reader.h"

namespace {

using SharedTexts = XlsxSheet::SharedTexts;
constexpr std::size_t kSharedTextsMost = XlsxSheet::kSharedTextsMost;

// A relationship's target, relative to the folder of the part that names it.
std::string targetPath(std::string_view folder, std::string_view target) {
  // A leading slash means from the archive's root, whose members are named without it.
  if (target.starts_with('/')) return std::string(target.substr(1));
  std::string path(folder);
  while (target.starts_with("../")) {
    target.remove_prefix(3);
    // `path` ends in a slash, so the search starts before it to find the parent folder: "xl/" with
    // "../a.xml" becomes "a.xml". A "../" above the root leaves the path empty.
    const std::size_t slash = path.rfind('/', path.size() - 2);
    path.erase(slash == std::string::npos ? 0 : slash + 1);
  }
  return path + std::string(target);
}

// "A", "Z", "AA": the column of a cell reference ("AB12"), from 0.
std::optional<std::size_t> columnOf(std::string_view reference) {
  std::size_t column = 0, letters = 0;
  while (letters < reference.size() && reference[letters] >= 'A' && reference[letters] <= 'Z') {
    // Base 26 with digits 1 to 26, as there is no zero letter: "AB" is 1 * 26 + 2 = 28, so column
    // 27 from 0. A fourth letter is refused, which also keeps the number small.
    column = column * 26 + static_cast<std::size_t>(reference[letters] - 'A' + 1);
    if (++letters > 3) return std::nullopt;
  }
  if (letters == 0) return std::nullopt;
  return column - 1;
}

// xl/workbook.xml: the sheets' names and relationship ids, and the date system.
class WorkbookSheets : public XmlHandler {
 public:
  std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id
  bool date1904 = false;

  void start(std::string_view name, const char** attributes) override {
    if (name == "sheet") {
      const char* sheet = attribute(attributes, "name");
      // Names are matched without their namespace, so this finds r:id, the relationship id;
      // sheetId is another name and does not match.
      const char* id = attribute(attributes, "id");
      if (sheet != nullptr && id != nullptr) sheets.emplace_back(sheet, id);
    } else if (name == "workbookPr") {
      const char* system = attribute(attributes, "date1904");
      // An XML boolean may be written either way; anything else leaves the 1900 date system.
      date1904 =
          system != nullptr && (std::strcmp(system, "1") == 0 || std::strcmp(system, "true") == 0);
    }
  }
  void end(std::string_view) override {}
};

// A .rels part: each relationship's id and target.
class Relationships : public XmlHandler {
 public:
  std::map<std::string, std::string> targets;

  void start(std::string_view name, const char** attributes) override {
    if (name != "Relationship") return;
    const char* id = attribute(attributes, "Id");
    const char* target = attribute(attributes, "Target");
    if (id != nullptr && target != nullptr) targets[id] = target;
  }
  void end(std::string_view) override {}
};

// xl/sharedStrings.xml: each string item's text, its runs joined, its phonetic runs left out,
// within kSharedTextsMost.
class SharedStrings : public XmlHandler {
 public:
  SharedStrings(SharedTexts& strings, std::uint64_t partSize) : strings_(strings), part_(partSize) {
    // The part's stated size is a guess at the room its texts need, capped so that a large one
    // cannot reserve more than the budget. A size of 0 reserves nothing.
    strings_.bytes.reserve(std::min<std::uint64_t>(partSize, kSharedTextsMost));
  }

  void start(std::string_view name, const char**) override {
    if (name == "si") {
      // An item starts out empty, ending where the one before it ends, and text() moves its end
      // on. An item without text thus still takes its index: "ab", "" and "c" give the ends 2, 2,
      // 3. Cells refer to items by index, so none may be skipped.
      strings_.ends.push_back(static_cast<std::uint32_t>(strings_.bytes.size()));
      within();
    } else if (name == "rPh") {
      phonetic_ = true;
    } else if (name == "t" && !phonetic_ && !strings_.ends.empty()) {
      inText_ = true;
    }
  }
  void end(std::string_view name) override {
    if (name == "t") inText_ = false;
    if (name == "rPh") phonetic_ = false;
  }
  // The parser may give one text in several calls, so each call appends to the last item and the
  // limits are checked against what has gathered so far.
  void text(std::string_view text) override {
    if (!inText_ || !fault.empty()) return;
    // Where the last item begins, which is the end of the one before it.
    const std::size_t begin = strings_.size() == 1 ? 0 : strings_.ends[strings_.size() - 2];
    if (strings_.bytes.size() - begin + text.size() > CsvReader::kFieldMax) {
      fault = "xl/sharedStrings.xml: a text longer than " + std::to_string(CsvReader::kFieldMax) +
              " bytes";
      return;
    }
    const std::size_t needed = strings_.bytes.size() + text.size();
    if (needed > kSharedTextsMost) {
      refuse();
      return;
    }
    // Grown by hand, so that the block never holds more than the budget.
    if (needed > strings_.bytes.capacity()) {
      strings_.bytes.reserve(std::min(kSharedTextsMost, 2 * needed));
    }
    strings_.bytes += text;
    strings_.ends.back() = static_cast<std::uint32_t>(strings_.bytes.size());
  }

 private:
  // The ends take 4 bytes a string; an item costs at least 11 bytes of XML.
  void within() {
    // Measures the capacity, not the size, since that is the memory taken: half of 32 MB is room
    // for 4,194,304 ends.
    if (fault.empty() && strings_.ends.capacity() * sizeof(std::uint32_t) > kSharedTextsMost / 2) {
      refuse();
    }
  }
  void refuse() {
    fault = "xl/sharedStrings.xml: its texts need more than " +
            std::to_string(kSharedTextsMost >> 20) + " MB of memory (the part unpacks to " +
            std::to_string((part_ + (1 << 20) - 1) >> 20) +
            " MB); a workbook this large is not imported (save its sheet as CSV and import that)";
  }

  SharedTexts& strings_;
  std::uint64_t part_;
  bool inText_ = false, phonetic_ = false;
};

// xl/styles.xml: the number format of each cell style, and what it makes of a number.
class CellStyles : public XmlHandler {
 public:
  explicit CellStyles(std::vector<NumberKind>& styles) : styles_(styles) {}

  void start(std::string_view name, const char** attributes) override {
    if (name == "numFmt") {
      const char* id = attribute(attributes, "numFmtId");
      const char* code = attribute(attributes, "formatCode");
      // The custom formats come before cellXfs in a styles part, so codes_ is filled by the time
      // an xf looks its format up.
      if (id != nullptr && code != nullptr) codes_[std::atoi(id)] = kindOfFormatCode(code);
    } else if (name == "cellXfs") {
      // cellStyleXfs holds xf elements too. Counting those would shift the list, as a cell's s
      // attribute is an index into cellXfs alone.
      inCellFormats_ = true;
    } else if (name == "xf" && inCellFormats_) {
      const char* id = attribute(attributes, "numFmtId");
      const int format = id != nullptr ? std::atoi(id) : 0;
      const auto custom = codes_.find(format);
      // Every xf adds exactly one entry, even without a numFmtId (format 0), to keep the indexes
      // right. A code the workbook defines wins over the built-in meaning of the same id.
      styles_.push_back(custom != codes_.end() ? custom->second : kindOfBuiltInFormat(format));
    }
  }
  void end(std::string_view name) override {
    if (name == "cellXfs") inCellFormats_ = false;
  }

 private:
  std::vector<NumberKind>& styles_;
  std::map<int, NumberKind> codes_;
  bool inCellFormats_ = false;
};

// A worksheet's rows: <row r="N"><c r="A1" t="s" s="2"><v>0</v></c>...</row>.
class WorksheetRows : public XmlHandler {
 public:
  WorksheetRows(const SharedTexts& strings, const std::vector<NumberKind>& styles, bool date1904,
                RowCollector& rows, const std::function<void(const SheetRow&)>& each)
      : strings_(strings), styles_(styles), date1904_(date1904), rows_(rows), each_(each) {}

  void start(std::string_view name, const char** attributes) override {
    if (name == "row") {
      const char* number = attribute(attributes, "r");
      // The row number is optional: a row without one follows the row before it.
      line_ = number != nullptr ? static_cast<std::size_t>(std::atoll(number)) : line_ + 1;
      rows_.begin(line_);
      column_ = 0;
    } else if (name == "c") {
      const char* reference = attribute(attributes, "r");
      const char* type = attribute(attributes, "t");
      const char* style = attribute(attributes, "s");
      if (reference != nullptr) {
        const std::optional<std::size_t> column = columnOf(reference);
        // Without a usable reference the cell keeps column_, which the cell before it left one
        // past its own. A reference may jump ahead over empty cells, which the file leaves out.
        if (column) column_ = *column;
      }
      // A cell without a type is a number, and one without a style has style 0.
      type_ = type != nullptr ? type : "n";
      style_ = style != nullptr ? static_cast<std::size_t>(std::atoll(style)) : 0;
      value_.clear();
      inCell_ = true;
    } else if (inCell_ && (name == "v" || name == "t")) {
      inValue_ = true;
    } else if (inCell_ && name == "rPh") {
      // A t inside rPh still sets inValue_; text() drops its characters because of this flag.
      phonetic_ = true;
    }
  }

  void end(std::string_view name) override {
    if (name == "v" || name == "t") {
      inValue_ = false;
    } else if (name == "rPh") {
      phonetic_ = false;
    } else if (name == "c") {
      if (type_ == "s") {
        // This text is a view into strings_, which outlives the parse; cellText() below returns a
        // temporary that is gone after the statement. The fourth argument tells the two apart.
        rows_.cell(column_, sharedText(), 1, true, true);
      } else {
        rows_.cell(column_, cellText(), 1, false, type_ == "inlineStr" || type_ == "str");
      }
      ++column_;
      inCell_ = false;
    } else if (name == "row") {
      rows_.finish();
    }
  }

  void text(std::string_view text) override {
    if (!inValue_ || phonetic_) return;
    if (value_.size() + text.size() > CsvReader::kFieldMax) {
      fault = "row " + std::to_string(line_) + ": a cell longer than " +
              std::to_string(CsvReader::kFieldMax) + " bytes";
      return;
    }
    value_ += text;
  }

  // Rows are handed on here, between pieces, and not from end(): this runs outside expat's
  // callbacks, so what `each` throws does not have to unwind through the C parser.
  void afterPiece() override {
    if (fault.empty()) fault = rows_.fault;
    rows_.handOn(each_);
  }

 private:
  std::string_view sharedText() {
    const std::optional<double> index = numberIn(value_);
    // The value is an index from 0, so with 3 strings 2 is the last one allowed. A workbook
    // without shared strings has none, and any such cell is a fault.
    if (!index || *index < 0 || *index >= static_cast<double>(strings_.size())) {
      if (fault.empty()) fault = "row " + std::to_string(line_) + ": a text that is not there";
      return {};
    }
    return strings_.at(static_cast<std::size_t>(*index));
  }

  std::string cellText() {
    // Booleans are stored as 1 and 0; another value is passed on as it stands.
    if (type_ == "b") return value_ == "1" ? "TRUE" : value_ == "0" ? "FALSE" : value_;
    if (type_ != "n" || value_.empty()) return value_;  // a text, an error, an ISO date
    const std::optional<double> number = numberIn(value_);
    if (!number) return value_;
    // A style past the list, as in a workbook without a styles part, shows a plain number.
    const NumberKind kind = style_ < styles_.size() ? styles_[style_] : NumberKind::number;
    // The 1904 system counts from 1462 days later, so its day 0 is day 1462 of the 1900 system,
    // the one dateText is given. A time of day needs no shift.
    if (kind == NumberKind::date) return dateText(*number + (date1904_ ? 1462 : 0));
    if (kind == NumberKind::time) return timeText(*number);
    return numberText(*number);
  }

  const SharedTexts& strings_;
  const std::vector<NumberKind>& styles_;
  bool date1904_;
  RowCollector& rows_;
  const std::function<void(const SheetRow&)>& each_;
  std::size_t line_ = 0, column_ = 0, style_ = 0;
  std::string type_, value_;
  bool inCell_ = false, inValue_ = false, phonetic_ = false;
};

}  // namespace

// The path to the sheet goes from its name to a relationship id, and from that id to a part. The
// shared strings and styles are read here, as read() needs both to make sense of a cell.
XlsxSheet::XlsxSheet(const WorkbookArchive& archive, const std::optional<std::string>& wanted) {
  WorkbookSheets sheets;
  archive.parse("xl/workbook.xml", sheets);
  date1904_ = sheets.date1904;
  std::vector<std::string> names;
  const std::pair<std::string, std::string>* chosen = nullptr;
  for (const auto& entry : sheets.sheets) {
    names.push_back(entry.first);
    // The first match wins, but the loop goes on, as the refusal names all the sheets. `chosen`
    // points into sheets.sheets, which must not change from here on.
    if (chosen == nullptr && (!wanted || *wanted == entry.first)) chosen = &entry;
  }
  if (chosen == nullptr) archive.failNoSheet(names, wanted);
  Relationships relationships;
  archive.parse("xl/_rels/workbook.xml.rels", relationships);
  const auto target = relationships.targets.find(chosen->second);
  if (target == relationships.targets.end()) archive.fail("the sheet's part is not named");
  name_ = chosen->first;
  member_ = targetPath("xl/", target->second);
  // Both parts are optional: a workbook with no shared texts or no styles may leave them out.
  if (archive.has("xl/sharedStrings.xml")) {
    SharedStrings strings(strings_, archive.sizeOf("xl/sharedStrings.xml"));
    archive.parse("xl/sharedStrings.xml", strings);
  }
  if (archive.has("xl/styles.xml")) {
    CellStyles styles(styles_);
    archive.parse("xl/styles.xml", styles);
  }
}

void XlsxSheet::read(const WorkbookArchive& archive,
                     const std::function<void(const SheetRow&)>& each,
                     const std::function<void(std::uint64_t)>& progress) const {
  // The rows and the parsing state are local, so a sheet can be read more than once. `archive` has
  // to be the one the sheet was found in, since member_ is a path within it.
  RowCollector rows;
  WorksheetRows sheet(strings_, styles_, date1904_, rows, each);
  archive.parse(member_, sheet, progress);
}
