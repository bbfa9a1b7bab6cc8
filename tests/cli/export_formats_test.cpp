// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/export/export_formats.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/cli/record_output.h"

namespace {

using namespace record_files;

// One stored record beside the exact text both exporters must give for it, so CSV and JSON are
// checked from the same bytes. The record is a std::string because its bytes hold zeros; the
// expected texts are plain C strings, which works only as long as no expected output holds a zero
// byte.
struct Case {
  const char* what;
  std::string record;
  const char* csv;
  const char* json;
};

// Numbers left out of recordBytes come out as 0. A CSV text is quoted here for a comma, a quote, a
// line end or a blank at either end, with inner quotes doubled: A, "B" becomes "A, ""B""". Control
// characters alone bring no quotes in CSV but are escaped in JSON. In the long texts the comma is
// at offset 15 and the byte C9 at offset 17, so a scan that stopped after eight bytes would miss
// both. Texts with a zero inside need an explicit length, or the literal would end there.
const Case kCases[] = {
    {"plain values", recordBytes("ALIEN", "ME", 1, 52, 30, 1979), "ALIEN,ME,1,52,30,1979\r\n",
     R"({"title": "ALIEN", "owner": "ME", "hours": 1, "minutes": 52, "seconds": 30, "year": 1979})"},
    {"numbers as stored, out of range and negative", recordBytes("A", "B", 24, -5, 60, INT_MIN),
     "A,B,24,-5,60,-2147483648\r\n",
     R"({"title": "A", "owner": "B", "hours": 24, "minutes": -5, "seconds": 60, "year": -2147483648})"},
    {"comma, quotes and a line end", recordBytes("A, \"B\"", "X\r\nY"),
     "\"A, \"\"B\"\"\",\"X\r\nY\",0,0,0,0\r\n",
     R"({"title": "A, \"B\"", "owner": "X\r\nY", "hours": 0, "minutes": 0, "seconds": 0, "year": 0})"},
    {"a comma and a Latin-1 letter past the first eight bytes",
     recordBytes("SIXTEEN LETTERS, AND MORE", "FIRST WORD CLEAN \xC9"),
     "\"SIXTEEN LETTERS, AND MORE\",FIRST WORD CLEAN \xC3\x89,0,0,0,0\r\n",
     "{\"title\": \"SIXTEEN LETTERS, AND MORE\", \"owner\": \"FIRST WORD CLEAN \xC3\x89\", "
     "\"hours\": 0, \"minutes\": 0, \"seconds\": 0, \"year\": 0}"},
    {"blanks at the ends are quoted so that no reader trims them", recordBytes(" A", "B\t"),
     "\" A\",\"B\t\",0,0,0,0\r\n",
     R"({"title": " A", "owner": "B\t", "hours": 0, "minutes": 0, "seconds": 0, "year": 0})"},
    {"empty texts", recordBytes("", ""), ",,0,0,0,0\r\n",
     R"({"title": "", "owner": "", "hours": 0, "minutes": 0, "seconds": 0, "year": 0})"},
    {"Latin-1 becomes UTF-8, UTF-8 stays", recordBytes("CAF\xC9", "ZO\xC3\x8B"),
     "CAF\xC3\x89,ZO\xC3\x8B,0,0,0,0\r\n",
     "{\"title\": \"CAF\xC3\x89\", \"owner\": \"ZO\xC3\x8B\", \"hours\": 0, \"minutes\": 0, "
     "\"seconds\": 0, \"year\": 0}"},
    {"a leading byte order mark stays, as the window shows it",
     recordBytes("\xEF\xBB\xBF"
                 "ABC",
                 "\xEF\xBB\xBF"),
     "\xEF\xBB\xBF"
     "ABC,\xEF\xBB\xBF,0,0,0,0\r\n",
     "{\"title\": \"\xEF\xBB\xBF"
     "ABC\", \"owner\": \"\xEF\xBB\xBF\", \"hours\": 0, \"minutes\": 0, "
     "\"seconds\": 0, \"year\": 0}"},
    {"control characters and a backslash", recordBytes("\x01\x1F\\", "\b\f"),
     "\x01\x1F\\,\b\f,0,0,0,0\r\n",
     R"({"title": "\u0001\u001f\\", "owner": "\b\f", "hours": 0, "minutes": 0, "seconds": 0, "year": 0})"},
    {"text after the first zero byte is not part of it",
     recordBytes(std::string("AB\0CD", 5), std::string("E\0F", 3)), "AB,E,0,0,0,0\r\n",
     R"({"title": "AB", "owner": "E", "hours": 0, "minutes": 0, "seconds": 0, "year": 0})"},
};

TEST(ExportFormats, EveryRecordExactlyAsStored) {
  for (const Case& c : kCases) {
    const Selection record = selectionFrom(c.record);
    // Both functions append to what the string already holds, so each row starts with new, empty
    // strings.
    std::string csv, json;
    appendCsvRecord(csv, record);
    appendJsonRecord(json, record);
    EXPECT_EQ(csv, c.csv) << c.what;
    EXPECT_EQ(json, c.json) << c.what;
  }
}

TEST(ExportFormats, AFieldWithoutAZeroByteEndsAtTheFieldsEnd) {
  std::string bytes = recordBytes("", "OWNER");
  // Forty bytes replace forty, so every later offset stays put and no zero is left between title
  // and owner. A reader that looked only for a zero byte would give the title as forty T's
  // followed by OWNER.
  bytes.replace(0, 40, std::string(40, 'T'));  // runs straight into the owner
  std::string csv;
  appendCsvRecord(csv, selectionFrom(bytes));
  EXPECT_EQ(csv, std::string(40, 'T') + ",OWNER,0,0,0,0\r\n");
}

using ExportFileTest = RecordFileTest;

// Runs exportRecords on real files. An empty file still gives the CSV header or an empty JSON
// array, and the four bytes of TORN, too few for a record, add neither a row nor a comma after the
// last JSON object.
TEST_F(ExportFileTest, WholeFilesWithTheirHeaderOrBracketsAndNoTornTail) {
  const std::string records = recordBytes("ONE", "A", 0, 1, 2, 3) + recordBytes("TWO", "B");
  struct FileCase {
    const char* what;
    std::string bytes;
    ExportFormat format;
    std::string expected;
  } cases[] = {
      {"empty CSV", "", ExportFormat::csv, "title,owner,hours,minutes,seconds,year\r\n"},
      {"empty JSON", "", ExportFormat::json, "[]\n"},
      {"CSV, torn tail left out", records + "TORN", ExportFormat::csv,
       "title,owner,hours,minutes,seconds,year\r\nONE,A,0,1,2,3\r\nTWO,B,0,0,0,0\r\n"},
      {"JSON, torn tail left out", records + "TORN", ExportFormat::json,
       "[\n  {\"title\": \"ONE\", \"owner\": \"A\", \"hours\": 0, \"minutes\": 1, \"seconds\": 2, "
       "\"year\": 3},\n  {\"title\": \"TWO\", \"owner\": \"B\", \"hours\": 0, \"minutes\": 0, "
       "\"seconds\": 0, \"year\": 0}\n]\n"},
  };
  for (const FileCase& c : cases) {
    // Every case reuses the same path, so the file must be written anew before each export.
    writeFile(path(), c.bytes);
    const std::string out = outputOf(path(), [&](RecordReader& reader, Output& output) {
      exportRecords(reader, output, c.format);
    });
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

}  // namespace
