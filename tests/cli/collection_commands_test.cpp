// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// find, list --sort and stats as a user runs them, on a small file laid out from the format's
// bytes: one title in UTF-8 and the same in Latin-1 (from another writer), an owner in lower case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;
using CollectionCommandsTest = RecordFileTest;

// Every expected number below rests on this order and these values: the records are numbered 1 to
// 4 as laid out here, so changing one means recomputing the rows, ranges, sort orders and totals.
std::string fixture() {
  // Record 3 has its title in Latin-1 but its owner in UTF-8, so the two fields of one record
  // differ in encoding. The commands must still print both as UTF-8.
  return recordBytes("AM\xC3\xA9LIE", "ANNA", 2, 2, 0, 2001) +
         recordBytes("ALIEN", "BOB", 1, 57, 0, 1979) +
         recordBytes("AM\xE9LIE", "CHLO\xC3\xA9", 1, 0, 5, 1979) +
         recordBytes("BRAZIL", "anna", 2, 22, 0, 1985);
}

const char* const kHeader = "No.  Title   Owner   Length  Year\n";
// Index 0 is a filler, so that an index is the record's number. The padding is literal and counts
// É as one column although it is two bytes; a longer title or owner in the fixture would need the
// rows spaced anew.
const char* const kRow[] = {
    "",
    "  1  AM\xC3\xA9LIE  ANNA   2:02:00  2001\n",
    "  2  ALIEN   BOB    1:57:00  1979\n",
    "  3  AM\xC3\xA9LIE  CHLO\xC3\xA9  1:00:05  1979\n",
    "  4  BRAZIL  anna   2:22:00  1985\n",
};

std::string rows(std::initializer_list<int> numbers) {
  std::string text = kHeader;
  for (const int number : numbers) text += kRow[number];
  return text;
}

// The numbers in the first column of a table, after its header.
std::vector<int> numbersListed(const std::string& table) {
  // Starting at the first newline skips the header, and the size check stops at the newline that
  // ends the last row. Empty output or a header alone gives an empty list. std::stoi passes over
  // the leading spaces and stops after the digits, but throws on a row that does not begin with a
  // number.
  std::vector<int> numbers;
  std::size_t line = table.find('\n');
  while (line != std::string::npos && line + 1 < table.size()) {
    numbers.push_back(std::stoi(table.substr(line + 1)));
    line = table.find('\n', line + 1);
  }
  return numbers;
}

TEST_F(CollectionCommandsTest, FindListsTheMatchesWithTheirNumbersInTheFile) {
  writeFile(path(), fixture());
  const CliRun amelie = runCli({"find", path(), "amelie"});
  EXPECT_EQ(amelie.status, 0) << amelie.err;
  EXPECT_EQ(amelie.out, rows({1, 3}));
  struct Case {
    std::vector<std::string> args;
    std::vector<int> numbers;
  };
  // An empty search text leaves the choice to the options. Record 3 runs 1:00:05, so it falls
  // within an end of 60 or 1:00, which reaches 1:00:59, and within a start of 1:00:05, but not
  // within one of 1:00:06.
  const Case cases[] = {
      {{"AMÉLIE"}, {1, 3}},
      {{"chloe"}, {3}},
      {{"", "--owner", "ANNA"}, {1, 4}},
      {{"am", "--year", "1970..1980"}, {3}},
      {{"", "--year", "1985"}, {4}},
      {{"", "--year", "..1980"}, {2, 3}},
      {{"", "--length", "2:00.."}, {1, 4}},
      {{"", "--length", "60..61"}, {3}},
      {{"", "--length", "1:57..1:58:00", "--year", "1979.."}, {2}},
      // An end in minutes holds its whole minute, as the catalogue's boxes do; one written to
      // the second is that second.
      {{"", "--length", "..60"}, {3}},
      {{"", "--length", "..1:00"}, {3}},
      {{"", "--length", "1:00:05..1:57:00"}, {2, 3}},
      {{"", "--length", "1:00:06..1:57:00"}, {2}},
      {{"", "--length", "60"}, {3}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"find", path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = runCli(args);
    // The last argument names the failing case, so no case may have an empty args: back() on an
    // empty vector is undefined.
    EXPECT_EQ(run.status, 0) << c.args.back() << run.err;
    EXPECT_EQ(numbersListed(run.out), c.numbers) << c.args.back();
  }
}

TEST_F(CollectionCommandsTest, FindEndsWith1WhenNothingMatchesAnd2ForABadRange) {
  writeFile(path(), fixture());
  const CliRun none = runCli({"find", path(), "dune"});
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(numbersListed(none.out).empty()) << none.out;
  struct Case {
    std::string option, text, err;
  };
  const Case cases[] = {
      {"--year", "1990..1980", "video-records-cli: --year: '1990..1980' ends before it begins\n"},
      {"--year", "nineties",
       "video-records-cli: --year: 'nineties' is not a range of years (A..B, A.., ..B or A)\n"},
      {"--year", "..",
       "video-records-cli: --year: '..' is not a range of years (A..B, A.., ..B or A)\n"},
      {"--length", "1:7x..",
       "video-records-cli: --length: '1:7x..' is not a range of lengths (A..B, A.., ..B or A)\n"},
  };
  for (const Case& c : cases) {
    // The empty search text is the one that matches every record in the test above, so status 2
    // here comes from the range and not from a search that found nothing, which is status 1.
    const CliRun run = runCli({"find", path(), "", c.option, c.text});
    EXPECT_EQ(run.status, 2) << c.text;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CollectionCommandsTest, ListSortsByEachColumnKeepingTheFilesOrderForTies) {
  writeFile(path(), fixture());
  struct Case {
    std::vector<std::string> options;
    std::string out;
  };
  // Records 1 and 3 tie on title, 1 and 4 on owner (ANNA and anna compare equal), 2 and 3 on year.
  // Reversed by title the order is 4, 1, 3, 2: the tied pair keeps the file's order, where
  // flipping the sorted list would give 4, 3, 1, 2.
  const Case cases[] = {
      {{"--sort", "title"}, rows({2, 1, 3, 4})},
      {{"--sort", "title", "--reverse"}, rows({4, 1, 3, 2})},
      {{"--sort", "owner"}, rows({1, 4, 2, 3})},
      {{"--sort", "length"}, rows({3, 2, 1, 4})},
      {{"--sort", "year"}, rows({2, 3, 4, 1})},
      {{"--reverse"}, rows({4, 3, 2, 1})},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"list", path()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = runCli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << c.options[0];
  }
  EXPECT_EQ(runCli({"list", path(), "--sort", "colour"}).status, 2);
}

TEST_F(CollectionCommandsTest, StatsAddsUpTheFileAsTextAndAsJson) {
  // The four extra bytes are too few for a record; stats still succeeds and counts four videos.
  writeFile(path(), fixture() + "TORN");
  const CliRun text = runCli({"stats", path()});
  EXPECT_EQ(text.status, 0) << text.err;
  // The lengths are 7320, 7020, 3605 and 8520 seconds, 26465 in all or 7:21:05. A quarter of that
  // is 6616.25, cut to 6616 or 1:50:16. ANNA and anna are one owner with 7320 + 8520 = 15840
  // seconds, or 4:24:00.
  EXPECT_EQ(text.out,
            "Videos: 4\n"
            "Total length: 7:21:05 (7 hours, 21 minutes)\n"
            "Average length: 1:50:16\n"
            "Longest: 2:22:00, No. 4 BRAZIL\n"
            "Shortest: 1:00:05, No. 3 AM\xC3\xA9LIE\n"
            "\n"
            "Per owner:\n"
            "  ANNA         2  4:24:00\n"
            "  BOB          1  1:57:00\n"
            "  CHLO\xC3\xA9        1  1:00:05\n"
            "\n"
            "Per decade:\n"
            "  1970s        2  2:57:05\n"
            "  1980s        1  2:22:00\n"
            "  2000s        1  2:02:00\n");
  const CliRun json = runCli({"stats", "--format", "json", path()});
  EXPECT_EQ(json.status, 0) << json.err;
  // The fragments are matched byte for byte, so the line breaks and indentation of the JSON are
  // part of what is tested.
  EXPECT_NE(
      json.out.find("\"videos\": 4,\n  \"total_seconds\": 26465,\n  \"average_seconds\": 6616,"),
      std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"longest\": {\"number\": 4, \"record\": {\"title\": \"BRAZIL\""),
            std::string::npos);
  EXPECT_NE(json.out.find("{\"owner\": \"CHLO\xC3\xA9\", \"videos\": 1, \"seconds\": 3605}"),
            std::string::npos);
  EXPECT_NE(json.out.find("{\"decade\": 1970, \"videos\": 2, \"seconds\": 10625}"),
            std::string::npos);

  writeFile(path("empty.dat"), "");
  const CliRun empty = runCli({"stats", "--format", "json", path("empty.dat")});
  // With no videos the average is 0 rather than a division by zero, and longest and shortest are
  // null because there is no record to name.
  EXPECT_EQ(
      empty.out,
      "{\n  \"videos\": 0,\n  \"total_seconds\": 0,\n  \"average_seconds\": 0,\n"
      "  \"longest\": null,\n  \"shortest\": null,\n  \"owners\": [],\n  \"decades\": []\n}\n");
  EXPECT_EQ(runCli({"stats", path("missing.dat")}).status, 2);
}

}  // namespace
