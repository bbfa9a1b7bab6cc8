// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The built program run as a user runs it: arguments, exit status, standard output and error,
// and the record file's bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;

using CliRunTest = RecordFileTest;

TEST_F(CliRunTest, HelpAndVersionOnTheProgramAndEachCommand) {
  for (const char* command : {"", "list", "export", "import", "check", "edit", "delete"}) {
    std::vector<std::string> args;
    if (*command != '\0') args.push_back(command);
    args.push_back("--help");
    const CliRun help = runCli(args);
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find("Usage: video-records-cli"), std::string::npos) << help.out;
    args.back() = "--version";
    const CliRun version = runCli(args);
    EXPECT_EQ(version.status, 0) << command;
    EXPECT_EQ(version.out, "video-records-cli " VR_VERSION "\n") << command;
  }
}

// Help or a version that no one can read is no answer.
TEST_F(CliRunTest, HelpAndVersionIntoAFullOutputEndWithStatus2) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"--version"}, {"import", "--help"}}) {
    const CliRun run = runCli(args, [] { ::dup2(::open("/dev/full", O_WRONLY), 1); });
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.err, "video-records-cli: standard output: No space left on device\n");
  }
}

TEST_F(CliRunTest, BadArgumentsAndBadFilesEndWithStatus2AndTheReason) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  writeFile(path(), recordBytes("A", "B"));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"no command", {}, "A subcommand is required"},
      {"unknown command", {"show", path()}, "subcommand"},
      {"no file", {"list"}, "FILE is required"},
      {"unknown format", {"export", "--format", "xml", path()}, "xml"},
      {"missing file", {"list", path("missing")}, path("missing") + ": No such file or directory"},
      {"folder", {"export", dir_}, dir_ + ": Is a directory"},
      {"a FIFO with no writer, which must not hang the open",
       {"check", path("fifo")},
       path("fifo") + ": not a regular file"},
      {"a device", {"list", "/dev/null"}, "/dev/null: not a regular file"},
      {"import into a folder", {"import", path("in.csv"), dir_}, dir_ + ": cannot open it"},
      {"import into a FIFO",
       {"import", path("in.csv"), path("fifo")},
       path("fifo") + ": not a regular file"},
      {"a full output", {"export", path()}, "standard output: No space left on device"},
  };
  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nA,B,1,2,3,4\n");
  for (const Case& c : cases) {
    const CliRun run = runCli(c.args, [&] {
      if (std::string(c.what) == "a full output") ::dup2(::open("/dev/full", O_WRONLY), 1);
    });
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
  }
  EXPECT_EQ(readFile(path()), recordBytes("A", "B"));
}

// The collection and the sheet, text or number given the wrong way round: said with the command
// in the right order, and nothing changed.
TEST_F(CliRunTest, NamesGivenTheWrongWayRoundAreSaidWithTheRightCommand) {
  const std::string records = recordBytes("ALIEN", "ANNA");
  writeFile(path(), records);
  writeFile(path("other.dat"), records);
  const std::string sheet = "title,owner,hours,minutes,seconds,year\nA,B,1,2,3,4\n";
  writeFile(path("films.csv"), sheet);
  const std::string cli = "video-records-cli: ";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"import", path(), path("films.csv")},
       cli + path() + ": a video records file, and " + path("films.csv") +
           " is not: the names are the wrong way round, the sheet comes first (video-records-cli "
           "import " +
           path("films.csv") + " " + path() + "); nothing was stored\n"},
      {{"import", path(), path("new.dat")}, " is not there (a sheet comes first"},
      {{"import", path(), path("other.dat")},
       ": a video records file, not a sheet to import (a sheet of it comes first: "
       "video-records-cli export " +
           path() + " > sheet.csv)"},
      {{"find", "my film", path()},
       cli + path() +
           ": the video records file, given after my film: the record file comes "
           "first (video-records-cli find " +
           path() + " 'my film')\n"},
      {{"edit", "1", path(), "--title", "X"},
       "(video-records-cli edit " + path() + " 1, with the options as given)"},
      {{"delete", "2", path(), "1"}, "(video-records-cli delete " + path() + " 2 1, with"},
  };
  for (const Case& c : cases) {
    const CliRun run = runCli(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(readFile(path()), records);
  EXPECT_EQ(readFile(path("other.dat")), records);
  EXPECT_EQ(readFile(path("films.csv")), sheet);
  EXPECT_FALSE(exists(path("new.dat")));
}

TEST_F(CliRunTest, ListShowsAnAlignedTableOfTheWholeRecords) {
  writeFile(path(), recordBytes("ALIEN", "RIDLEY", 1, 57, 0, 1979) +
                        recordBytes("M\xC3\x84"
                                    "DCHEN",
                                    "CAF\xC9", 0, 5, 9, -1) +
                        recordBytes("TAB\tHERE", "X", 24, -1, 0, 2000) +
                        // A no-break space is shown as it is; U+0085, a control, is not.
                        recordBytes("\xC2\xA0NB", "N\xC2\x85L", 1, 0, 0, 1999) + "TORN");
  const CliRun run = runCli({"list", path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "No.  Title     Owner     Length  Year\n"
            "  1  ALIEN     RIDLEY   1:57:00  1979\n"
            "  2  M\xC3\x84"
            "DCHEN   CAF\xC3\x89     0:05:09    -1\n"
            "  3  TAB\xEF\xBF\xBDHERE  X       24:-1:00  2000\n"
            "  4  \xC2\xA0NB       N\xEF\xBF\xBDL      1:00:00  1999\n");
}

TEST_F(CliRunTest, CheckReportsWithExitStatus0Or1AndNeverWrites) {
  writeFile(path(), recordBytes("A", "B"));
  EXPECT_EQ(runCli({"check", path()}).status, 0);
  writeFile(path(), recordBytes("A", "B") + "XY");
  const CliRun torn = runCli({"check", path()});
  EXPECT_EQ(torn.status, 1);
  EXPECT_NE(torn.out.find("a torn tail of 2 bytes"), std::string::npos) << torn.out;
  EXPECT_EQ(readFile(path()), recordBytes("A", "B") + "XY");
}

// Records as the entry window makes them go out and back in unchanged, byte for byte.
TEST_F(CliRunTest, ExportThenImportGivesTheSameFile) {
  std::string original;
  const std::string texts[] = {
      "PLAIN",
      "WITH, COMMA",
      "\"QUOTED\"",
      "LINE\r\nEND",
      " BLANKS AT ENDS ",
      "M\xC3\x84"
      "DCHEN",
      "\xE6\x97\xA5\xE6\x9C\xAC",
      std::string(38, 'L'),
      "TAB\tAND\\",
      "\xEF\xBB\xBF"
      "AFTER A BYTE ORDER MARK",
  };
  int n = 0;
  for (const std::string& title : texts) {
    original += recordBytes(title, std::string(49 - n, 'O'), n % 24, n % 60, 59 - n, 1900 + n);
    original += recordBytes("X", title, -n, -1, 0, -2147483647 - 1);
    ++n;
  }
  writeFile(path(), original);
  const CliRun exported = runCli({"export", path()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  writeFile(path("out.csv"), exported.out);
  const CliRun imported = runCli({"import", path("out.csv"), path("copy.dat")});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "20 records stored in " + path("copy.dat") + "\n");
  EXPECT_EQ(readFile(path("copy.dat")), original);

  // Stored is stored: a report that cannot be written does not make the import a failure.
  const std::function<void()> reports[] = {
      [] { ::dup2(::open("/dev/full", O_WRONLY), 1); },
      [] {  // a pipe whose reader has gone (`| true`), SIGPIPE at its default action
        int ends[2];
        if (::pipe(ends) == 0) {
          ::close(ends[0]);
          ::dup2(ends[1], 1);
        }
      },
  };
  for (const auto& report : reports) {
    ::unlink(path("again.dat").c_str());
    const CliRun unreported = runCli({"import", path("out.csv"), path("again.dat")}, report);
    EXPECT_EQ(unreported.status, 0) << unreported.err;
    EXPECT_EQ(readFile(path("again.dat")), original);
  }
}

// A Latin-1 text goes out as UTF-8 and comes back so, two bytes for each letter above 127, and
// cut to the field's most bytes where it no longer fits.
TEST_F(CliRunTest, ExportThenImportGivesLatin1TextsBackInUtf8) {
  writeFile(path(), recordBytes("CAF\xC9", std::string(30, '\xC9')));
  const CliRun exported = runCli({"export", path()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  writeFile(path("out.csv"), exported.out);
  ASSERT_EQ(runCli({"import", path("out.csv"), path("copy.dat")}).status, 0);
  std::string owner;  // 30 letters take 60 bytes: 24 fit in 49
  for (int i = 0; i < 24; ++i) owner += "\xC3\x89";
  EXPECT_EQ(readFile(path("copy.dat")), recordBytes("CAF\xC3\x89", owner));
}

// A CSV from a pipe (`<(...)` in a shell): opened without waiting, then read until its end.
TEST_F(CliRunTest, ImportReadsACsvFromAPipe) {
  ASSERT_EQ(::mkfifo(path("csv").c_str(), 0600), 0);
  // Waits for the program to open its end, with a deadline, so that a failed run cannot leave
  // the writer blocked for ever.
  std::thread writer([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int fd;
    while ((fd = ::open(path("csv").c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    const std::string csv = "title,owner,hours,minutes,seconds,year\nA,B,1,2,3,4\n";
    if (fd >= 0) {
      EXPECT_EQ(::write(fd, csv.data(), csv.size()), static_cast<ssize_t>(csv.size()));
      ::close(fd);
    }
  });
  const CliRun run = runCli({"import", path("csv"), path()});
  writer.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(path()), recordBytes("A", "B", 1, 2, 3, 4));
}

TEST_F(CliRunTest, ABadRowIsReportedAndNothingIsStored) {
  writeFile(path(), recordBytes("A", "B"));
  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nA,B,1,2,3,4\nC,D,1,2,3,y\n");
  const CliRun run = runCli({"import", path("in.csv"), path()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "video-records-cli: " + path("in.csv") +
                ": line 3, column year: 'y' is not a valid integer value\n"
                "video-records-cli: " +
                path("in.csv") +
                ": 1 bad row; nothing was stored (--skip-bad-rows stores the good ones)\n");
  EXPECT_EQ(run.out, "");
  // Skipped, the good row is stored and the report says what was left.
  const CliRun skipped = runCli({"import", "--skip-bad-rows", path("in.csv"), path()});
  EXPECT_EQ(skipped.status, 0);
  EXPECT_EQ(skipped.out, "1 record stored in " + path() + "; 1 bad row skipped\n");
  EXPECT_EQ(readFile(path()), recordBytes("A", "B") + recordBytes("A", "B", 1, 2, 3, 4));
}

// A large sheet's notes: the first 50 of each kind named, in the order of the rows, the rest of
// each kind summed up in one line; --verbose names them all.
TEST_F(CliRunTest, PastFiftyNotesOfAKindTheRestAreSummedUpUnlessVerbose) {
  std::string csv = "title,owner,hours,minutes,seconds,year\n";
  for (int i = 0; i < 1200; ++i) {
    csv += "\"NUMBER " + std::to_string(i) + ", A TITLE LONGER THAN A RECORD HOLDS\",B,1," +
           (i % 20 == 0 ? "70" : "5") + ",0,2000\n";
  }
  writeFile(path("in.csv"), csv);
  const auto lines = [](const std::string& text) {
    std::vector<std::string> all;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      all.push_back(text.substr(at, end - at));
    return all;
  };
  const std::string where = "video-records-cli: " + path("in.csv") + ": ";
  const CliRun run = runCli({"import", path("in.csv"), path()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> err = lines(run.err);
  // 50 titles cut and the 50 minutes of rows 0, 20, ..., 980 among them, then one line of each.
  ASSERT_EQ(err.size(), 50 + 50 + 2);
  EXPECT_EQ(err[0], where +
                        "line 2, column title: 'NUMBER 0, A TITLE LONGER THAN A RECORD HOLDS' "
                        "cut to 38 bytes, stored as 'NUMBER 0, A TITLE LONGER THAN A RECORD'");
  EXPECT_EQ(err[1],
            where + "line 2, column minutes: '70' stored as 0 (a minute above 59 becomes 0)");
  const auto begins = [](const std::string& line, const std::string& start) {
    return line.compare(0, start.size(), start) == 0;
  };
  EXPECT_TRUE(begins(err[2], where + "line 3, column title: 'NUMBER 1,")) << err[2];
  EXPECT_EQ(err[100], where + "1,150 more titles cut to 38 bytes");
  EXPECT_EQ(err[101], where + "10 more minutes stored as 0 (a minute above 59 becomes 0)");
  EXPECT_EQ(readFile(path()).size(), 1200 * sizeof(Selection));

  const CliRun verbose = runCli({"import", "--verbose", path("in.csv"), path("all.dat")});
  ASSERT_EQ(verbose.status, 0) << verbose.err;
  const std::vector<std::string> all = lines(verbose.err);
  ASSERT_EQ(all.size(), 1200 + 60);
  EXPECT_TRUE(begins(all.back(), where + "line 1201, column title: 'NUMBER 1199,")) << all.back();
}

// A dry run shows what would be stored and every note, and writes nothing.
TEST_F(CliRunTest, ADryRunShowsTheTableAndTheNotesAndWritesNothing) {
  writeFile(path("in.csv"),
            ",Name,Owner,Runtime,Year\n0,Alien,Anna,117.0,1979.0\n1,Heat,Bob,,1995\n");
  const CliRun run = runCli({"import", "--dry-run", path("in.csv"), path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "No.  Title  Owner   Length  Year\n"
            "  1  ALIEN  ANNA   1:57:00  1979\n"
            "  2  HEAT   BOB    0:00:00  1995\n"
            "2 records would be stored in " +
                path() + "\n");
  EXPECT_EQ(run.err,
            "video-records-cli: " + path("in.csv") +
                ": line 1: columns \"Name\" -> title, \"Owner\" -> owner, \"Runtime\" -> length, "
                "\"Year\" -> year; left out: column 1 (no header)\n"
                "video-records-cli: " +
                path("in.csv") +
                ": line 3, column \"Runtime\" (length): empty, stored as 0:00:00\n");
  EXPECT_FALSE(exists(path()));
}

// A workbook written to standard output, redirected to a file, is one that import reads.
TEST_F(CliRunTest, AnXlsxExportToAFileImportsBack) {
  writeFile(path(), recordBytes("A", "B", 1, 2, 3, 4));
  const CliRun run = runCli({"export", "--format", "xlsx", path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("PK\x03\x04", 0), 0u);
  writeFile(path("out.xlsx"), run.out);
  EXPECT_EQ(runCli({"import", path("out.xlsx"), path("back.dat")}).status, 0);
  EXPECT_EQ(readFile(path("back.dat")), recordBytes("A", "B", 1, 2, 3, 4));
  EXPECT_EQ(runCli({"export", "--format", "xlsx", "--spreadsheet", path()}).status, 2);
}

// The commands a user types for other programs' CSVs, and what they see.
TEST_F(CliRunTest, ImportsASheetFromLibreOfficeAndAFilmSitesExport) {
  const std::string fixtures = VR_CSV_FIXTURES;
  const CliRun sheet = runCli({"import", "--delimiter", ";", "--encoding", "Windows-1252",
                               fixtures + "/libreoffice-sheet.csv", path("sheet.dat")});
  EXPECT_EQ(sheet.status, 0) << sheet.err;
  EXPECT_EQ(sheet.out, "5 records stored in " + path("sheet.dat") + "\n");
  EXPECT_EQ(sheet.err, "video-records-cli: " + fixtures +
                           "/libreoffice-sheet.csv: line 5, column minutes: '170' stored as 0 (a "
                           "minute above 59 becomes 0)\n");
  const CliRun listed = runCli({"list", path("sheet.dat")});
  EXPECT_EQ(listed.out,
            "No.  Title                      Owner   Length  Year\n"
            "  1  ALIEN                      ANNA   1:57:00  1979\n"
            "  2  AM\xC3\xA9LIE                     JOS\xC3\xA9   2:02:00  2001\n"
            "  3  TOM; JERRY \xE2\x80\x9E"
            "DIE KATZE\xE2\x80\x9C     ANNA   0:07:30  1940\n"
            "  4  \xE2\x82\xAC 5 FIEBER                 BJ\xC3\xB6RN  0:00:00  1999\n"
            "  5  DAS BOOT \xE2\x80\x93 DIRECTOR'S CUT  ANNA   3:29:00  1981\n");

  const CliRun site =
      runCli({"import", "--owner", "Anna", fixtures + "/film-site-ratings.csv", path("site.dat")});
  EXPECT_EQ(site.status, 0) << site.err;
  EXPECT_EQ(site.out, "7 records stored in " + path("site.dat") + "\n");
  EXPECT_NE(site.err.find(": line 1: columns \"Title\" -> title, \"Title Type\" -> kind, "
                          "\"Runtime (mins)\" -> length, \"Year\" -> year; left out: \"Const\""),
            std::string::npos)
      << site.err;
  EXPECT_NE(site.err.find(": line 6, column \"Runtime (mins)\" (length): '5220' is 87:00:00"),
            std::string::npos)
      << site.err;
  EXPECT_EQ(runCli({"list", path("site.dat")}).out,
            "No.  Title                                   Owner   Length  Year\n"
            "  1  ALIEN                                   ANNA   1:57:00  1979\n"
            "  2  CROUCHING TIGER, HIDDEN DRAGON          ANNA   2:00:00  2000\n"
            "  3  LE FABULEUX DESTIN D'AM\xC3\xA9LIE POULAIN     ANNA   2:02:00  2001\n"
            "  4  SHOAH                                   ANNA   9:26:00  1985\n"
            "  5  THE CURE FOR INSOMNIA                   ANNA   0:00:00  1987\n"
            "  6  DR. STRANGELOVE OR: HOW I LEARNED TO S  ANNA   1:35:00  1964\n"
            "  7  2001: A SPACE ODYSSEY                   ANNA   2:29:00  1968\n");

  // Out to a spreadsheet and back.
  const std::string formulas =
      recordBytes("=SUM(A1:A2)", "@ANNA", 1, 2, 3, 4) + recordBytes("'TIS", "-", 0, 0, 0, -1);
  writeFile(path("formulas.dat"), formulas);
  const CliRun sheetOut = runCli({"export", "--spreadsheet", path("formulas.dat")});
  EXPECT_EQ(sheetOut.out,
            "\xEF\xBB\xBFtitle,owner,hours,minutes,seconds,year\r\n"
            "'=SUM(A1:A2),'@ANNA,1,2,3,4\r\n"
            "''TIS,'-,0,0,0,-1\r\n");
  writeFile(path("sheet.csv"), sheetOut.out);
  EXPECT_EQ(runCli({"import", "--spreadsheet", path("sheet.csv"), path("back.dat")}).status, 0);
  EXPECT_EQ(readFile(path("back.dat")), formulas);
}

// Workbooks of a few kilobytes that unpack to millions of rows or a gigabyte of texts: a row
// written once with a count is read as a count, and the texts within a budget, or refused.
TEST_F(CliRunTest, WorkbooksThatInflateAreReadInBoundedMemory) {
  const std::string fixtures = VR_CSV_FIXTURES;
#if defined(__SANITIZE_ADDRESS__)
  constexpr long kMostKilobytes = 600 << 10;  // the sanitizer's own memory beside the program's
#else
  constexpr long kMostKilobytes = 120 << 10;
#endif
  const struct {
    const char* name;
    std::string message;
  } workbooks[] = {
      // 20 rows, each written once for 1,048,576: refused at the rows one import stores
      {"rows-repeated-a-million-times.ods",
       ": row 2000002: more rows than the 2000000 one import stores; nothing was stored"},
      {"shared-strings-that-inflate.xlsx",
       ": xl/sharedStrings.xml: its texts need more than 32 MB of memory (the part unpacks to 46 "
       "MB)"},
  };
  for (const auto& workbook : workbooks) {
    const CliRun run = runCli({"import", fixtures + "/" + workbook.name, path()});
    EXPECT_EQ(run.status, 2) << workbook.name;
    EXPECT_NE(run.err.find(workbook.name + workbook.message), std::string::npos) << run.err;
    EXPECT_LT(run.peakKilobytes, kMostKilobytes) << workbook.name;
    EXPECT_FALSE(exists(path())) << workbook.name;
  }
}

TEST_F(CliRunTest, ImportOptionsThatCannotBeTakenEndWithStatus2) {
  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nA,B,1,2,3,4\n");
  writeFile(path(), recordBytes("A", "B"));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"a column without a header", {"--column", "title"}, "--column title: not FIELD=HEADER"},
      {"an unknown field", {"--column", "rating=Stars"}, "--column rating=Stars: no field"},
      {"two bytes between fields", {"--delimiter", ";;"}, "--delimiter ;;: not one byte"},
      {"a quote between fields", {"--delimiter", "\""}, "--delimiter \": not one byte"},
      {"an unknown character set", {"--encoding", "utf-32"}, "utf-32 not in"},
      {"an empty owner", {"--owner", ""}, "--owner: empty"},
      {"an owner beside the owner column", {"--owner", "X"}, "and --owner: give one of them"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"import"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {path("in.csv"), path()});
    const CliRun run = runCli(args);
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
  }
  const CliRun json = runCli({"export", "--format", "json", "--spreadsheet", path()});
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(json.err, "video-records-cli: --spreadsheet: for CSV only\n");
  EXPECT_EQ(readFile(path()), recordBytes("A", "B"));

  // A tab is named, as it is hard to type.
  writeFile(path("tabs.csv"), "title\towner\thours\tminutes\tseconds\tyear\nA,1\tB\t1\t2\t3\t4\n");
  const CliRun tabs = runCli({"import", "--delimiter", "tab", path("tabs.csv"), path()});
  EXPECT_EQ(tabs.status, 0) << tabs.err;
  EXPECT_EQ(readFile(path()), recordBytes("A", "B") + recordBytes("A,1", "B", 1, 2, 3, 4));
}

// A record file that is the CSV under another name is refused before a byte of it changes.
TEST_F(CliRunTest, AnImportIntoItsOwnCsvIsRefused) {
  const std::string csv = "title,owner,hours,minutes,seconds,year\nA,B,1,2,3,4\n";
  writeFile(path("in.csv"), csv);
  ASSERT_EQ(::link(path("in.csv").c_str(), path("link.dat").c_str()), 0);
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"the same name", {"import", path("in.csv"), path("in.csv")}},
      {"a hard link", {"import", path("in.csv"), path("link.dat")}},
      {"standard input from the file", {"import", "/dev/stdin", path("in.csv")}},
  };
  for (const Case& c : cases) {
    const CliRun run = runCli(c.args, [&] { ::dup2(::open(path("in.csv").c_str(), O_RDONLY), 0); });
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_EQ(run.err, "video-records-cli: " + c.args.back() +
                           ": the same file as the CSV; nothing was stored\n")
        << c.what;
    EXPECT_EQ(readFile(path("in.csv")), csv) << c.what;
  }
}

// An import that fails into a name that was missing leaves no empty file behind.
TEST_F(CliRunTest, AFailedImportLeavesNoFileWhereThereWasNone) {
  std::string rows = "title,owner,hours,minutes,seconds,year\n";
  for (int i = 0; i < 20000; ++i) rows += "T" + std::to_string(i) + ",O,1,2,3,2000\n";
  struct Case {
    const char* what;
    std::string csv;
    rlim_t sizeLimit;
    std::string message;
  } cases[] = {
      {"a bad last row, after buffers were written", rows + "T,O,1,2,3,x\n", RLIM_INFINITY,
       "line 20002, column year"},
      {"a bad first row", "title,owner,hours,minutes,seconds,year\nT,O,1,2,3,x\n", RLIM_INFINITY,
       "line 2, column year"},
      {"a file-size limit", rows, 1000 * 108, ": File too large"},
  };
  for (const Case& c : cases) {
    writeFile(path("in.csv"), c.csv);
    const CliRun run = runCli({"import", path("in.csv"), path()}, [&] {
      const rlimit size{c.sizeLimit, c.sizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &size);
    });
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_FALSE(exists(path())) << c.what;
  }
}

// A file-size limit the import crosses, while it stages its rows or writes the new file: the
// file is as it was.
TEST_F(CliRunTest, AnImportStoppedByAFileSizeLimitLeavesTheFileAsItWas) {
  const std::string before = recordBytes("KEPT", "A") + recordBytes("KEPT", "B");
  std::string csv = "title,owner,hours,minutes,seconds,year\n";
  for (int i = 0; i < 20000; ++i) csv += "T" + std::to_string(i) + ",O,1,2,3,2000\n";
  writeFile(path("in.csv"), csv);
  for (const rlim_t limit : {rlim_t{216 + 1000 * 108 + 50}, rlim_t{216}}) {
    writeFile(path(), before);
    // SIGXFSZ at its default action, which would end the program part way.
    const CliRun run = runCli({"import", path("in.csv"), path()}, [limit] {
      const rlimit size{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &size);
    });
    EXPECT_EQ(run.status, 2) << "limit " << limit;
    EXPECT_NE(run.err.find(path() + ": writing"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(": File too large"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(path()), before) << "limit " << limit;
  }
}

// Waits until `condition` holds; false when it still does not after the deadline.
bool waitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

off_t sizeOf(const std::string& name) {
  struct stat status;
  return ::stat(name.c_str(), &status) == 0 ? status.st_size : -1;
}

// What /proc says process `pid` is doing: 'S' while it sleeps (in poll, say), 'R' while it runs.
char stateOf(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const auto name = stat.rfind(')');  // the state follows the name in parentheses
  return name == std::string::npos || name + 2 >= stat.size() ? '?' : stat[name + 2];
}

// Whether process `pid` holds the file `name` open.
bool holdsOpen(pid_t pid, const std::string& name) {
  const std::filesystem::path file = std::filesystem::canonical(name);
  std::error_code error;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
    if (std::filesystem::read_symlink(fd.path(), error) == file) return true;
  }
  return false;
}

// The writing end of the FIFO the program reads its CSV from, opened once the program holds the
// reading end. Rows go in without blocking, so that the test can watch the record file meanwhile;
// a write to a reader that has gone fails instead of killing the test.
class CsvFeed {
 public:
  static constexpr std::string_view kRow = "TITLE,OWNER,1,2,3,2000\n";

  explicit CsvFeed(const std::string& fifo) : oldPipeAction_(::signal(SIGPIPE, SIG_IGN)) {
    waitFor([&] {
      fd_ = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return fd_ >= 0 || errno != ENXIO;
    });
  }
  ~CsvFeed() {
    close();
    ::signal(SIGPIPE, oldPipeAction_);
  }
  bool opened() const { return fd_ >= 0; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Writes the header, then rows until `enough` holds; false if the reader went or time ran out.
  bool rowsUntil(const std::function<bool()>& enough) {
    if (!header_) header_ = writeWhole("title,owner,hours,minutes,seconds,year\n");
    const std::string rows = repeated(kRow, 4096);
    return header_ && waitFor([&] {
             if (enough()) return true;
             const ssize_t n = ::write(fd_, rows.data() + at_, rows.size() - at_);
             if (n > 0) {
               at_ = (at_ + static_cast<std::size_t>(n)) % rows.size();
               written_ += static_cast<std::uint64_t>(n);
             } else if (errno == EAGAIN) {
               pollfd room{fd_, POLLOUT, 0};
               ::poll(&room, 1, 10);
             } else {
               return true;  // the reader has gone: enough() tells
             }
             return false;
           }) &&
           enough();
  }
  // Ends the row cut by the last write; how many rows went in.
  std::uint64_t finishRow() {
    const std::size_t cut = written_ % kRow.size();
    if (cut != 0 && writeWhole(kRow.substr(cut))) written_ += kRow.size() - cut;
    return written_ / kRow.size();
  }

 private:
  static std::string repeated(std::string_view text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
  }
  bool writeWhole(std::string_view text) {
    return waitFor([&] {
             const ssize_t n = ::write(fd_, text.data(), text.size());
             if (n > 0) text.remove_prefix(static_cast<std::size_t>(n));
             if (n < 0 && errno != EAGAIN) return true;
             return text.empty();
           }) &&
           text.empty();
  }

  sighandler_t oldPipeAction_;
  int fd_ = -1;
  bool header_ = false;
  std::size_t at_ = 0;
  std::uint64_t written_ = 0;  // bytes of rows
};

// Ctrl+C, SIGTERM, SIGHUP or SIGPIPE at any moment of an import: the program stops, leaves the
// record file as it was (a file it created goes), says so, and ends by the signal.
TEST_F(CliRunTest, AnImportStoppedBySignalLeavesTheFileAsItWasAndEndsByTheSignal) {
  const std::string before = recordBytes("KEPT", "A") + recordBytes("KEPT", "B");
  std::string big = "title,owner,hours,minutes,seconds,year\n";
  for (int i = 0; i < 400000; ++i) big += "T" + std::to_string(i) + ",O,1,2,3,2000\n";
  writeFile(path("big.csv"), big);
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  // The rows are staged beside the file until the commit: how far the import is shows there.
  const auto stagedMoreThan = [&](pid_t pid, off_t bytes) {
    return [=, this] { return unnamedFileSize(pid, dir_) > bytes; };
  };

  enum class Csv { pipe, file };
  struct Moment {
    const char* what;
    Csv csv;
    bool fileBefore;
    std::function<bool(CsvFeed*, pid_t)> reach;  // false when the moment never came
  } moments[] = {
      {"waiting for the CSV's first byte", Csv::pipe, true,
       [](CsvFeed*, pid_t pid) { return waitFor([&] { return stateOf(pid) == 'S'; }); }},
      {"reading rows from a pipe, with more than a buffer written", Csv::pipe, true,
       [&](CsvFeed* feed, pid_t pid) { return feed->rowsUntil(stagedMoreThan(pid, 1 << 20)); }},
      {"waiting on an empty pipe, with rows written", Csv::pipe, true,
       [&](CsvFeed* feed, pid_t pid) {
         return feed->rowsUntil(stagedMoreThan(pid, 0)) &&
                waitFor([&] { return stateOf(pid) == 'S'; });
       }},
      {"reading a large CSV file, with rows written", Csv::file, true,
       [&](CsvFeed*, pid_t pid) { return waitFor(stagedMoreThan(pid, 0)); }},
      {"into a file that was missing", Csv::pipe, false,
       [&](CsvFeed* feed, pid_t pid) { return feed->rowsUntil(stagedMoreThan(pid, 0)); }},
  };
  for (const Moment& moment : moments) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
      const std::string what = std::string(moment.what) + ", " + sigabbrev_np(signal);
      ::unlink(path().c_str());
      if (moment.fileBefore) writeFile(path(), before);
      const CliChild child =
          startCli({"import", path(moment.csv == Csv::pipe ? "fifo" : "big.csv"), path()});
      std::optional<CsvFeed> feed;
      if (moment.csv == Csv::pipe) {
        feed.emplace(path("fifo"));
        EXPECT_TRUE(feed->opened()) << what;
      }
      const bool reached = moment.reach(feed ? &*feed : nullptr, child.pid);
      EXPECT_TRUE(reached) << what << ": the moment never came";
      ::kill(child.pid, signal);
      const CliRun run = finishCli(child);  // with the pipe still open and silent
      EXPECT_EQ(run.status, 128 + signal) << what;
      // The feed repeats one row: the notes of its second copies come first.
      const std::string stopped = "video-records-cli: " + path() + ": import stopped by SIG" +
                                  sigabbrev_np(signal) + "; nothing was stored\n";
      EXPECT_TRUE(run.err.ends_with(stopped)) << what << ": " << run.err.substr(0, 300);
      EXPECT_EQ(run.err.find("video-records-cli: " + path() + ": "),
                run.err.size() - stopped.size())
          << what;
      EXPECT_EQ(run.out, "") << what;
      if (moment.fileBefore) {
        EXPECT_TRUE(readFile(path()) == before) << what << ": " << sizeOf(path()) << " bytes";
      } else {
        EXPECT_FALSE(exists(path())) << what;
      }
    }
  }
}

// A stop while the import waits for another writer's lock ends the wait at once, as a stop
// anywhere else: nothing was stored, and the program ends by the signal rather than by the wait
// running out ("another writer keeps its lock", status 2).
TEST_F(CliRunTest, AnImportStoppedWhileItWaitsForTheLockEndsByTheSignal) {
  const std::string before = recordBytes("KEPT", "A");
  writeFile(path(), before);
  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nT,O,1,2,3,2000\n");
  const int otherWriter = ::open(path().c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(otherWriter, LOCK_EX), 0);
  const CliChild child = startCli({"import", path("in.csv"), path()});
  // It opens the record file just before it waits for the lock.
  EXPECT_TRUE(waitFor([&] { return holdsOpen(child.pid, path()) && stateOf(child.pid) == 'S'; }));
  ::kill(child.pid, SIGINT);
  const CliRun run = finishCli(child);
  ::close(otherWriter);
  EXPECT_EQ(run.status, 128 + SIGINT) << run.err;
  EXPECT_EQ(run.err,
            "video-records-cli: " + path() + ": import stopped by SIGINT; nothing was stored\n");
  EXPECT_EQ(readFile(path()), before);
}

// A stop while edit, delete or undo waits for the lock is the stop it is, never the lock's
// refusal: each waits for it before it reads a record or looks at the backup.
TEST_F(CliRunTest, AChangeStoppedWhileItWaitsForTheLockEndsByTheSignal) {
  const std::string before = recordBytes("KEPT", "A");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"edit", path(), "1", "--title", "NEW"},
        std::vector<std::string>{"delete", path(), "1"},
        std::vector<std::string>{"undo", path()}}) {
    SCOPED_TRACE(args[0]);
    writeFile(path(), before);
    writeFile(path() + "~", "");
    const int otherWriter = ::open(path().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(otherWriter, LOCK_EX), 0);
    const CliChild child = startCli(args);
    EXPECT_TRUE(waitFor([&] { return holdsOpen(child.pid, path()) && stateOf(child.pid) == 'S'; }));
    ::kill(child.pid, SIGINT);
    const CliRun run = finishCli(child);
    ::close(otherWriter);
    EXPECT_EQ(run.status, 128 + SIGINT) << run.err;
    EXPECT_EQ(run.err, "video-records-cli: " + path() + ": " + args[0] +
                           " stopped by SIGINT; nothing was changed\n");
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(readFile(path() + "~"), "");
  }
}

// A signal ignored when the program starts (nohup, a background job) stays ignored.
TEST_F(CliRunTest, AnImportGoesOnThroughASignalThatWasIgnored) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const CliChild child =
      startCli({"import", path("fifo"), path()}, [] { ::signal(SIGHUP, SIG_IGN); });
  CsvFeed feed(path("fifo"));
  ASSERT_TRUE(feed.rowsUntil([&] { return unnamedFileSize(child.pid, dir_) > 0; }));
  ::kill(child.pid, SIGHUP);
  const std::uint64_t rows = feed.finishRow();
  feed.close();
  const CliRun run = finishCli(child);
  EXPECT_EQ(run.status, 0) << run.err;
  // The feed repeats one row: all but the first are second copies, stored all the same.
  EXPECT_EQ(run.out, std::to_string(rows) + " records stored in " + path() + "; " +
                         std::to_string(rows - 1) + " of them already there\n");
  EXPECT_EQ(sizeOf(path()), static_cast<off_t>(rows * kRecord));
}

}  // namespace
