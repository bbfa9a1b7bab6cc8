// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// CSVs and workbooks as other programs write them (csv_fixtures/), imported with no options or
// the few their users would give; and exports for a spreadsheet read back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/export/export_formats.h"
#include "cli/export/xlsx_export.h"
#include "cli/import/import_file.h"
#include "cli/terminal/cli_error.h"
#include "tests/cli/record_output.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;

class ImportFromOtherProgramsTest : public RecordFileTest {
 protected:
  static std::string fixture(const char* name) { return std::string(VR_CSV_FIXTURES) + "/" + name; }

  // Imports `csv`; the notes it made, one per element.
  std::vector<std::string> import(const std::string& csv, const ImportOptions& options,
                                  const std::string& records) {
    std::vector<std::string> notes;
    checked(
        importFile(csv, records, options, [&](const std::string& note) { notes.push_back(note); }));
    return notes;
  }
  std::vector<std::string> import(const char* name, const ImportOptions& options) {
    return import(fixture(name), options, path());
  }
};

// One sheet made in LibreOffice Calc (a length formatted as a time), saved as CSV with the
// defaults of an en-US and a de-DE locale (commas or semicolons, Windows-1252, 12-hour times or
// not) and as .ods and .xlsx: with no options, each gives the same records.
TEST_F(ImportFromOtherProgramsTest, ALibreOfficeSheetInEachFormItSavesWithNoOptions) {
  const std::string records =
      recordBytes("ALIEN", "ANNA", 1, 57, 0, 1979) +
      recordBytes("AM\xC3\xA9LIE", "JOS\xC3\xA9", 2, 2, 0, 2001) +
      recordBytes("TOM; JERRY", "ANNA", 0, 7, 30, 1940) +
      recordBytes("DAS BOOT \xE2\x80\x93 DIRECTOR'S CUT", "BJ\xC3\xB6RN", 3, 29, 0, 1981) +
      recordBytes("\xE2\x82\xAC 5 FIEBER", "ANNA", 0, 0, 0, 1999) +
      recordBytes("M", "ANNA", 0, 30, 0, 1931);
  const std::string fallback =
      ": line 3: not UTF-8, so the whole file is read as Windows-1252 (--encoding names another "
      "character set)";
  const std::string mapping =
      "1: columns \"Title\" -> title, \"Owner\" -> owner, \"Length\" -> length, \"Year\" -> year";
  struct Case {
    const char* name;
    std::vector<std::string> notes;  // after the file's name
  } cases[] = {
      {"libreoffice-en-us.csv",
       {": line " + mapping, fallback, ": line 6, column length: empty, stored as 0:00:00"}},
      {"libreoffice-de-de.csv",
       {": columns separated by ';'", ": line " + mapping, fallback,
        ": line 6, column length: empty, stored as 0:00:00"}},
      {"libreoffice-unicode-text.txt",
       {": columns separated by tab", ": read as UTF-16LE (as its first bytes say)",
        ": line " + mapping, ": line 6, column length: empty, stored as 0:00:00"}},
      {"libreoffice-sheet.ods",
       {": row " + mapping, ": row 6, column length: empty, stored as 0:00:00"}},
      {"libreoffice-sheet.xlsx",
       {": row " + mapping, ": row 6, column length: empty, stored as 0:00:00"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const std::string& note : c.notes) expected.push_back(fixture(c.name) + note);
    const std::string into = path(std::string(c.name) + ".dat");
    EXPECT_EQ(import(fixture(c.name), {}, into), expected) << c.name;
    EXPECT_EQ(readFile(into), records) << c.name;
  }
}

// pandas: an index column without a header, and a number column with a gap written as floats.
TEST_F(ImportFromOtherProgramsTest, APandasCsvWithItsIndexAndGapsWithNoOptions) {
  const std::string csv = fixture("pandas-gaps.csv");
  EXPECT_EQ(import("pandas-gaps.csv", {}),
            (std::vector<std::string>{
                csv + ": line 1: columns \"Title\" -> title, \"Owner\" -> owner, \"Runtime\" -> "
                      "length, \"Year\" -> year; left out: column 1 (no header)",
                csv + ": line 4, column \"Runtime\" (length): empty, stored as 0:00:00"}));
  EXPECT_EQ(readFile(path()), recordBytes("ALIEN", "ANNA", 1, 57, 0, 1979) +
                                  recordBytes("HEAT", "BOB", 2, 50, 0, 1995) +
                                  recordBytes("RAN", "CLEO", 0, 0, 0, 1985) +
                                  recordBytes("SHOAH", "DAN", 9, 26, 0, 1985) +
                                  recordBytes("PARIS, TEXAS", "ANNA", 2, 25, 0, 1984));
}

// pandas: a Timedelta column is a length; an empty hour or second (a gap pandas writes as
// nothing) is 0, as an empty length is 0:00:00.
TEST_F(ImportFromOtherProgramsTest, APandasTimedeltaAndEmptyPartsWithNoOptions) {
  EXPECT_EQ(import("pandas-timedelta.csv", {}).size(), 1u);
  EXPECT_EQ(readFile(path()), recordBytes("ALIEN", "ANNA", 1, 57, 0, 1979) +
                                  recordBytes("AM\xC3\xA9LIE", "JOS\xC3\xA9", 2, 2, 0, 2001) +
                                  recordBytes("RAN", "CLEO", 2, 42, 0, 1985));
  const std::string csv = fixture("pandas-empty-parts.csv");
  EXPECT_EQ(import(csv, {}, path("parts.dat")),
            (std::vector<std::string>{csv + ": line 2, column seconds: empty, stored as 0",
                                      csv + ": line 3, column hours: empty, stored as 0"}));
  EXPECT_EQ(readFile(path("parts.dat")), recordBytes("HEAT", "BOB", 2, 50, 0, 1995) +
                                             recordBytes("SHOAH", "DAN", 0, 26, 0, 1985));
}

// A film site's and a film diary's layouts have no owner: --owner is all they need.
TEST_F(ImportFromOtherProgramsTest, AFilmSitesAndAFilmDiarysExportsWithOnlyAnOwner) {
  const std::string site = fixture("film-site-ratings.csv");
  try {
    import("film-site-ratings.csv", {});
    ADD_FAILURE() << "imported without an owner";
  } catch (const CliError& e) {
    EXPECT_NE(std::string(e.what()).find("--owner TEXT gives every row the same owner"),
              std::string::npos)
        << e.what();
  }
  ImportOptions options;
  options.owner = "Anna";
  const std::vector<std::string> notes = import("film-site-ratings.csv", options);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[1], site +
                          ": line 6, column \"Runtime (mins)\" (length): '5220' is 87:00:00, "
                          "stored as 0:00:00 (an hour above 23 becomes 0)");
  EXPECT_EQ(readFile(path()),
            recordBytes("ALIEN", "ANNA", 1, 57, 0, 1979) +
                recordBytes("CROUCHING TIGER, HIDDEN DRAGON", "ANNA", 2, 0, 0, 2000) +
                recordBytes("LE FABULEUX DESTIN D'AM\xC3\xA9LIE POULAIN", "ANNA", 2, 2, 0, 2001) +
                recordBytes("SHOAH", "ANNA", 9, 26, 0, 1985) +
                recordBytes("THE CURE FOR INSOMNIA", "ANNA", 0, 0, 0, 1987) +
                recordBytes("DR. STRANGELOVE OR: HOW I LEARNED TO S", "ANNA", 1, 35, 0, 1964) +
                recordBytes("2001: A SPACE ODYSSEY", "ANNA", 2, 29, 0, 1968));

  options.owner = "the family";
  // No length column: said once.
  EXPECT_EQ(import(fixture("film-diary.csv"), options, path("diary.dat")),
            (std::vector<std::string>{
                fixture("film-diary.csv") +
                    ": line 1: columns \"Name\" -> title, \"Year\" -> year; left out: \"Date\", "
                    "\"Letterboxd URI\", \"Rating\", \"Rewatch\", \"Tags\", \"Watched Date\"",
                fixture("film-diary.csv") +
                    ": line 1: no length column, so every length is stored as 0:00:00 (--column "
                    "length=HEADER takes one; --no-length says it is meant)"}));
  EXPECT_EQ(
      readFile(path("diary.dat")),
      recordBytes("PARIS\xE2\x80\x89\xE2\x80\x93\xE2\x80\x89TEXAS", "THE FAMILY", 0, 0, 0, 1984) +
          recordBytes("SYNECDOCHE, NEW YORK", "THE FAMILY", 0, 0, 0, 2008) +
          recordBytes("=SUM(A1:A2)", "THE FAMILY", 0, 0, 0, 2019));
  // The same diary again: every film is named as there already, and may be left out.
  EXPECT_EQ(import(fixture("film-diary.csv"), options, path("diary.dat")).size(), 5u);
  options.skipDuplicates = true;
  import(fixture("film-diary.csv"), options, path("diary.dat"));
  EXPECT_EQ(readFile(path("diary.dat")).size(), 6 * kRecord);
}

// Other collection managers' own files and the film sites' exports as they write them now, each
// with --owner alone: looked at with --dry-run, then stored, the same records both times.
TEST_F(ImportFromOtherProgramsTest, OtherProgramsFilesWithOnlyAnOwner) {
  const auto video = [](const char* title, int hours, int minutes, int year) {
    return recordBytes(title, "ANNA", hours, minutes, 0, year);
  };
  const std::string amelie = "AM\xC3\xA9LIE";
  const std::string tellico = video("ALIEN", 1, 57, 1979) + video(amelie.c_str(), 2, 2, 2001) +
                              video("SHOAH", 9, 26, 1985) + video("TOM, JERRY", 0, 0, 1940);
  struct Case {
    const char* name;
    std::string records;
    std::string note;  // one of the notes, after the file's name
  } cases[] = {
      // Tellico 3.4's own collection file and its CSV export (made through its D-Bus interface)
      {"tellico-videos.tc", tellico,
       ": row 1: columns \"Title\" -> title, \"Year\" -> year, \"Running Time\" -> length"},
      {"tellico-videos.csv", tellico,
       ": line 5, column \"Running Time\" (length): empty, stored as 0:00:00"},
      // GCstar's format, as Tellico's own stylesheet writes a GCstar collection
      {"tellico-to-gcstar-films.gcs", tellico, ": row 5, column length: empty, stored as 0:00:00"},
      {"film-site-ratings-today.csv",
       video("ALIEN", 1, 57, 1979) + video(amelie.c_str(), 2, 2, 2001) +
           video("CARMENCITA", 0, 1, 1894) + video("RAN", 2, 42, 1985),
       ": 3 rows that are no film left out (TV Series 1, TV Episode 1, TV Mini Series 1; "
       "--all-kinds takes them too)"},
      {"film-site-watchlist.csv",
       video("SEVEN SAMURAI", 3, 27, 1954) + video("LAWRENCE OF ARABIA", 3, 38, 1962),
       ": 1 row that is no film left out (TV Series 1; --all-kinds takes them too)"},
      {"film-diary-export.zip",
       video("PARIS \xE2\x80\x93 TEXAS", 0, 0, 1984) + video("SYNECDOCHE, NEW YORK", 0, 0, 2008),
       ": a film diary's export: its watched.csv, the films watched, is the collection (its "
       "diary and ratings name them again)"},
  };
  ImportOptions options;
  options.owner = "Anna";
  for (const Case& c : cases) {
    const std::string into = path(std::string(c.name) + ".dat");
    ImportOptions dry = options;
    dry.dryRun = true;
    std::vector<std::string> notes;
    const ImportResult looked = checked(importFile(
        fixture(c.name), into, dry, [&](const std::string& note) { notes.push_back(note); }));
    std::string shown;
    for (const Selection& record : looked.records) {
      shown.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    EXPECT_TRUE(shown == c.records) << c.name;
    EXPECT_FALSE(exists(into)) << c.name;
    EXPECT_NE(std::find(notes.begin(), notes.end(), fixture(c.name) + c.note), notes.end())
        << c.name << ": " << ::testing::PrintToString(notes);
    EXPECT_EQ(import(fixture(c.name), options, into), notes) << c.name;
    EXPECT_TRUE(readFile(into) == c.records) << c.name;
  }
  // Asked for, the series and episodes come too.
  options.allKinds = true;
  import(fixture("film-site-ratings-today.csv"), options, path("all.dat"));
  EXPECT_EQ(readFile(path("all.dat")).size(), 7 * kRecord);
}

// GCstar before 1.2 wrote an item's fields as elements, and its time as a person types it; a
// collection of anything but films is refused.
TEST_F(ImportFromOtherProgramsTest, AnOlderGcstarCollectionAndOneOfBooks) {
  writeFile(path("old.gcs"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<collection type=\"GCfilms\" items=\"3\" version=\"1.1.1\">\n"
            "<information><maxId>3</maxId></information>\n"
            "<item><id>1</id><title>Alien</title><date>25/05/1979</date><time>1h57</time></item>\n"
            "<item><id>2</id><title>Ran</title><date>1985</date><time>162 min.</time></item>\n"
            "<item><id>3</id><title>Heat</title><date>1995</date><time>2 h 50 mn</time></item>\n"
            "</collection>\n");
  ImportOptions options;
  options.owner = "Anna";
  import(path("old.gcs"), options, path());
  EXPECT_EQ(readFile(path()), recordBytes("ALIEN", "ANNA", 1, 57, 0, 1979) +
                                  recordBytes("RAN", "ANNA", 2, 42, 0, 1985) +
                                  recordBytes("HEAT", "ANNA", 2, 50, 0, 1995));
  writeFile(path("books.gcs"),
            "<?xml version=\"1.0\"?>\n<collection type=\"GCbooks\" items=\"0\"></collection>\n");
  try {
    import(path("books.gcs"), options, path("books.dat"));
    ADD_FAILURE() << "books imported";
  } catch (const CliError& e) {
    EXPECT_STREQ(
        e.what(),
        (path("books.gcs") + ": a GCstar collection of GCbooks, not of films (GCfilms)").c_str());
  }
  EXPECT_FALSE(exists(path("books.dat")));
}

// Sheets of a user's own: the export's columns, or German headers, in Windows-1252 with
// semicolons.
TEST_F(ImportFromOtherProgramsTest, SheetsOfAUsersOwnWithNoOptions) {
  const std::string csv = fixture("libreoffice-sheet.csv");
  EXPECT_EQ(
      import("libreoffice-sheet.csv", {}),
      (std::vector<std::string>{
          csv + ": columns separated by ';'",
          csv + ": line 3: not UTF-8, so the whole file is read as Windows-1252 (--encoding "
                "names another character set)",
          csv + ": line 5, column minutes: '170' stored as 0 (a minute above 59 becomes 0)"}));
  EXPECT_EQ(readFile(path()),
            recordBytes("ALIEN", "ANNA", 1, 57, 0, 1979) +
                recordBytes("AM\xC3\xA9LIE", "JOS\xC3\xA9", 2, 2, 0, 2001) +
                recordBytes("TOM; JERRY \xE2\x80\x9E"
                            "DIE KATZE\xE2\x80\x9C",
                            "ANNA", 0, 7, 30, 1940) +
                recordBytes("\xE2\x82\xAC 5 FIEBER", "BJ\xC3\xB6RN", 0, 0, 0, 1999) +
                recordBytes("DAS BOOT \xE2\x80\x93 DIRECTOR'S CUT", "ANNA", 3, 29, 0, 1981));

  EXPECT_EQ(import(fixture("german-sheet.csv"), {}, path("german.dat")).size(), 3u);
  EXPECT_EQ(readFile(path("german.dat")),
            recordBytes("METROPOLIS", "M\xC3\xBCLLER", 2, 33, 0, 1927) +
                recordBytes("M \xE2\x80\x93 EINE STADT SUCHT EINEN M\xC3\xB6RDER", "M\xC3\xBCLLER",
                            1, 57, 0, 1931) +
                recordBytes("DIE BLECHTROMMEL",
                            "SCHR\xC3\xB6"
                            "DER",
                            2, 42, 0, 1979));
}

// A workbook exported, opened and saved by LibreOffice Calc, comes back as the same records:
// the texts a sheet turns into dates, numbers, truth values and formulas stayed text cells.
TEST_F(ImportFromOtherProgramsTest, AnXlsxExportSavedByLibreOfficeComesBackTheSame) {
  const std::string records =
      recordBytes("9/11", "007", 1, 2, 3, 2001) + recordBytes("1E5", "TRUE", 0, 59, 59, 1999) +
      recordBytes("=SUM(A1)", "+1", 23, 0, 0, -1) + recordBytes("1:57", "ANNA", 1, 57, 0, 1979) +
      recordBytes("FALSE", "-", 0, 0, 0, 0);
  EXPECT_TRUE(import("libreoffice-round-trip.xlsx", {}).empty());
  EXPECT_EQ(readFile(path()), records);

  // A text cell's blanks are its own: a title that has them comes back with them.
  const std::string ours = records + recordBytes(" PADDED ", "\tTAB", 1, 2, 3, 4);
  writeFile(path("ours.dat"), ours);
  writeFile(path("ours.xlsx"), outputOf(path("ours.dat"), [](RecordReader& reader, Output& out) {
              exportXlsx(reader, out, false);
            }));
  import(path("ours.xlsx"), {}, path("back.dat"));
  EXPECT_EQ(readFile(path("back.dat")), ours);
}

// OpenDocument may write rows that are alike once, with a count: each is a row of its own.
TEST_F(ImportFromOtherProgramsTest, RowsAnOpenDocumentSheetWritesOnceAreEachARow) {
  const std::string ods = fixture("rows-written-once.ods");
  EXPECT_EQ(import(ods, {}, path()),
            (std::vector<std::string>{
                ods + ": row 1: no length column, so every length is stored as 0:00:00 (--column "
                      "length=HEADER takes one; --no-length says it is meant)",
                ods + ": row 3: the same video as row 2 (--skip-duplicates leaves it out)",
                ods + ": row 4: the same video as row 2 (--skip-duplicates leaves it out)"}));
  const std::string heat = recordBytes("HEAT", "BOB", 0, 0, 0, 1995);
  EXPECT_EQ(readFile(path()), heat + heat + heat + recordBytes("RAN", "CLEO", 0, 0, 0, 1985));
}

TEST_F(ImportFromOtherProgramsTest, AWorkbooksSheetByName) {
  ImportOptions options;
  options.sheet = "Videos";
  import(fixture("libreoffice-round-trip.xlsx"), options, path("named.dat"));
  EXPECT_EQ(readFile(path("named.dat")).size(), 5 * kRecord);
  for (const char* workbook : {"libreoffice-round-trip.xlsx", "libreoffice-sheet.ods"}) {
    options.sheet = "Films";
    try {
      import(fixture(workbook), options, path("none.dat"));
      ADD_FAILURE() << workbook;
    } catch (const CliError& e) {
      EXPECT_NE(std::string(e.what()).find(": no sheet \"Films\" (the sheets: \""),
                std::string::npos)
          << e.what();
    }
  }
  EXPECT_FALSE(exists(path("none.dat")));
}

// Every record of the record fuzzer's corpus, as an import stores it, goes out for a spreadsheet
// and comes back byte for byte; and so do texts a spreadsheet would take for formulas.
TEST_F(ImportFromOtherProgramsTest, AnExportForASpreadsheetComesBackUnchanged) {
  const auto exported = [](const std::string& records, ExportFormat format) {
    return outputOf(records,
                    [&](RecordReader& reader, Output& out) { exportRecords(reader, out, format); });
  };
  std::string stored;
  int records = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VR_RECORD_CORPUS)) {
    const std::string bytes = readFile(entry.path());
    for (std::size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
      // The record as the rules store it, through a plain export; one they refuse (an empty
      // text) has no form to keep, nor one that is no record file alone.
      writeFile(path("one.dat"), bytes.substr(at, kRecord));
      std::filesystem::remove(path("kept.dat"));
      try {
        writeFile(path("one.csv"), exported(path("one.dat"), ExportFormat::csv));
        checked(importFile(path("one.csv"), path("kept.dat")));
        if (readFile(path("kept.dat")).empty()) continue;
      } catch (const CliError&) {  // no record file: nothing to export; or a row refused
        continue;
      }
      stored += readFile(path("kept.dat"));
      ++records;
    }
  }
  ASSERT_GT(records, 3);
  for (const char* text : {"=SUM(A1:A2)", "+49 30 1234", "-", "@HOME", "\tTAB", "\rCR", "'QUOTED'",
                           "''", "=\"A\",B", " =X"}) {
    stored += recordBytes(text, text, 1, 2, 3, 4);
  }
  writeFile(path(), stored);

  const std::string csv = exported(path(), ExportFormat::spreadsheetCsv);
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBFtitle,owner,hours,minutes,seconds,year\r\n", 0), 0u);
  EXPECT_NE(csv.find("\r\n'=SUM(A1:A2),'=SUM(A1:A2),1,2,3,4\r\n"), std::string::npos);
  EXPECT_NE(csv.find("\r\n\"'=\"\"A\"\",B\",\"'=\"\"A\"\",B\",1,2,3,4\r\n"), std::string::npos);
  writeFile(path("sheet.csv"), csv);
  ImportOptions spreadsheet;
  spreadsheet.spreadsheet = true;
  checked(importFile(path("sheet.csv"), path("back.dat"), spreadsheet));
  EXPECT_TRUE(readFile(path("back.dat")) == stored);  // not EXPECT_EQ: binary bytes help no one

  // Our JSON export comes back byte for byte too, blanks around texts and all.
  writeFile(path("all.json"), exported(path(), ExportFormat::json));
  checked(importFile(path("all.json"), path("json.dat")));
  EXPECT_TRUE(readFile(path("json.dat")) == stored);
  writeFile(path("bad.json"),
            "[{\"title\": \"A\", \"owner\": \"B\", \"year\": 1},\n {\"title\": [1]}]");
  EXPECT_THROW(checked(importFile(path("bad.json"), path("bad.dat"))), CliError);
  EXPECT_FALSE(exists(path("bad.dat")));

  // Without the option the guards are text like any other.
  checked(importFile(path("sheet.csv"), path("guarded.dat")));
  EXPECT_NE(readFile(path("guarded.dat")).find("'=SUM(A1:A2)"), std::string::npos);
}

}  // namespace
