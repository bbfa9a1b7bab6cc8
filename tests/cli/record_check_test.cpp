// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/record_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/record_output.h"

namespace {

using namespace record_files;

using CheckFileTest = RecordFileTest;

// The check runs inside outputOf, so its text is read back from a scratch file beside the data
// file, and "F" is the name it has to print for that file. Findings must come first, in record
// order, then the count, then the torn tail.
TEST_F(CheckFileTest, ListsEachFindingThenTheCountAndATornTail) {
  struct Case {
    const char* what;
    std::string bytes;
    // The result checkRecords must give: a torn tail alone makes it true, though the count line
    // then has no "to look at".
    bool reported;
    // "to look at" counts records, not findings: in the last case record 3 has one line and record
    // 5 has two, which gives 2.
    std::string text;
  } cases[] = {
      {"empty file", "", false, "F: 0 records\n"},
      {"clean records", recordBytes("A", "B") + recordBytes("C", "D"), false, "F: 2 records\n"},
      {"a torn tail alone", recordBytes("A", "B") + "XYZ", true,
       "F: 1 record\nF: a torn tail of 3 bytes after the last whole record\n"},
      {"a finding in the second record", recordBytes("A", "B") + recordBytes("c", "D"), true,
       "record 2: the title has lower-case letters\nF: 2 records, 1 to look at\n"},
      // Bytes after a text's end make no other video; another year does.
      {"videos stored more than once",
       recordBytes("A", "B", 1, 2, 3, 4) + recordBytes("C", "D") +
           recordBytes("A", "B", 1, 2, 3, 4) + recordBytes("A", "B", 1, 2, 3, 5) +
           recordBytes(std::string("A\0JUNK", 6), "B", 1, 2, 3, 4),
       true,
       "record 3: the same video as record 1\n"
       "record 5: the title has bytes after its first zero byte\n"
       "record 5: the same video as record 1\n"
       "F: 5 records, 2 to look at\n"},
  };
  for (const Case& c : cases) {
    writeFile(path(), c.bytes);
    const std::string out = outputOf(path(), [&](RecordReader& reader, Output& output) {
      // Compared in here because outputOf hands back only the text.
      EXPECT_EQ(checkRecords(reader, output, "F"), c.reported) << c.what;
    });
    EXPECT_EQ(out, c.text) << c.what;
    EXPECT_EQ(readFile(path()), c.bytes) << c.what << ": the file is not written";
  }
}

}  // namespace
