// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Which column of a CSV or sheet to import feeds which field of a record, from its header and
// the user's --column choices. A field not chosen is found by its own name or a name other
// programs give it, in English, German, French, Spanish, Italian and Dutch (Title, Titre, Name,
// Film or Movie for the title, Runtime, Durée or Spieldauer for the length, ...), without regard
// to case, blanks around or a unit after it ("Runtime (mins)"); where several are there, the
// first name listed wins. The columns no field uses are left out and named, so that the user
// sees what was not taken; so is a column without a header (the index pandas writes). A column
// left out that looks like a field without a column is never lost unseen: the header is refused
// with the option that takes it. A column can be left out on request (--skip-column HEADER),
// and a field it would have fed then needs another column or option.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class ImportField { title, owner, hours, minutes, seconds, year, length };
inline constexpr std::size_t kImportFieldCount = 7;

// Lower case, as --column and a header name them.
const char* fieldName(ImportField field);

// One --column FIELD=HEADER.
struct ColumnChoice {
  ImportField field;
  std::string header;
};

// Reads "FIELD=HEADER" (FIELD in any case). Throws CliError "--column ...: reason".
ColumnChoice parseColumnChoice(std::string_view option);

// A header as names are compared: trimmed, blanks and '_' as one blank, lower case (ASCII and
// Latin-1's capitals), a unit after it ("(min)", "[mins]", "(h:mm)") left off.
std::string headerKey(std::string_view name);

// "--column length=\"Runtime (min)\"": the option that takes `header` for `field`, as a shell
// takes it.
std::string columnOption(std::string_view field, std::string_view header);

class ImportColumns {
 public:
  static constexpr std::size_t kAbsent = ~std::size_t{0};

  // `names` are the fields of the header as UTF-8, `count` how many the row had (more than were
  // kept when it is larger); `where` is how a message names the header ("in.csv: line 1").
  // `ownerGiven`: --owner stands in for an owner column; `noLength`: --no-length, every length
  // 0:00:00 on purpose. Throws CliError "WHERE: reason" for a header that cannot be read so:
  // every field without a column, in one message (with the option that gives one, and the
  // column left out that looks like it), a length column that looks like one but is not found
  // by its name (unless `noLength`), a column two fields claim or that one field finds twice,
  // an owner column beside --owner, a length beside hours, minutes or seconds or beside
  // --no-length, and a header of one column that holds another separator (with the
  // --delimiter to give). Minutes alone are the length in whole minutes. `skipped`: the headers
  // of --skip-column, compared as --column compares them; every column so headed is left out,
  // and a header no column has, or one a --column choice takes, is refused. A field whose
  // column was left out so is named as such in the message of the fields without a column.
  ImportColumns(const std::string& where, std::vector<std::string> names, std::size_t count,
                const std::vector<ColumnChoice>& choices, bool ownerGiven, bool noLength = false,
                const std::vector<std::string>& skipped = {});

  // The column `field` comes from, or kAbsent.
  std::size_t at(ImportField field) const { return at_[static_cast<std::size_t>(field)]; }
  bool has(ImportField field) const { return at(field) != kAbsent; }
  // The header's own text for the column, for messages.
  const std::string& header(ImportField field) const { return names_[at(field)]; }
  std::size_t count() const { return names_.size(); }
  // The header's texts, as given.
  const std::vector<std::string>& names() const { return names_; }
  // How messages name the columns no field uses (but those left out on request), in order:
  // "\"Genres\"", "column 1 (no header)".
  const std::vector<std::string>& ignored() const { return ignored_; }
  // The columns no field uses and none was left out on request, by their places, in order.
  const std::vector<std::size_t>& leftOut() const { return leftOut_; }
  // The column of a film site's "Title Type" (a film, a series, an episode...), or kAbsent.
  std::size_t kind() const { return kind_; }
  // Neither a length nor its parts, nor a column that looks like one, nor --no-length: every
  // length is 0:00:00, which the caller says once.
  bool noLengthColumn() const { return noLengthColumn_; }
  // "\"Name\" -> title, \"Year\" -> year; left out: \"Date\"; left out on request: \"Notes\"":
  // what became of each column. Empty when the header is an export's own (its six columns, in
  // any order and case) and none is left out on request.
  std::string mapping() const;

 private:
  std::vector<std::string> names_;
  std::array<std::size_t, kImportFieldCount> at_{};
  std::vector<std::string> ignored_;
  std::vector<std::size_t> leftOut_;
  std::vector<std::string> skipped_;
  std::size_t kind_ = kAbsent;
  bool noLengthColumn_ = false;
};
