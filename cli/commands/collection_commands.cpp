// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/collection_commands.h"

#include <CLI/CLI.hpp>

#include "cli/commands/list_table.h"
#include "cli/commands/stats_report.h"
#include "cli/commands/value_range_text.h"
#include "cli/terminal/cli_error.h"
#include "storage/rules/record_fields.h"

namespace {

// --sort's columns by the names the fields have everywhere else.
const std::pair<const char*, SortColumn> kSortColumns[] = {
    {"number", SortColumn::number},
    {nameOf(EntryField::title), SortColumn::title},
    {nameOf(EntryField::owner), SortColumn::owner},
    {kLengthName, SortColumn::length},
    {nameOf(EntryField::year), SortColumn::year}};

// Walks kSortColumns for the name and falls back to SortColumn::number. The check on --sort admits
// only names from the same table, so the fallback serves the empty text that sort_ holds when only
// --reverse was given.
SortColumn sortColumnOf(const std::string& name) {
  for (const auto& [named, column] : kSortColumns) {
    if (name == named) return column;
  }
  return SortColumn::number;
}

// Built from kSortColumns, so the names --sort accepts and those sortColumnOf() can translate stay
// the same: a column added to the table is taken by both.
std::vector<std::string> sortColumnNames() {
  std::vector<std::string> names;
  for (const auto& [named, column] : kSortColumns) names.emplace_back(named);
  return names;
}

}  // namespace

// CLI11 keeps references to the variables given here and fills them during the parse, so this
// object and `file` must stay where they are until the command line has been parsed.
CollectionCommands::CollectionCommands(CLI::App& list, const MakeCommand& make, std::string& file)
    : list_(list) {
  list.add_option("--sort", sort_,
                  "Lists the records by title, owner (ignoring case and accents), length or "
                  "year; records alike stay in the file's order")
      ->check(CLI::IsMember(sortColumnNames()));
  list.add_flag("--reverse", reverse_, "The order the other way round");

  find_ = make("find",
               "Lists the records whose title or owner holds TEXT, ignoring case and accents "
               "(amelie finds AMéLIE), with the numbers edit and delete take. Exit status 1 "
               "when none is found.");
  find_->add_option("FILE", file, "The record file")->required();
  find_->add_option("TEXT", text_, "Found in the title or the owner; \"\" finds every record")
      ->required();
  find_->add_option("--owner", owner_, "Only records whose owner holds this text too");
  // Kept as plain text here: run() turns it into years with yearRange(), so a range that cannot be
  // read is refused there and not by the parser.
  find_
      ->add_option("--year", years_,
                   std::string("Only records made in these years: ") + kRangeForms)
      ->type_name("A..B");
  find_
      ->add_option("--length", lengths_,
                   "Only records of these lengths, each end H:MM:SS, H:MM or minutes: "
                   "1:30..2:00, 90.., ..45")
      ->type_name("A..B");
  find_->footer(
      "Examples:\n"
      "  video-records-cli find videos.dat amelie\n"
      "  video-records-cli find videos.dat '' --owner anna --year 1990..1999 --length 2:00..");

  stats_ = make("stats",
                "Shows how many records, their total and average length, the longest and the "
                "shortest, and the count and length per owner and per decade.");
  stats_->add_option("FILE", file, "The record file")->required();
  stats_->add_option("--format", format_, "text (the default) or json, lengths in seconds")
      ->check(CLI::IsMember({"text", "json"}));
}

std::optional<int> CollectionCommands::run(RecordReader& records, Output& out) const {
  if (*stats_) {
    reportStats(records, out, format_ == "json" ? StatsFormat::json : StatsFormat::text);
    return 0;
  }
  if (*find_) {
    ListChoice choice;
    CollectionQuery query;
    // The search texts are checked for UTF-8 before the query gets them, so the matcher is not
    // reached with one that fails the check.
    requireUtf8("TEXT", text_);
    query.text = text_;
    if (owner_) {
      requireUtf8("--owner", *owner_);
      query.owner = *owner_;
    }
    // A range not given leaves its part of the query unset, and so sets no limit: `find FILE ''`
    // alone lists every record.
    if (years_) query.years = yearRange("--year", *years_);
    if (lengths_) query.lengths = lengthRange("--length", *lengths_);
    choice.query = query;
    // listRecords() returns the number of rows it wrote, so 0 rows become exit status 1.
    return listRecords(records, out, choice) == 0 ? 1 : 0;
  }
  // With --reverse alone the column is the record number, descending: 3 records come out as 3, 2,
  // 1. No query is set, so every record is listed. A `list` with neither option falls through to
  // the empty result, which leaves the listing to the caller.
  if (list_ && (!sort_.empty() || reverse_)) {
    ListChoice choice;
    choice.sort = sortColumnOf(sort_);
    choice.descending = reverse_;
    listRecords(records, out, choice);
    return 0;
  }
  return std::nullopt;
}

std::optional<std::string> CollectionCommands::findText() const {
  if (!*find_) return std::nullopt;
  return text_;
}
