// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/export/json_export.h"

#include <array>

#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "cli/terminal/progress.h"
#include "storage/file/record_reader.h"
#include "storage/rules/display_text.h"
#include "storage/rules/record_fields.h"
#include "storage/rules/record_text.h"

// Builds a JSON array from a stream of records, holding the text of one record at a time.
// exportJson pulls each record, has appendJsonRecord format it into a reused string, and writes
// that string before pulling the next. appendJsonRecord puts a prepared key before each value and
// sends texts through appendJsonText, which converts to UTF-8 first and escapes afterwards.
void appendJsonText(std::string& out, std::string_view field) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string utf8;
  appendAsUtf8(utf8, field);
  out += '"';
  for (const char c : utf8) {
    // Where char is signed, a UTF-8 byte from 0x80 up is negative and would pass the `< 0x20` test
    // below.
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

// `{"title": `, `, "owner": `, ...: what goes before each value of a JSON record.
const std::array<std::string, kEntryFieldCount>& jsonKeys() {
  // Built on the first call only; the static lifetime keeps the returned reference valid.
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

void exportJson(RecordReader& records, Output& out) {
  Progress progress("exporting", records.recordCount());
  out.write("[");
  std::string json;
  while (const Selection* record = checked(records.next())) {
    // The count already includes this record, so 1 means the first, which takes no comma.
    // Assigning also drops the previous record's text.
    json = records.delivered() == 1 ? "\n  " : ",\n  ";
    appendJsonRecord(json, *record);
    out.write(json);
    if (records.delivered() % 4096 == 0) progress.update(records.delivered());
  }
  // With no records the output is `[]` and a line end.
  out.write(records.delivered() == 0 ? "]\n" : "\n]\n");
  out.flush();
}
