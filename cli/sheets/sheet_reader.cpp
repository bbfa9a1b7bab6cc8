// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/sheet_reader.h"

#include <expat.h>
#include <sys/stat.h>
#include <zip.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string_view>
#include <vector>

#include "cli/sheets/csv_reader.h"
#include "cli/sheets/file_start.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/terminal_text.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// The most rows a sheet of a spreadsheet holds.
constexpr long long kSheetRows = 1'048'576;
// expat gives an element's name as "URI\x01local" once namespaces are processed.
constexpr char kNamespaceEnd = '\x01';

std::string_view localName(const char* name) {
  const std::string_view full(name);
  const std::size_t end = full.rfind(kNamespaceEnd);
  return end == std::string_view::npos ? full : full.substr(end + 1);
}

const char* attribute(const char** attributes, std::string_view name) {
  for (; *attributes != nullptr; attributes += 2) {
    if (localName(attributes[0]) == name) return attributes[1];
  }
  return nullptr;
}

// The shortest decimal that reads back as `value`; a whole number without a fraction.
std::string numberText(double value) {
  char digits[32];
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::string(
        digits, std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value)).ptr);
  }
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::optional<double> numberIn(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A count of days from 1899-12-30 (a sheet's day 0) as YYYY-MM-DD.
std::string dateText(double days) {
  // Days from 1970-01-01, then the civil date by Howard Hinnant's algorithm.
  long long z = static_cast<long long>(std::floor(days)) - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, day);
  return text;
}

std::string durationText(long long seconds) {
  char text[96];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

// A fraction of a day (a sheet's time or duration) as H:MM:SS, to the nearest second.
std::string timeText(double days) {
  return durationText(std::llround(std::fabs(days) * 86400.0));
}

// An OpenDocument duration, PT2H2M0S (seconds maybe with a fraction), as H:MM:SS.
std::optional<std::string> isoDurationText(std::string_view text) {
  if (!text.starts_with("PT")) return std::nullopt;
  text.remove_prefix(2);
  double hours = 0, minutes = 0, seconds = 0;
  while (!text.empty()) {
    std::size_t unit = 0;
    while (unit < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[unit])) || text[unit] == '.')) {
      ++unit;
    }
    if (unit == text.size()) return std::nullopt;
    const std::optional<double> value = numberIn(text.substr(0, unit));
    if (!value) return std::nullopt;
    switch (text[unit]) {
      case 'H':
        hours = *value;
        break;
      case 'M':
        minutes = *value;
        break;
      case 'S':
        seconds = *value;
        break;
      default:
        return std::nullopt;
    }
    text.remove_prefix(unit + 1);
  }
  return durationText(std::llround(hours * 3600 + minutes * 60 + seconds));
}

// What a number format makes of a number: a date, a time of day or duration, or a number.
enum class NumberKind { number, date, time };

NumberKind kindOfBuiltInFormat(int id) {
  if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) {
    return NumberKind::date;
  }
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return NumberKind::time;
  return NumberKind::number;
}

// A format code's letters outside quotes, escapes and [colour] sections: with y or d a date,
// with h or s (or [h], [mm]) a time.
NumberKind kindOfFormatCode(std::string_view code) {
  bool date = false, time = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = static_cast<char>(code[i] | 0x20);
    if (code[i] == '"') {
      const std::size_t close = code.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (code[i] == '\\' || code[i] == '_' || code[i] == '*') {
      ++i;
    } else if (code[i] == '[') {
      const std::size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' ||
                              inside[0] == 'M' || inside[0] == 's' || inside[0] == 'S')) {
        time = true;
      }
      i = close;
    } else if (c == 'y' || c == 'd') {
      date = true;
    } else if (c == 'h' || c == 's') {
      time = true;
    }
  }
  return date ? NumberKind::date : time ? NumberKind::time : NumberKind::number;
}

// The most memory a workbook's shared strings may take: a table that needs more is refused.
constexpr std::size_t kSharedTextsMost = 32u << 20;

// A workbook's shared strings, end to end in one block, each found by where it ends.
struct SharedTexts {
  std::string bytes;
  std::vector<std::uint32_t> ends;

  std::size_t size() const { return ends.size(); }
  std::size_t memory() const { return bytes.capacity() + ends.capacity() * sizeof(std::uint32_t); }
  std::string_view at(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
  }
};

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ParserFree {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// What reads one XML member of the archive. expat calls back from C, where no exception may
// pass: a handler notes its first fault, and the member's reader throws it once expat returns.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start(std::string_view name, const char** attributes) = 0;
  virtual void end(std::string_view name) = 0;
  virtual void text(std::string_view) {}
  // After each piece of the member: the place to hand rows on.
  virtual void afterPiece() {}

  std::string fault;
};

// Parses the XML that `read` hands out (0 at the end) with `handler`, calling `progress` with the
// bytes read after each piece. Throws CliError "NAME: PATH, line N: reason" for XML that does not
// parse, and "NAME: " and the handler's fault.
void parseXml(const std::string& name, const std::string& path,
              const std::function<std::size_t(char*, std::size_t)>& read, XmlHandler& handler,
              const std::function<void(std::uint64_t)>& progress) {
  const auto fail = [&](const std::string& what) { throw CliError(name + ": " + what); };
  const std::unique_ptr<XML_ParserStruct, ParserFree> parser(
      XML_ParserCreateNS(nullptr, kNamespaceEnd));
  if (!parser) fail("out of memory");
  XML_SetUserData(parser.get(), &handler);
  XML_SetElementHandler(
      parser.get(),
      [](void* self, const XML_Char* name, const XML_Char** attributes) {
        auto* handler = static_cast<XmlHandler*>(self);
        if (handler->fault.empty()) handler->start(localName(name), attributes);
      },
      [](void* self, const XML_Char* name) {
        auto* handler = static_cast<XmlHandler*>(self);
        if (handler->fault.empty()) handler->end(localName(name));
      });
  XML_SetCharacterDataHandler(parser.get(), [](void* self, const XML_Char* text, int length) {
    auto* handler = static_cast<XmlHandler*>(self);
    if (handler->fault.empty())
      handler->text(std::string_view(text, static_cast<std::size_t>(length)));
  });
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::uint64_t done = 0;
  for (;;) {
    const std::size_t got = read(buffer.get(), kChunk);
    if (XML_Parse(parser.get(), buffer.get(), static_cast<int>(got), got == 0) ==
        XML_STATUS_ERROR) {
      fail(path + ", line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
           XML_ErrorString(XML_GetErrorCode(parser.get())));
    }
    if (!handler.fault.empty()) fail(handler.fault);
    handler.afterPiece();
    done += got;
    if (progress) progress(done);
    if (got == 0) break;
  }
}

}  // namespace

struct SheetReader::Workbook {
  std::string name;
  std::unique_ptr<zip_t, ZipDiscard> archive;
  bool openDocument = false;
  bool tellico = false;  // a Tellico collection: its tellico.xml
  std::string member;    // the sheet's XML: a worksheet, or the OpenDocument's content
  std::string sheet;     // its name
  std::uint64_t size = 0;
  // Office Open XML: the shared strings and what each cell style makes of a number.
  SharedTexts strings;
  std::vector<NumberKind> styles;
  bool date1904 = false;

  [[noreturn]] void fail(const std::string& what) const { throw CliError(name + ": " + what); }

  bool has(const std::string& path) const {
    return zip_name_locate(archive.get(), path.c_str(), 0) >= 0;
  }

  std::uint64_t sizeOf(const std::string& path) const {
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_stat(archive.get(), path.c_str(), 0, &status) != 0 ||
        (status.valid & ZIP_STAT_SIZE) == 0) {
      return 0;
    }
    return status.size;
  }

  void parse(const std::string& path, XmlHandler& handler,
             const std::function<void(std::uint64_t)>& progress = {}) const {
    const std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen(archive.get(), path.c_str(), 0));
    if (!file) fail("no " + path + " in the workbook (" + zip_strerror(archive.get()) + ")");
    parseXml(
        name, path,
        [&](char* buffer, std::size_t size) {
          const zip_int64_t got = zip_fread(file.get(), buffer, size);
          if (got < 0) fail(path + ": " + zip_file_strerror(file.get()));
          return static_cast<std::size_t>(got);
        },
        handler, progress);
  }
};

namespace {

// A relationship's target, relative to the folder of the part that names it.
std::string targetPath(std::string_view folder, std::string_view target) {
  if (target.starts_with('/')) return std::string(target.substr(1));
  std::string path(folder);
  while (target.starts_with("../")) {
    target.remove_prefix(3);
    const std::size_t slash = path.rfind('/', path.size() - 2);
    path.erase(slash == std::string::npos ? 0 : slash + 1);
  }
  return path + std::string(target);
}

// Rows as a sheet holds them: a cell at a column, empty cells between, a row's number. Every
// row is as wide as the first one (the header), so that an empty cell at a row's end is a cell.
// Whatever a sheet writes once with a count (a row, a cell) is held once and handed on that
// many times; a shared string is pointed at, never copied.
class RowCollector {
 public:
  // Where a cell's text is: nowhere (an empty cell), in `shared`, or in `owned` at a column.
  static constexpr std::uint8_t kEmpty = 0xFF, kShared = 0xFE;
  static_assert(SheetRow::kFieldsKept < kShared);

  struct Row {
    std::size_t line = 0, count = 0, repeat = 1;
    std::uint64_t quoted = 0;              // the text cells, as SheetRow::quoted
    std::vector<std::string> owned;        // texts of the row's own
    std::vector<std::string_view> shared;  // texts that outlive the row
    std::vector<std::uint8_t> from;        // for each cell kept, where its text is
  };
  std::vector<Row> rows;  // rows[0, ready) are complete
  std::size_t ready = 0;
  std::string fault;

  void begin(std::size_t line) {
    if (rows.size() == ready) rows.emplace_back();
    Row& row = rows[ready];
    row.line = line;
    row.repeat = 1;
    row.quoted = 0;
    row.from.clear();
    count_ = 0;
    filled_ = 0;
  }

  // A cell's text at `column` (from 0), `repeat` times; `shared` when the text outlives the
  // collector (a workbook's shared string), `isText` for a text cell, whose blanks are its own
  // (SheetRow::quoted), not a number's.
  void cell(std::size_t column, std::string_view text, std::size_t repeat = 1, bool shared = false,
            bool isText = false) {
    if (text.size() > CsvReader::kFieldMax && fault.empty()) {
      fault = "row " + std::to_string(rows[ready].line) + ": a cell longer than " +
              std::to_string(CsvReader::kFieldMax) + " bytes";
    }
    if (column < count_ || repeat == 0) return;  // out of order: a damaged sheet, taken as is
    Row& row = rows[ready];
    const std::size_t end = column + repeat;
    if (!text.empty() && column < SheetRow::kFieldsKept) {
      const std::size_t last = std::min(end, SheetRow::kFieldsKept);
      if (row.from.size() < last) row.from.resize(last, kEmpty);
      std::fill(row.from.begin() + static_cast<std::ptrdiff_t>(column),
                row.from.begin() + static_cast<std::ptrdiff_t>(last),
                shared ? kShared : static_cast<std::uint8_t>(column));
      if (isText) {
        for (std::size_t at = column; at < last; ++at) row.quoted |= std::uint64_t{1} << at;
      }
      if (shared) {
        if (row.shared.size() < last) row.shared.resize(last);
        std::fill(row.shared.begin() + static_cast<std::ptrdiff_t>(column),
                  row.shared.begin() + static_cast<std::ptrdiff_t>(last), text);
      } else {
        if (row.owned.size() <= column) row.owned.resize(column + 1);
        row.owned[column].assign(text);
      }
    }
    if (!text.empty()) filled_ = end;
    count_ = end;
  }

  // Ends the row, which stands for `repeat` rows alike (as a sheet may write them once); a row
  // without text is no row, as a blank line in a CSV.
  void finish(std::size_t repeat = 1) {
    if (filled_ == 0) return;
    Row& row = rows[ready];
    if (width_ == 0) width_ = filled_;
    row.count = std::max(filled_, width_);
    row.from.resize(std::min(row.count, SheetRow::kFieldsKept), kEmpty);
    row.repeat = repeat;
    ++ready;
  }

  void handOn(const std::function<void(const SheetRow&)>& each) {
    for (std::size_t i = 0; i < ready; ++i) {
      const Row& row = rows[i];
      view_.count = row.count;
      view_.quoted = row.quoted;
      view_.fields.resize(row.from.size());
      for (std::size_t at = 0; at < row.from.size(); ++at) {
        const std::uint8_t from = row.from[at];
        view_.fields[at] = from == kEmpty    ? std::string_view()
                           : from == kShared ? row.shared[at]
                                             : std::string_view(row.owned[from]);
      }
      for (std::size_t again = 0; again < row.repeat; ++again) {
        view_.line = row.line + again;
        each(view_);
      }
    }
    if (ready < rows.size()) std::swap(rows[0], rows[ready]);
    ready = 0;
  }

 private:
  std::size_t count_ = 0;   // cells so far, empty ones included
  std::size_t filled_ = 0;  // up to the last cell with text
  std::size_t width_ = 0;
  SheetRow view_;  // the row handed on, reused
};

// "A", "Z", "AA": the column of a cell reference ("AB12"), from 0.
std::optional<std::size_t> columnOf(std::string_view reference) {
  std::size_t column = 0, letters = 0;
  while (letters < reference.size() && reference[letters] >= 'A' && reference[letters] <= 'Z') {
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
      const char* id = attribute(attributes, "id");
      if (sheet != nullptr && id != nullptr) sheets.emplace_back(sheet, id);
    } else if (name == "workbookPr") {
      const char* system = attribute(attributes, "date1904");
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
    strings_.bytes.reserve(std::min<std::uint64_t>(partSize, kSharedTextsMost));
  }

  void start(std::string_view name, const char**) override {
    if (name == "si") {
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
  void text(std::string_view text) override {
    if (!inText_ || !fault.empty()) return;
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
      if (id != nullptr && code != nullptr) codes_[std::atoi(id)] = kindOfFormatCode(code);
    } else if (name == "cellXfs") {
      inCellFormats_ = true;
    } else if (name == "xf" && inCellFormats_) {
      const char* id = attribute(attributes, "numFmtId");
      const int format = id != nullptr ? std::atoi(id) : 0;
      const auto custom = codes_.find(format);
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
  WorksheetRows(const SheetReader::Workbook& book, RowCollector& rows,
                const std::function<void(const SheetRow&)>& each)
      : book_(book), rows_(rows), each_(each) {}

  void start(std::string_view name, const char** attributes) override {
    if (name == "row") {
      const char* number = attribute(attributes, "r");
      line_ = number != nullptr ? static_cast<std::size_t>(std::atoll(number)) : line_ + 1;
      rows_.begin(line_);
      column_ = 0;
    } else if (name == "c") {
      const char* reference = attribute(attributes, "r");
      const char* type = attribute(attributes, "t");
      const char* style = attribute(attributes, "s");
      if (reference != nullptr) {
        const std::optional<std::size_t> column = columnOf(reference);
        if (column) column_ = *column;
      }
      type_ = type != nullptr ? type : "n";
      style_ = style != nullptr ? static_cast<std::size_t>(std::atoll(style)) : 0;
      value_.clear();
      inCell_ = true;
    } else if (inCell_ && (name == "v" || name == "t")) {
      inValue_ = true;
    } else if (inCell_ && name == "rPh") {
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

  void afterPiece() override {
    if (fault.empty()) fault = rows_.fault;
    rows_.handOn(each_);
  }

 private:
  std::string_view sharedText() {
    const std::optional<double> index = numberIn(value_);
    if (!index || *index < 0 || *index >= static_cast<double>(book_.strings.size())) {
      if (fault.empty()) fault = "row " + std::to_string(line_) + ": a text that is not there";
      return {};
    }
    return book_.strings.at(static_cast<std::size_t>(*index));
  }

  std::string cellText() {
    if (type_ == "b") return value_ == "1" ? "TRUE" : value_ == "0" ? "FALSE" : value_;
    if (type_ != "n" || value_.empty()) return value_;  // a text, an error, an ISO date
    const std::optional<double> number = numberIn(value_);
    if (!number) return value_;
    const NumberKind kind =
        style_ < book_.styles.size() ? book_.styles[style_] : NumberKind::number;
    if (kind == NumberKind::date) return dateText(*number + (book_.date1904 ? 1462 : 0));
    if (kind == NumberKind::time) return timeText(*number);
    return numberText(*number);
  }

  const SheetReader::Workbook& book_;
  RowCollector& rows_;
  const std::function<void(const SheetRow&)>& each_;
  std::size_t line_ = 0, column_ = 0, style_ = 0;
  std::string type_, value_;
  bool inCell_ = false, inValue_ = false, phonetic_ = false;
};

// content.xml of an OpenDocument spreadsheet: the tables' names, or one table's rows.
class OpenDocumentTables : public XmlHandler {
 public:
  // With `rows`, reads the table named `wanted` (or the first); without, only names them all.
  OpenDocumentTables(const std::optional<std::string>& wanted, RowCollector* rows,
                     const std::function<void(const SheetRow&)>* each)
      : wanted_(wanted), rows_(rows), each_(each) {}

  std::vector<std::string> names;
  std::optional<std::string> found;

  void start(std::string_view name, const char** attributes) override {
    if (name == "table" && depth_ == 0) {
      const char* table = attribute(attributes, "name");
      names.emplace_back(table != nullptr ? table : "");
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
      rowRepeat_ = repeated != nullptr ? std::max(1LL, std::atoll(repeated)) : 1;
      rows_->begin(line_ + 1);
      column_ = 0;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      const char* repeated = attribute(attributes, "number-columns-repeated");
      cellRepeat_ =
          repeated != nullptr ? static_cast<std::size_t>(std::max(1LL, std::atoll(repeated))) : 1;
      value_.clear();
      paragraphs_ = 0;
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
      ++inner_;
      if (name == "annotation") annotation_ = true;
      if (!fromText_ || annotation_) return;
      if (name == "p" && paragraphs_++ > 0) value_ += '\n';
      if (name == "s") {
        const char* count = attribute(attributes, "c");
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
    if (inCell_ && inner_ > 0) {
      --inner_;
      if (name == "annotation") annotation_ = false;
      return;
    }
    if (name == "table-cell" || name == "covered-table-cell") {
      rows_->cell(column_, value_, cellRepeat_, false, fromText_);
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
  int depth_ = 0;
  bool inTable_ = false, inCell_ = false, fromText_ = false, annotation_ = false;
  int inner_ = 0;
  int paragraphs_ = 0;
  long long rowRepeat_ = 1;
  std::size_t cellRepeat_ = 1, line_ = 0, column_ = 0;
  std::string value_;
};

// The records of another program's collection as rows of three texts (a title, a year and a
// length): a header, then one row an entry, handed on after each piece of the XML, out of
// expat's callbacks, where a row may throw.
class CollectionEntries : public XmlHandler {
 public:
  explicit CollectionEntries(const std::function<void(const SheetRow&)>& each) : each_(each) {
    row_.count = 3;
    row_.fields.resize(3);
  }
  void text(std::string_view text) override {
    if (!inEntry_ || depth_ != entryDepth_ + 1 || at_ >= 3) return;
    if (texts_[at_].size() + text.size() > CsvReader::kFieldMax) {
      fault = "entry " + std::to_string(entries_) + ": a text longer than " +
              std::to_string(CsvReader::kFieldMax) + " bytes";
      return;
    }
    texts_[at_] += text;
  }
  void afterPiece() override {
    for (const auto& [line, texts] : ready_) {
      row_.line = line;
      for (std::size_t i = 0; i < 3; ++i) row_.fields[i] = texts[i];
      each_(row_);
    }
    ready_.clear();
  }
  // The collection was one of the kind to import.
  bool found() const { return found_; }

 protected:
  explicit CollectionEntries(const std::function<void(const SheetRow&)>& each, int entryDepth)
      : CollectionEntries(each) {
    entryDepth_ = entryDepth;
  }
  void hand(std::size_t line) { ready_.emplace_back(line, texts_); }
  // At the collection's element: takes it, handing on `header`, when its type is `wanted`; else
  // notes the fault `refusal` words for the type it has.
  void openCollection(const char** attributes, std::string_view wanted,
                      std::array<std::string, 3> header,
                      const std::function<std::string(const char*)>& refusal) {
    const char* type = attribute(attributes, "type");
    if (type == nullptr || std::string_view(type) != wanted) {
      fault = refusal(type);
      return;
    }
    found_ = true;
    texts_ = std::move(header);
    hand(1);
  }

  std::array<std::string, 3> texts_;
  int depth_ = 0, entryDepth_ = 0;
  std::size_t at_ = 3, entries_ = 0;
  bool found_ = false, inEntry_ = false;

 private:
  const std::function<void(const SheetRow&)>& each_;
  std::vector<std::pair<std::size_t, std::array<std::string, 3>>> ready_;
  SheetRow row_;
};

// tellico.xml of a Tellico collection (.tc): a header, then each entry's title, year and running
// time in minutes, from the entry's own elements (not a date's year within it). Only a
// collection of videos (type 3) is one to import.
class TellicoEntries : public CollectionEntries {
 public:
  explicit TellicoEntries(const std::function<void(const SheetRow&)>& each)
      : CollectionEntries(each, 3) {}

  void start(std::string_view name, const char** attributes) override {
    ++depth_;
    if (name == "collection" && depth_ == 2) {
      openCollection(attributes, "3", {"Title", "Year", "Running Time"}, [](const char* type) {
        return "tellico.xml: a Tellico collection of " + kindOf(type) + ", not of videos (type 3)";
      });
    } else if (name == "entry" && depth_ == 3 && found_) {
      inEntry_ = true;
      ++entries_;
      texts_ = {"", "", ""};
    } else if (inEntry_ && depth_ == 4) {
      at_ = name == "title" ? 0 : name == "year" ? 1 : name == "running-time" ? 2 : 3;
    }
  }
  void end(std::string_view name) override {
    if (inEntry_ && depth_ == 3 && name == "entry") {
      inEntry_ = false;
      hand(entries_ + 1);
    }
    if (depth_ == 4) at_ = 3;
    --depth_;
  }

 private:
  static std::string kindOf(const char* type) {
    static const char* const kinds[] = {"",      "",       "books", "videos",     "music",
                                        "books", "comics", "wines", "coins",      "stamps",
                                        "cards", "games",  "files", "board games"};
    const int number = type != nullptr ? std::atoi(type) : 0;
    if (number >= 2 && number <= 13) return kinds[number];
    return "another kind";
  }
};

// A GCstar collection (.gcs): <collection type="GCfilms"> of <item>s, each field an attribute
// (GCstar 1.2 on) or an element of the item (before): a header, then each item's title, date
// and time (the length, "117 min").
class GcstarItems : public CollectionEntries {
 public:
  explicit GcstarItems(const std::function<void(const SheetRow&)>& each)
      : CollectionEntries(each, 2) {}

  void start(std::string_view name, const char** attributes) override {
    ++depth_;
    if (name == "collection" && depth_ == 1) {
      openCollection(attributes, "GCfilms", {"Title", "Released", "Length"}, [](const char* type) {
        return std::string("a GCstar collection of ") + (type != nullptr ? type : "no type") +
               ", not of films (GCfilms)";
      });
    } else if (name == "item" && depth_ == 2 && found_) {
      inEntry_ = true;
      ++entries_;
      texts_ = {"", "", ""};
      for (std::size_t i = 0; i < 3; ++i) {
        if (const char* value = attribute(attributes, kFields[i])) texts_[i] = value;
      }
    } else if (inEntry_ && depth_ == 3) {
      at_ = 3;
      for (std::size_t i = 0; i < 3; ++i) {
        if (name == kFields[i]) at_ = i;
      }
      if (at_ < 3) texts_[at_].clear();
    }
  }
  void end(std::string_view name) override {
    if (inEntry_ && depth_ == 2 && name == "item") {
      inEntry_ = false;
      texts_[2] = minutesOf(texts_[2]);
      hand(entries_ + 1);
    }
    if (depth_ == 3) at_ = 3;
    --depth_;
  }

 private:
  static constexpr const char* kFields[3] = {"title", "date", "time"};
  // GCstar's time as the length grammar takes it: "117 min" or "117" as 117 (minutes), "1h57"
  // or "1 h 57 min" as 1:57; any other text as it is, for the import to name.
  static std::string minutesOf(std::string_view text) {
    std::string digits[2];
    std::size_t part = 0;
    bool hours = false;
    std::size_t at = 0;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (c >= '0' && c <= '9') {
        digits[part] += c;
      } else if ((c == 'h' || c == 'H') && part == 0 && !digits[0].empty()) {
        hours = true;
        part = 1;
      } else if (c != ' ') {
        break;
      }
    }
    const std::string_view rest = text.substr(at);
    const bool unit = rest.empty() || rest == "min" || rest == "mn" || rest == "m" ||
                      rest == "min." || rest == "mins" || rest == "minutes";
    if (!unit || digits[0].empty()) return std::string(text);
    if (!hours) return digits[0];
    return digits[0] + ":" + (digits[1].size() == 1 ? "0" : "") +
           (digits[1].empty() ? "00" : digits[1]);
  }
};

std::string sheetList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names)
    list += (list.empty() ? "\"" : ", \"") + messageText(name) + "\"";
  return list;
}

}  // namespace

bool isWorkbook(const std::string& name) {
  const std::optional<std::string> start = startOfRegularFile(name, 4);
  return start && start->starts_with("PK\x03\x04");
}

bool isGcstarCollection(const std::string& name) {
  const std::optional<std::string> start = startOfRegularFile(name, 1024);
  if (!start) return false;
  const std::string_view head(*start);
  const std::size_t collection = head.find("<collection ");
  return head.starts_with("<?xml") && collection != std::string_view::npos &&
         head.find("type=\"GC", collection) != std::string_view::npos;
}

void readGcstarCollection(const std::string& name, const std::function<void(const SheetRow&)>& each,
                          const std::function<void(std::uint64_t)>& progress) {
  std::ifstream file(name, std::ios::binary);
  if (!file) throw CliError(name + ": cannot be opened");
  GcstarItems items(each);
  parseXml(
      name, "the collection",
      [&](char* buffer, std::size_t size) {
        file.read(buffer, static_cast<std::streamsize>(size));
        if (file.bad()) throw CliError(name + ": cannot be read");
        return static_cast<std::size_t>(file.gcount());
      },
      items, progress);
  if (!items.found()) throw CliError(name + ": no GCstar collection in it");
}

std::optional<std::string> filmDiaryList(const std::string& name) {
  if (!isWorkbook(name)) return std::nullopt;
  int error = 0;
  const std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(name.c_str(), ZIP_RDONLY, &error));
  if (!archive) return std::nullopt;
  const auto has = [&](const char* member) {
    return zip_name_locate(archive.get(), member, 0) >= 0;
  };
  if (has("watched.csv") && (has("diary.csv") || has("ratings.csv") || has("profile.csv"))) {
    return "watched.csv";
  }
  return std::nullopt;
}

ZipMemberBytes::ZipMemberBytes(const std::string& name, const std::string& member) : name_(name) {
  int error = 0;
  // Held here until the member is open: a throw skips the destructor.
  std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(name.c_str(), ZIP_RDONLY, &error));
  if (!archive) throw CliError(name + ": not a zip archive that can be read");
  zip_stat_t status;
  zip_stat_init(&status);
  if (zip_stat(archive.get(), member.c_str(), 0, &status) == 0 &&
      (status.valid & ZIP_STAT_SIZE) != 0) {
    size_ = status.size;
  }
  file_ = zip_fopen(archive.get(), member.c_str(), 0);
  if (file_ == nullptr) {
    throw CliError(name + ": no " + member + " in the archive (" + zip_strerror(archive.get()) +
                   ")");
  }
  archive_ = archive.release();
}

ZipMemberBytes::~ZipMemberBytes() {
  if (file_ != nullptr) zip_fclose(static_cast<zip_file_t*>(file_));
  zip_discard(static_cast<zip_t*>(archive_));
}

std::size_t ZipMemberBytes::read(char* buffer, std::size_t size) {
  const zip_int64_t got = zip_fread(static_cast<zip_file_t*>(file_), buffer, size);
  if (got < 0) {
    throw CliError(name_ + ": " + zip_file_strerror(static_cast<zip_file_t*>(file_)));
  }
  return static_cast<std::size_t>(got);
}

SheetReader::SheetReader(const std::string& name, const std::optional<std::string>& sheet)
    : book_(std::make_unique<Workbook>()) {
  Workbook& book = *book_;
  book.name = name;
  int error = 0;
  book.archive.reset(zip_open(name.c_str(), ZIP_RDONLY, &error));
  if (!book.archive) {
    zip_error_t why;
    zip_error_init_with_code(&why, error);
    const std::string text = zip_error_strerror(&why);
    zip_error_fini(&why);
    book.fail("not a workbook that can be read (" + text + ")");
  }
  if (book.has("tellico.xml")) {
    if (sheet) book.fail("--sheet: a Tellico collection, not a workbook");
    book.tellico = true;
    book.member = "tellico.xml";
    book.sheet = "tellico.xml";
  } else if (book.has("content.xml") && !book.has("xl/workbook.xml")) {
    book.openDocument = true;
    book.member = "content.xml";
    OpenDocumentTables tables(sheet, nullptr, nullptr);
    book.parse(book.member, tables);
    if (!tables.found) {
      if (tables.names.empty()) book.fail("no sheet in the workbook");
      book.fail("no sheet \"" + messageText(*sheet) + "\" (the sheets: " + sheetList(tables.names) +
                ")");
    }
    book.sheet = *tables.found;
  } else if (book.has("xl/workbook.xml")) {
    WorkbookSheets sheets;
    book.parse("xl/workbook.xml", sheets);
    book.date1904 = sheets.date1904;
    std::vector<std::string> names;
    const std::pair<std::string, std::string>* chosen = nullptr;
    for (const auto& entry : sheets.sheets) {
      names.push_back(entry.first);
      if (chosen == nullptr && (!sheet || *sheet == entry.first)) chosen = &entry;
    }
    if (chosen == nullptr) {
      if (names.empty()) book.fail("no sheet in the workbook");
      book.fail("no sheet \"" + messageText(*sheet) + "\" (the sheets: " + sheetList(names) + ")");
    }
    Relationships relationships;
    book.parse("xl/_rels/workbook.xml.rels", relationships);
    const auto target = relationships.targets.find(chosen->second);
    if (target == relationships.targets.end()) book.fail("the sheet's part is not named");
    book.sheet = chosen->first;
    book.member = targetPath("xl/", target->second);
    if (book.has("xl/sharedStrings.xml")) {
      SharedStrings strings(book.strings, book.sizeOf("xl/sharedStrings.xml"));
      book.parse("xl/sharedStrings.xml", strings);
    }
    if (book.has("xl/styles.xml")) {
      CellStyles styles(book.styles);
      book.parse("xl/styles.xml", styles);
    }
  } else {
    book.fail("a zip archive, but neither an .xlsx nor an .ods workbook");
  }
  book.size = book.sizeOf(book.member);
}

SheetReader::~SheetReader() = default;

std::uint64_t SheetReader::size() const {
  return book_->size;
}

const std::string& SheetReader::sheetName() const {
  return book_->sheet;
}

void SheetReader::read(const std::function<void(const SheetRow&)>& each,
                       const std::function<void(std::uint64_t)>& progress) {
  RowCollector rows;
  if (book_->tellico) {
    TellicoEntries entries(each);
    book_->parse(book_->member, entries, progress);
    if (!entries.found()) book_->fail("tellico.xml: no collection in it");
  } else if (book_->openDocument) {
    OpenDocumentTables table(book_->sheet, &rows, &each);
    book_->parse(book_->member, table, progress);
  } else {
    WorksheetRows sheet(*book_, rows, each);
    book_->parse(book_->member, sheet, progress);
  }
}
