/*
 * Writes records as CSV lines or as the objects of one JSON array. exportRecords takes records one
 * at a time, has the matching append function add each to the output's text, and writes what
 * stands around them: the header line, or the brackets and commas. Both append functions convert a
 * text to UTF-8 in one scratch string per thread, then quote or escape it from there.
 */
#include "cli/export_formats.h"

#include <string_view>

#include "cli/output.h"
#include "cli/progress.h"
#include "cli/record_reader.h"
#include "cli/record_text.h"
#include "cli/text.h"
#include "storage/selection.h"

namespace {

// Quoted when RFC 4180 needs it, and also when blanks at either end would be taken off by a
// reader that trims unquoted fields.
bool needsQuotes(std::string_view text) {
  // front() and back() below need at least one character.
  if (text.empty()) return false;
  if (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t') {
    return true;
  }
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

// The text is converted first, since the need for quotes must be known before its first character
// goes out. Inside quotes a quote is doubled: a "b" becomes "a ""b""".
void appendCsvText(std::string& out, std::string_view field, std::string& scratch) {
  scratch.clear();
  appendAsUtf8(scratch, field);
  if (!needsQuotes(scratch)) {
    out += scratch;
    return;
  }
  out += '"';
  for (const char c : scratch) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendJsonText(std::string& out, std::string_view field, std::string& scratch) {
  static constexpr char kHex[] = "0123456789abcdef";
  scratch.clear();
  appendAsUtf8(scratch, field);
  out += '"';
  for (const char c : scratch) {
    // char may be signed: without the cast, UTF-8 bytes from 0x80 up could be negative and pass
    // for control characters below.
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

// Keeps its capacity from record to record. One string serves title and owner alike, so a text
// must be appended in full before the next one starts.
std::string& scratchText() {
  static thread_local std::string scratch;
  return scratch;
}

}  // namespace

void appendCsvRecord(std::string& out, const Selection& record) {
  std::string& scratch = scratchText();
  appendCsvText(out, record.titleText(), scratch);
  out += ',';
  appendCsvText(out, record.ownerText(), scratch);
  const Duration length = record.getLength();
  for (const std::int32_t value :
       {length.getHours(), length.getMinutes(), length.getSeconds(), record.getYear()}) {
    out += ',';
    appendInt(out, value);
  }
  out += "\r\n";
}

void appendJsonRecord(std::string& out, const Selection& record) {
  std::string& scratch = scratchText();
  out += "{\"title\": ";
  appendJsonText(out, record.titleText(), scratch);
  out += ", \"owner\": ";
  appendJsonText(out, record.ownerText(), scratch);
  const Duration length = record.getLength();
  out += ", \"hours\": ";
  appendInt(out, length.getHours());
  out += ", \"minutes\": ";
  appendInt(out, length.getMinutes());
  out += ", \"seconds\": ";
  appendInt(out, length.getSeconds());
  out += ", \"year\": ";
  appendInt(out, record.getYear());
  out += '}';
}

void exportRecords(RecordReader& records, Output& out, ExportFormat format) {
  Progress progress("exporting", records.recordCount());
  if (format == ExportFormat::csv) {
    for (const char* column : kColumns) {
      // Compares pointers, not texts, to leave the comma out before the first column.
      if (column != kColumns[0]) out.write(",");
      out.write(column);
    }
    out.write("\r\n");
  } else {
    out.write("[");
  }
  while (const Selection* record = records.next()) {
    if (format == ExportFormat::csv) {
      appendCsvRecord(out.text(), *record);
    } else {
      // delivered() already counts this record, so 1 marks the first, which has no comma before
      // it.
      out.write(records.delivered() == 1 ? "\n  " : ",\n  ");
      appendJsonRecord(out.text(), *record);
    }
    out.maybeFlush();
    if (records.delivered() % 4096 == 0) progress.update(records.delivered());
  }
  // No records give "[]" on one line; otherwise the closing bracket stands on a line of its own.
  if (format == ExportFormat::json) out.write(records.delivered() == 0 ? "]\n" : "\n]\n");
  out.flush();
}
