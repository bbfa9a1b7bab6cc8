#include "cli/record_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/record_output.h"

namespace {

using namespace record_files;
using Findings = std::vector<std::string>;

std::string withTitleField(std::string record, const std::string& field) {
  record.replace(0, field.size(), field);
  return record;
}

TEST(RecordCheck, ReportsWhatTheEntryWindowWouldNeverStore) {
  const std::string plain = recordBytes("ALIEN", "ME", 1, 52, 30, 1979);
  struct Case {
    const char* what;
    std::string record;
    Findings findings;
  } cases[] = {
      {"a record as the entry window makes it", plain, {}},
      {"the default record", bytesOf(Selection()), {}},
      {"the longest texts",
       recordBytes(std::string(38, 'T'), std::string(49, 'O'), 23, 59, 59),
       {}},
      {"negative year", recordBytes("A", "B", 0, 0, 0, -1), {}},
      {"no zero byte in the title",
       withTitleField(plain, std::string(40, 'T')),
       {"the title has no zero byte in its 40 bytes"}},
      {"bytes after the zero byte",
       withTitleField(plain, std::string("AB\0C", 4)),
       {"the title has bytes after its first zero byte"}},
      {"longer than set() keeps",
       withTitleField(plain, std::string(39, 'T')),
       {"the title is longer than 38 bytes"}},
      {"lower case and Latin-1 in the owner",
       recordBytes("A", "caf\xE9"),
       {"the owner has lower-case letters", "the owner is not UTF-8 (it is shown as Latin-1)"}},
      {"hours above range",
       recordBytes("A", "B", 24, 0, 0),
       {"the length 24:00:00 is outside 0-23:0-59:0-59"}},
      {"negative seconds",
       recordBytes("A", "B", 0, 0, -1),
       {"the length 0:00:-1 is outside 0-23:0-59:0-59"}},
  };
  for (const Case& c : cases) EXPECT_EQ(findingsOf(selectionFrom(c.record)), c.findings) << c.what;
}

using CheckFileTest = RecordFileTest;

TEST_F(CheckFileTest, ListsEachFindingThenTheCountAndATornTail) {
  struct Case {
    const char* what;
    std::string bytes;
    bool reported;
    std::string text;
  } cases[] = {
      {"empty file", "", false, "F: 0 records\n"},
      {"clean records", recordBytes("A", "B") + recordBytes("C", "D"), false, "F: 2 records\n"},
      {"a torn tail alone", recordBytes("A", "B") + "XYZ", true,
       "F: 1 record\nF: a torn tail of 3 bytes after the last whole record\n"},
      {"a finding in the second record", recordBytes("A", "B") + recordBytes("c", "D"), true,
       "record 2: the title has lower-case letters\nF: 2 records, 1 to look at\n"},
  };
  for (const Case& c : cases) {
    writeFile(path(), c.bytes);
    const std::string out = outputOf(path(), [&](RecordReader& reader, Output& output) {
      EXPECT_EQ(checkRecords(reader, output, "F"), c.reported) << c.what;
    });
    EXPECT_EQ(out, c.text) << c.what;
    EXPECT_EQ(readFile(path()), c.bytes) << c.what << ": the file is not written";
  }
}

}  // namespace
