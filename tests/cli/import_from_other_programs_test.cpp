// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// CSVs as other programs write them (csv_fixtures/), imported with the options their users would
// give; and an export for a spreadsheet read back unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/csv_import.h"
#include "cli/export_formats.h"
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
    importCsv(csv, records, options, [&](const std::string& note) { notes.push_back(note); });
    return notes;
  }
  std::vector<std::string> import(const char* name, const ImportOptions& options) {
    return import(fixture(name), options, path());
  }
};

ColumnChoice column(const char* option) {
  return parseColumnChoice(option);
}

TEST_F(ImportFromOtherProgramsTest, AFilmSitesRatingsWithTheRuntimeInMinutesAndNoOwner) {
  ImportOptions options;
  options.columns = {column("length=Runtime (mins)")};
  options.owner = "Anna";
  const std::string csv = fixture("film-site-ratings.csv");
  EXPECT_EQ(import("film-site-ratings.csv", options),
            (std::vector<std::string>{
                csv + ": line 1: columns not imported: \"Const\", \"Your Rating\", \"Date "
                      "Rated\", \"URL\", \"Title Type\", \"Site Rating\", \"Genres\", \"Num "
                      "Votes\", \"Release Date\", \"Directors\"",
                csv + ": line 6, column \"Runtime (mins)\" (length): '5220' is 87:00:00, stored "
                      "as 0:00:00 (an hour above 23 becomes 0)",
                csv + ": line 7, column title: 'Dr. Strangelove or: How I Learned to Stop "
                      "Worrying and Love …' cut to 38 bytes, stored as 'DR. STRANGELOVE OR: "
                      "HOW I LEARNED TO S'",
            }));
  EXPECT_EQ(readFile(path()),
            recordBytes("ALIEN", "ANNA", 1, 57, 0, 1979) +
                recordBytes("CROUCHING TIGER, HIDDEN DRAGON", "ANNA", 2, 0, 0, 2000) +
                recordBytes("LE FABULEUX DESTIN D'AM\xC3\xA9LIE POULAIN", "ANNA", 2, 2, 0, 2001) +
                recordBytes("SHOAH", "ANNA", 9, 26, 0, 1985) +
                recordBytes("THE CURE FOR INSOMNIA", "ANNA", 0, 0, 0, 1987) +
                recordBytes("DR. STRANGELOVE OR: HOW I LEARNED TO S", "ANNA", 1, 35, 0, 1964) +
                recordBytes("2001: A SPACE ODYSSEY", "ANNA", 2, 29, 0, 1968));
}

TEST_F(ImportFromOtherProgramsTest, AFilmDiaryWithANameAndNoLength) {
  ImportOptions options;
  options.columns = {column("title=Name")};
  options.owner = "the family";
  EXPECT_EQ(import("film-diary.csv", options).size(), 1u);  // the columns not imported
  EXPECT_EQ(readFile(path()), recordBytes("PARIS\xE2\x80\x89\xE2\x80\x93\xE2\x80\x89TEXAS",
                                          "THE FAMILY", 0, 0, 0, 1984) +
                                  recordBytes("SYNECDOCHE, NEW YORK", "THE FAMILY", 0, 0, 0, 2008) +
                                  recordBytes("=SUM(A1:A2)", "THE FAMILY", 0, 0, 0, 2019));
}

// LibreOffice's defaults in many locales: Windows-1252 and semicolons. What a user meets on the
// way is part of the case.
TEST_F(ImportFromOtherProgramsTest, ASheetSavedByLibreOfficeWithItsDefaults) {
  const std::string csv = fixture("libreoffice-sheet.csv");
  const std::string before = recordBytes("KEPT", "AS IT WAS");
  writeFile(path(), before);
  ImportOptions options;
  const auto refused = [&] {
    try {
      import("libreoffice-sheet.csv", options);
    } catch (const CliError& e) {
      EXPECT_EQ(readFile(path()), before);
      return std::string(e.what());
    }
    return std::string("imported");
  };
  EXPECT_EQ(refused(), csv +
                           ": line 1: one column \"title;owner;hours;minutes;second…\": for "
                           "columns separated by ';', give --delimiter ';'");
  options.delimiter = ';';
  EXPECT_EQ(refused(), csv +
                           ": line 3, column title: not UTF-8 (--encoding windows-1252 or "
                           "latin-1 reads a CSV in another character set)");
  options.encoding = TextEncoding::windows1252;
  EXPECT_EQ(import("libreoffice-sheet.csv", options),
            (std::vector<std::string>{csv + ": line 5, column minutes: '170' stored as 0 (a "
                                            "minute above 59 becomes 0)"}));
  EXPECT_EQ(readFile(path()),
            before + recordBytes("ALIEN", "ANNA", 1, 57, 0, 1979) +
                recordBytes("AM\xC3\xA9LIE", "JOS\xC3\xA9", 2, 2, 0, 2001) +
                recordBytes("TOM; JERRY \xE2\x80\x9E"
                            "DIE KATZE\xE2\x80\x9C",
                            "ANNA", 0, 7, 30, 1940) +
                recordBytes("\xE2\x82\xAC 5 FIEBER", "BJ\xC3\xB6RN", 0, 0, 0, 1999) +
                recordBytes("DAS BOOT \xE2\x80\x93 DIRECTOR'S CUT", "ANNA", 3, 29, 0, 1981));
}

TEST_F(ImportFromOtherProgramsTest, ASheetOfItsOwnWithHeadersBeyondAscii) {
  ImportOptions options;
  options.columns = {column("title=Titel"), column("owner=Besitzer"), column("length=L\xC3\xA4nge"),
                     column("year=Jahr")};
  options.delimiter = ';';
  options.encoding = TextEncoding::windows1252;
  EXPECT_EQ(import("german-sheet.csv", options),
            (std::vector<std::string>{fixture("german-sheet.csv") +
                                      ": line 1: columns not imported: \"Notizen\""}));
  EXPECT_EQ(readFile(path()), recordBytes("METROPOLIS", "M\xC3\xBCLLER", 2, 33, 0, 1927) +
                                  recordBytes("M \xE2\x80\x93 EINE STADT SUCHT EINEN M\xC3\xB6RDER",
                                              "M\xC3\xBCLLER", 1, 57, 0, 1931) +
                                  recordBytes("DIE BLECHTROMMEL",
                                              "SCHR\xC3\xB6"
                                              "DER",
                                              2, 42, 0, 1979));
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
        importCsv(path("one.csv"), path("kept.dat"));
      } catch (const RecordFileError&) {  // no record file: nothing to export
        continue;
      } catch (const CliError&) {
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
  importCsv(path("sheet.csv"), path("back.dat"), spreadsheet);
  EXPECT_TRUE(readFile(path("back.dat")) == stored);  // not EXPECT_EQ: binary bytes help no one

  // Without the option the guards are text like any other.
  importCsv(path("sheet.csv"), path("guarded.dat"));
  EXPECT_NE(readFile(path("guarded.dat")).find("'=SUM(A1:A2)"), std::string::npos);
}

}  // namespace
