// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import/import_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/terminal/cli_error.h"

namespace {

using Names = std::vector<std::string>;

// Parses the options one at a time and keeps their order. A malformed option throws from here,
// before any ImportColumns exists, so the tables below hold only well-formed ones; clashes between
// options are left for the constructor to find.
std::vector<ColumnChoice> choices(std::initializer_list<const char*> options) {
  std::vector<ColumnChoice> parsed;
  for (const char* option : options) parsed.push_back(parseColumnChoice(option));
  return parsed;
}

// Builds the columns for a header whose column count equals its number of names. The first
// argument is the place that refusals open with. It leaves the --no-length flag and the skipped
// headers at their defaults, so tests that need those call the constructor themselves.
ImportColumns columnsOf(const Names& names, const std::vector<ColumnChoice>& chosen = {},
                        bool ownerGiven = false) {
  return ImportColumns("in.csv: line 1", names, names.size(), chosen, ownerGiven);
}

TEST(ImportColumns, FieldsFoundByChoiceOrByTheirOwnNameAndTheRestLeftOut) {
  const Names site = {"Const", "Title", "URL", "Runtime (mins)", "YEAR", "Genres"};
  // The last argument stands for --owner having been given; without it this header, which has no
  // owner column, would be refused. The choice differs in case from both the field's name and the
  // header, and still finds column 3.
  const ImportColumns columns = columnsOf(site, choices({"LENGTH=runtime (MINS)"}), true);
  EXPECT_EQ(columns.at(ImportField::title), 1u);
  EXPECT_EQ(columns.at(ImportField::length), 3u);
  EXPECT_EQ(columns.at(ImportField::year), 4u);
  EXPECT_FALSE(columns.has(ImportField::owner));
  EXPECT_FALSE(columns.has(ImportField::hours));
  // What feeds no field is listed in file order, each header in quotes and spelled as in the file.
  EXPECT_EQ(columns.ignored(), (Names{"\"Const\"", "\"URL\"", "\"Genres\""}));

  // A choice takes a field away from the column of its own name, which is then left out.
  const ImportColumns renamed =
      columnsOf({"title", "Name", "owner", "year"}, choices({"title=name"}));
  EXPECT_EQ(renamed.at(ImportField::title), 1u);
  EXPECT_EQ(renamed.ignored(), (Names{"\"title\""}));

  // Without a length, hours, minutes or seconds column the length is 0:00:00.
  EXPECT_FALSE(columnsOf({"year", "title", "owner"}).has(ImportField::length));
}

// Without options, the names other programs give the fields; the first name listed wins, and
// what is not taken is said.
TEST(ImportColumns, FieldsFoundByTheNamesOtherProgramsGiveThem) {
  // Positions count from 0, and kAbsent is expected where no single column holds the length, as
  // when hours, minutes and seconds are given apart. The mapping is empty when the header is the
  // export's own and there is nothing to tell.
  struct Case {
    Names names;
    std::size_t title, owner, year, length;
    std::string mapping;
  } cases[] = {
      {{"title", "owner", "hours", "minutes", "seconds", "year"},
       0,
       1,
       5,
       ImportColumns::kAbsent,
       ""},
      {{"Date", "Name", "Year", "Letterboxd URI", "Owner"},
       1,
       4,
       2,
       ImportColumns::kAbsent,
       "columns \"Name\" -> title, \"Year\" -> year, \"Owner\" -> owner; left out: \"Date\", "
       "\"Letterboxd URI\""},
      {{"", "MOVIE", " owned by ", "Runtime (mins)", "Year made", "Released"},
       1,
       2,
       4,
       3,
       "columns \"MOVIE\" -> title, \" owned by \" -> owner, \"Runtime (mins)\" -> length, "
       "\"Year made\" -> year; left out: column 1 (no header), \"Released\""},
      {{"Film", "Title", "Owner", "Released", "Duration"},
       1,
       2,
       3,
       4,
       "columns \"Title\" -> title, \"Owner\" -> owner, \"Released\" -> year, \"Duration\" -> "
       "length; left out: \"Film\""},
  };
  // The mapping follows the order of the columns in the file, not that of the fields: Name, Year,
  // Owner gives title, year, owner. Which header wins follows the list of known names instead, so
  // Title at 1 beats Film at 0. Blanks around a header don't hinder the match but are shown in the
  // mapping, and a column without a header is named by its position counted from 1, so index 0
  // reads as column 1.
  for (const Case& c : cases) {
    const ImportColumns columns = columnsOf(c.names);
    EXPECT_EQ(columns.at(ImportField::title), c.title) << c.mapping;
    EXPECT_EQ(columns.at(ImportField::owner), c.owner) << c.mapping;
    EXPECT_EQ(columns.at(ImportField::year), c.year) << c.mapping;
    EXPECT_EQ(columns.at(ImportField::length), c.length) << c.mapping;
    EXPECT_EQ(columns.mapping(), c.mapping);
  }
}

// Headers as people write them, in six languages and with a unit after them, each found as the
// field it means; minutes alone are the length in minutes.
TEST(ImportColumns, HeadersInTheLanguagesAndUnitsPeopleWrite) {
  // Some literals below are split after an accented letter because a hex escape takes in every hex
  // digit that follows: unsplit, the e after \xA9 would become part of the escape. Where the next
  // letter is no hex digit, as the t in the owner's header, no split is needed.
  struct Case {
    Names names;
    std::size_t length;  // the column of the length
  } cases[] = {
      {{"Titre", "Propri\xC3\xA9taire",
        "Dur\xC3\xA9"
        "e",
        "Ann\xC3\xA9"
        "e"},
       2},
      {{"Titel", "Besitzer", "Jahr", "Spieldauer"}, 3},
      {{"T\xC3\xADtulo", "Propietario", "A\xC3\xB1o", "Duraci\xC3\xB3n (min)"}, 3},
      {{"Titolo", "Proprietario", "Anno", "Durata"}, 3},
      {{"Titel", "Eigenaar", "Jaar", "Speelduur"}, 3},
      {{"Title", "Owner", "Production Year", "Running Time"}, 3},
      {{"TITLE", "OWNER", "YEAR", "Length (min)"}, 3},
      {{"Title", "Owner", "Year", "Runtime [mins]"}, 3},
      {{"Title", "Owner", "Year", "Running time (minutes)"}, 3},
      {{"Title", "Owner", "Year", "Duration (h:mm)"}, 3},
      {{"Title", "Owner", "Year", "Mins"}, 3},
      {{"Title", "Owner", "Year", "Minutes"}, 3},
      {{"Title", "Owner", "Year", "Time"}, 3},
      {{"Title", "Owner", "Year", "Playing time"}, 3},
      {{"running_time", "title", "owner", "year"}, 0},
      {{"TITRE", "PROPRI\xC3\x89TAIRE",
        "DUR\xC3\x89"
        "E",
        "ANN\xC3\x89"
        "E"},
       2},
  };
  // Only the length's position is compared; for the other three fields it is enough that a column
  // was found. The empty ignored list then proves that all four columns were used, so no header
  // was passed over. The last row has its accented letters in upper case too, so matching must
  // fold more than ASCII.
  for (const Case& c : cases) {
    const ImportColumns columns = columnsOf(c.names);
    EXPECT_EQ(columns.at(ImportField::length), c.length) << c.names[c.length];
    EXPECT_TRUE(columns.has(ImportField::title) && columns.has(ImportField::owner) &&
                columns.has(ImportField::year))
        << c.names[0];
    EXPECT_TRUE(columns.ignored().empty()) << c.names[0];
  }
  // A diary's dates logged are no year made; the release date is, after the year.
  const ImportColumns site =
      columnsOf({"Date Rated", "Title", "Release Date", "Year", "Owner", "Title Type"});
  // Year at 3 wins over Release Date at 2, although it comes later in the file.
  EXPECT_EQ(site.at(ImportField::year), 3u);
  // The column Title Type, at 5, is reported by kind() and is not mistaken for the title.
  EXPECT_EQ(site.kind(), 5u);
  EXPECT_TRUE(site.noLengthColumn());
  // With no Year column the release date at 2 feeds the year, while the plain Date at 0 is passed
  // over.
  EXPECT_EQ(columnsOf({"Date", "Title", "Release Date", "Owner"}).at(ImportField::year), 2u);
  EXPECT_FALSE(columnsOf({"Title", "Owner", "Year", "Runtime"}).noLengthColumn());
  // A word that only holds a length's letters looks like no length.
  EXPECT_TRUE(columnsOf({"Title", "Owner", "Year", "Admin", "Sometimes"}).noLengthColumn());
  // A header with blanks or parentheses is put in double quotes, so that the option can be typed
  // into a shell as shown; the refusals below show one-word headers such as Runtime bare.
  EXPECT_EQ(columnOption("length", "Runtime (min)"), "--column length=\"Runtime (min)\"");
}

// The header is judged while ImportColumns is being built, so each case passes only if the
// constructor throws a CliError. The messages matter as much as the refusal: they name every
// missing field at once and the option that would supply it.
TEST(ImportColumns, AHeaderThatCannotBeReadIsRefusedWithTheWayOn) {
  struct Case {
    const char* what;
    Names names;
    std::vector<ColumnChoice> chosen;
    bool ownerGiven;
    // A part of the message, not the whole, so most rows leave out the file name at the front. An
    // empty text marks the one row that is built with --no-length and for which only the refusal
    // itself counts.
    std::string message;
  } cases[] = {
      {"no owner",
       {"title", "year", "rating"},
       {},
       false,
       "in.csv: line 1: no column for the owner (the owner: a header Owner or Owned by, or "
       "--owner TEXT gives every row the same owner; --column FIELD=HEADER takes a column by "
       "another name)"},
      {"an owner twice over",
       {"title", "owner", "year"},
       {},
       true,
       "line 1: a column \"owner\" for the owner, and --owner: give one of them"},
      {"no title",
       {"owner", "year"},
       {},
       false,
       "line 1: no column for the title (the title: a header Title, Name, Film or Movie; "
       "--column FIELD=HEADER"},
      {"no year",
       {"title", "owner", "Year of purchase"},
       choices({"title=title"}),
       false,
       "line 1: no column for the year"},
      {"a chosen header missing",
       {"title", "owner", "year"},
       choices({"length=Runtime"}),
       false,
       "line 1: no column \"Runtime\" (for --column length=Runtime)"},
      {"hours without seconds",
       {"title", "owner", "year", "hours", "minutes"},
       {},
       false,
       "line 1: no column for the seconds (the seconds: a header Seconds, or a length column;"},
      {"every field missing at once, and what looks like them",
       {"Titre du film", "Filmdauer ca.", "Notes"},
       {},
       false,
       "line 1: no column for the title, the owner, the year and the length (the title: \"Titre "
       "du film\" looks like it, --column title=\"Titre du film\" takes it; the owner: a header "
       "Owner or Owned by, or --owner TEXT gives every row the same owner; the year: a header "
       "Year, Year made, Released or Release Date; the length: \"Filmdauer ca.\" looks like it, "
       "--column length=\"Filmdauer ca.\" takes it, or --no-length stores 0:00:00 for every "
       "row; --column FIELD=HEADER takes a column by another name)"},
      {"a length under a header not known",
       {"Title", "Owner", "Year", "Length in minutes"},
       {},
       false,
       "the length: \"Length in minutes\" looks like it, --column length=\"Length in minutes\" "
       "takes it"},
      {"--no-length beside a length", {"Title", "Owner", "Year", "Runtime"}, {}, false, ""},
      {"a length and its parts",
       {"title", "owner", "year", "Length", "minutes"},
       choices({"length=length"}),
       false,
       "a column \"Length\" for the length and \"minutes\" for its minutes: give one of them"},
      {"a column found twice",
       {"Title", "owner", "year", "TITLE"},
       {},
       false,
       "line 1: the column \"title\" twice"},
      {"one column for two fields",
       {"Name", "year"},
       choices({"title=Name", "owner=name"}),
       false,
       "line 1: the column \"Name\" for both title and owner"},
      {"a semicolon sheet read with commas",
       {"title;owner;hours;minutes;seconds;year"},
       {},
       false,
       "line 1: one column \"title;owner;hours;minutes;second…\": for columns separated by ';', "
       "give --delimiter ';'"},
      {"a tab-separated sheet", {"title\towner\tyear"}, {}, false, "give --delimiter tab"},
  };
  // In the row of the semicolon sheet the 38 characters of the single header are cut after 32 and
  // closed with an ellipsis, so a whole line read as one column doesn't swamp the message.
  for (const Case& c : cases) {
    try {
      // columnsOf cannot pass --no-length, so this row calls the constructor with its sixth
      // argument set. If it throws, the search for an empty text below succeeds at position 0
      // whatever the message says.
      if (c.message.empty()) {
        ImportColumns("in.csv: line 1", c.names, c.names.size(), c.chosen, c.ownerGiven, true);
        ADD_FAILURE() << c.what << ": taken";
        continue;
      }
      // The object is thrown away, as building it is the test; reaching the next line means the
      // header was wrongly accepted.
      columnsOf(c.names, c.chosen, c.ownerGiven);
      ADD_FAILURE() << c.what << ": taken";
    } catch (const CliError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
  // A column count of 100 beside three names is refused, although the three names alone would feed
  // every required field.
  EXPECT_THROW(ImportColumns("in.csv: line 1", {"title", "owner", "year"}, 100, {}, false),
               CliError);
  try {
    // Each option is valid and both headers exist, so the clash shows only when the two choices
    // are seen together. The message is about the command line, and so has no file and line in
    // front.
    columnsOf({"Name", "Title", "owner", "year"}, choices({"title=Name", "title=Title"}));
    ADD_FAILURE() << "a field chosen twice";
  } catch (const CliError& e) {
    EXPECT_STREQ(e.what(), "--column title given twice");
  }
}

// A column left out on request feeds no field, even one that would find it by its name; the
// field it fed then needs another column or option, named in the one message of missing fields.
TEST(ImportColumns, AColumnLeftOutOnRequestFeedsNoField) {
  // Each row fills either mapping or refusal and leaves the other empty; the loop reads from this
  // whether the header should be taken.
  struct Case {
    const char* what;
    Names names;
    // Compared in the same loose way as other headers: NOTES leaves out Notes, and a title with
    // blanks around it leaves out Title. A unit still tells two columns apart, so Runtime leaves
    // out only the column of that name and Runtime (min) goes on to feed the length.
    Names skipped;
    std::vector<ColumnChoice> chosen;
    bool ownerGiven, noLength;
    // The mapping said when the header is taken, else a part of the refusal.
    std::string mapping, refusal;
  } cases[] = {
      {"an export's own header with a column more",
       {"title", "owner", "length", "year", "Notes"},
       {"NOTES"},
       {},
       false,
       false,
       "columns \"title\" -> title, \"owner\" -> owner, \"length\" -> length, \"year\" -> year; "
       "left out on request: \"Notes\"",
       ""},
      {"the next name takes the field",
       {"Title", "Name", "Owner", "Year"},
       {" title "},
       {},
       false,
       false,
       "columns \"Name\" -> title, \"Owner\" -> owner, \"Year\" -> year; left out on request: "
       "\"Title\"",
       ""},
      {"one of two columns of a name",
       {"Title", "Owner", "Year", "Runtime", "Runtime (min)"},
       {"Runtime"},
       {},
       false,
       false,
       "columns \"Title\" -> title, \"Owner\" -> owner, \"Year\" -> year, \"Runtime (min)\" -> "
       "length; left out on request: \"Runtime\"",
       ""},
      {"the owner column, and --owner",
       {"Title", "Owner", "Year"},
       {"Owner"},
       {},
       true,
       false,
       "columns \"Title\" -> title, \"Year\" -> year; left out on request: \"Owner\"",
       ""},
      {"the length, and --no-length",
       {"Title", "Owner", "Year", "Duration"},
       {"Duration"},
       {},
       false,
       true,
       "columns \"Title\" -> title, \"Owner\" -> owner, \"Year\" -> year; left out on request: "
       "\"Duration\"",
       ""},
      {"the owner and the year",
       {"Title", "Owned by", "Year", "Genre"},
       {"owned by", "Year"},
       {},
       false,
       false,
       "",
       "line 1: no column for the owner and the year (the owner: \"Owned by\" is left out by "
       "--skip-column \"Owned by\", or --owner TEXT gives every row the same owner; the year: "
       "\"Year\" is left out by --skip-column Year; --column FIELD=HEADER takes a column by "
       "another name)"},
      {"the length, without --no-length",
       {"Title", "Owner", "Year", "Laufzeit (min)"},
       {"Laufzeit (min)"},
       {},
       false,
       false,
       "",
       "the length: \"Laufzeit (min)\" is left out by --skip-column \"Laufzeit (min)\", or "
       "--no-length stores 0:00:00 for every row"},
      // Minutes alone would be the whole length, cut short by the hours left out.
      {"the hours beside minutes and seconds",
       {"Title", "Owner", "Year", "Hours", "Minutes", "Seconds"},
       {"Hours"},
       {},
       false,
       false,
       "",
       "the hours: \"Hours\" is left out by --skip-column Hours, or a length column"},
      {"the hours beside minutes alone",
       {"Title", "Owner", "Year", "Hours", "Minutes"},
       {"Hours"},
       {},
       false,
       false,
       "",
       "the hours: \"Hours\" is left out by --skip-column Hours, or a length column"},
      {"a column also chosen",
       {"Title", "Name", "Owner", "Year"},
       {"name"},
       choices({"title=Name"}),
       false,
       false,
       "",
       "line 1: --column title=Name and --skip-column Name: give one of them"},
      {"a header no column has",
       {"Title", "Owner", "Year"},
       {"Rating (stars)"},
       {},
       false,
       false,
       "",
       "line 1: no column \"Rating (stars)\" (for --skip-column \"Rating (stars)\")"},
  };
  for (const Case& c : cases) {
    try {
      // Called directly because columnsOf passes neither --no-length nor the skipped headers.
      const ImportColumns columns("in.csv: line 1", c.names, c.names.size(), c.chosen, c.ownerGiven,
                                  c.noLength, c.skipped);
      EXPECT_EQ(columns.mapping(), c.mapping) << c.what;
      // Catches a header that was taken although the row expects a refusal.
      EXPECT_TRUE(c.refusal.empty()) << c.what << ": taken";
      // Left out on request, a column is not watched for lengths as one merely not taken is.
      for (const std::size_t column : columns.leftOut()) {
        for (const std::string& header : c.skipped) {
          EXPECT_NE(headerKey(columns.names()[column]), headerKey(header)) << c.what;
        }
      }
    } catch (const CliError& e) {
      // Needed beside the search below: for a row that expects a mapping the refusal is empty, and
      // an empty text is found in any message, so the search alone would let a wrong refusal
      // through.
      EXPECT_FALSE(c.refusal.empty()) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

// The option is split at its first equals sign, so a header may hold more of them: here everything
// after Length= is the header, blanks included. The field's name is matched without regard to
// case.
TEST(ImportColumns, AChoiceIsFieldEqualsHeader) {
  const ColumnChoice choice = parseColumnChoice("Length=Runtime (mins) = total");
  EXPECT_EQ(choice.field, ImportField::length);
  EXPECT_EQ(choice.header, "Runtime (mins) = total");
  // std::pair deduces plain character pointers from the literals, which gives all three entries
  // one type despite their different lengths; the loop's list needs that.
  for (const auto& [option, message] :
       {std::pair{"title", "--column title: not FIELD=HEADER"},
        std::pair{"rating=Stars",
                  "--column rating=Stars: no field \"rating\" (title, owner, "
                  "hours, minutes, seconds, year or length)"},
        std::pair{"title=", "--column title=: no header after the ="}}) {
    try {
      parseColumnChoice(option);
      ADD_FAILURE() << option;
    } catch (const CliError& e) {
      // The whole message is compared here, including the option repeated as it was typed.
      EXPECT_STREQ(e.what(), message);
    }
  }
}

}  // namespace
