// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/export/export_formats.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "cli/sheets/spreadsheet_text.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "cli/terminal/progress.h"
#include "storage/file/record_reader.h"
#include "storage/record/selection.h"
#include "storage/rules/display_text.h"
#include "storage/rules/record_fields.h"
#include "storage/rules/record_text.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Eight bytes at a time, since this runs over both texts of every record exported.
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Non-zero when a byte of `word` is `c`. (It may mark more bytes than that above a real match,
// but never a word without one.)
constexpr std::uint64_t matches(std::uint64_t word, unsigned char c) {
  const std::uint64_t x = word ^ (kOnes * c);
  return (x - kOnes) & ~x & kHighBits;
}

struct TextScan {
  bool ascii = true;
  bool quote = false;  // holds a byte that makes RFC 4180 quote the field
};

TextScan scan(std::string_view text) {
  std::uint64_t high = 0, special = 0;
  const auto take = [&](std::uint64_t word) {
    high |= word;
    special |= matches(word, ',') | matches(word, '"') | matches(word, '\r') | matches(word, '\n');
  };
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    take(word);
  }
  std::uint64_t last = 0;  // zero bytes match none of the four
  std::memcpy(&last, text.data() + at, text.size() - at);
  take(last);
  return {(high & kHighBits) == 0, special != 0};
}

// Quoted when RFC 4180 needs it, and also when blanks at either end would be taken off by a
// reader that trims unquoted fields. `text` is UTF-8; `guarded` puts the spreadsheet's guard
// before it.
char* writeCsvUtf8(char* out, std::string_view text, bool quote, bool guarded) {
  quote = quote || (!text.empty() && (isBlank(text.front()) || isBlank(text.back())));
  if (!quote) {
    if (guarded) *out++ = '\'';
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  *out++ = '"';
  if (guarded) *out++ = '\'';
  for (const char c : text) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

// The guard looks at the first byte only, which the conversion to UTF-8 keeps when it is ASCII.
char* writeCsvText(char* out, std::string_view field, bool forSpreadsheet) {
  const bool guarded = forSpreadsheet && needsSpreadsheetGuard(field);
  const TextScan scanned = scan(field);
  if (scanned.ascii) return writeCsvUtf8(out, field, scanned.quote, guarded);  // no copy
  std::string utf8;
  appendAsUtf8(utf8, field);
  return writeCsvUtf8(out, utf8, scan(utf8).quote, guarded);
}

char* writeInt(char* out, std::int32_t value) {
  return std::to_chars(out, out + kInt32TextMax, value).ptr;
}

}  // namespace

void appendJsonText(std::string& out, std::string_view field) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string utf8;
  appendAsUtf8(utf8, field);
  out += '"';
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

namespace {

// The fields in the record's order, each written by its kind, which is known as it compiles:
// this runs for every record exported.
template <std::size_t... At>
char* writeCsvFields(char* out, const Selection& record, bool guarded, std::index_sequence<At...>) {
  const auto field = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
    constexpr EntryField kField = kRecordFields[I];
    if constexpr (I > 0) *out++ = ',';
    if constexpr (isTextField(kField)) {
      out = writeCsvText(out, textOf(record, kField), guarded);
    } else {
      out = writeInt(out, numberOf(record, kField));
    }
  };
  (field(std::integral_constant<std::size_t, At>{}), ...);
  return out;
}

// `{"title": `, `, "owner": `, ...: what goes before each value of a JSON record.
const std::array<std::string, kEntryFieldCount>& jsonKeys() {
  static const std::array<std::string, kEntryFieldCount> keys = [] {
    std::array<std::string, kEntryFieldCount> made;
    for (std::size_t i = 0; i < kEntryFieldCount; ++i) {
      made[i] = std::string(i == 0 ? "{\"" : ", \"") + nameOf(kRecordFields[i]) + "\": ";
    }
    return made;
  }();
  return keys;
}

}  // namespace

char* writeCsvRecord(char* out, const Selection& record, bool guarded) {
  out = writeCsvFields(out, record, guarded, std::make_index_sequence<kEntryFieldCount>{});
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

void appendCsvRecord(std::string& out, const Selection& record) {
  char line[kCsvRecordMax];
  out.append(line, writeCsvRecord(line, record));
}

void appendJsonRecord(std::string& out, const Selection& record) {
  const std::array<std::string, kEntryFieldCount>& keys = jsonKeys();
  for (std::size_t i = 0; i < kEntryFieldCount; ++i) {
    const EntryField field = kRecordFields[i];
    out += keys[i];
    if (isTextField(field)) {
      appendJsonText(out, textOf(record, field));
    } else {
      appendInt(out, numberOf(record, field));
    }
  }
  out += '}';
}

static_assert(kCsvRecordMax <= Output::kBuffer, "one line is formatted in the output's buffer");

void exportRecords(RecordReader& records, Output& out, ExportFormat format) {
  Progress progress("exporting", records.recordCount());
  const bool guarded = format == ExportFormat::spreadsheetCsv;
  if (guarded) out.write("\xEF\xBB\xBF");  // how a spreadsheet knows the text is UTF-8
  if (format != ExportFormat::json) {
    out.write(fieldNames(false, ",", ",") + "\r\n");
  } else {
    out.write("[");
  }
  std::string json;
  while (const Selection* record = checked(records.next())) {
    if (format != ExportFormat::json) {
      out.wrote(writeCsvRecord(out.room(kCsvRecordMax), *record, guarded));
    } else {
      json = records.delivered() == 1 ? "\n  " : ",\n  ";
      appendJsonRecord(json, *record);
      out.write(json);
    }
    if (records.delivered() % 4096 == 0) progress.update(records.delivered());
  }
  if (format == ExportFormat::json) out.write(records.delivered() == 0 ? "]\n" : "\n]\n");
  out.flush();
}
