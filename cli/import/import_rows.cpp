// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import/import_rows.h"

#include <algorithm>

#include "cli/import/large_pages.h"
#include "cli/sheets/csv_reader.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/terminal_text.h"
#include "storage/rules/count_text.h"
#include "storage/rules/date_text.h"
#include "storage/rules/entry_rules.h"
#include "storage/rules/length_text.h"

namespace {

// How much of a row's kind ("TV Series") a note keeps, and so compares.
constexpr std::size_t kKindKept = 40;

// A row's place among the records' numbers: its line, with the top bit set.
constexpr std::uint64_t kRowPlace = std::uint64_t{1} << 63;

// A length as one types it with a colon, or a pandas Timedelta: what a column of lengths holds
// under a header that does not say so. Whole numbers alone say too little (ratings, counts).
bool readsAsLength(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // The colon is what tells a length from a plain number: "120" is turned down here even if
  // parseLength would take it.
  if (text.find(':') == std::string_view::npos) return false;
  return parseLength(text).has_value() || lengthOfTimedelta(text).has_value();
}

// A film site's kinds of title that are no film: series, their episodes, games, podcasts.
bool isFilmKind(std::string_view kind) {
  // Lowercased by hand, for ASCII only, so the locale plays no part. The words are then sought
  // anywhere in the kind: "TV Series" becomes "tv series" and is no film. An empty or unknown kind
  // counts as a film.
  std::string key;
  for (const char c : kind) key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const char* other : {"series", "episode", "game", "podcast"}) {
    if (key.find(other) != std::string::npos) return false;
  }
  return true;
}

}  // namespace

// notes_ holds a lambda that captures `this`, so the object must stay where it was built. It also
// copies note_, which therefore has to be initialised first, by the order the members are declared
// in.
ImportRows::ImportRows(std::string source, const char* rowWord, const ImportOptions& options,
                       ImportNote note, std::uint64_t expectedVideos)
    : source_(std::move(source)),
      rowWord_(rowWord),
      options_(options),
      note_(std::move(note)),
      notes_{[this](NoteKind kind) { return named(kind); }, note_},
      decoder_(options.encoding),
      copies_(expectedVideos, preferLargePages) {}

void ImportRows::noteFallback(const SheetRow& row) {
  if (decoder_.takeFallback()) {
    note_(source_ + ": " + rowWord_ + " " + std::to_string(row.line) +
          ": not UTF-8, so the whole file is read as Windows-1252 (--encoding names another "
          "character set)");
  }
}

void ImportRows::header(const SheetRow& row) {
  const std::string where = source_ + ": " + rowWord_ + " " + std::to_string(row.line);
  std::vector<std::string> names(row.fields.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string scratch;
    const std::optional<std::string_view> name = decoder_.decode(row.fields[i], scratch);
    if (!name)
      throw CliError(where + ", column " + std::to_string(i + 1) + ": " + decoder_.reason());
    // Copied because the decoded view may point into `scratch`, which ends with this turn of the
    // loop.
    names[i] = std::string(*name);
  }
  noteFallback(row);
  // The names are moved away here; from now on they are read through columns_->names().
  columns_.emplace(where, std::move(names), row.count, options_.columns, options_.owner.has_value(),
                   options_.noLength, options_.skipColumns);
  if (const std::string mapping = columns_->mapping(); !mapping.empty()) {
    note_(where + ": " + mapping);
  }
  if (columns_->noLengthColumn()) {
    note_(where +
          ": no length column, so every length is stored as 0:00:00 (--column "
          "length=HEADER takes one; --no-length says it is meant)");
    // Columns that were left out are watched while the rows are read, in case one holds the
    // lengths under another name. One with an empty header is passed over, as finish could not
    // name it in its message.
    for (const std::size_t column : columns_->leftOut()) {
      if (!columns_->names()[column].empty()) lengthLike_.push_back({column});
    }
  }
  // Comes last because it is built on *columns_.
  texts_.emplace(source_, rowWord_, *columns_, options_, decoder_);
}

// Only counts and names the row; reading goes on, so that one run can name many faults. Whether
// bad rows refuse the import is decided by importFile after finish.
void ImportRows::bad(const std::string& message) {
  if (++bad_ <= kNamedMost) note_(message + (options_.skipBadRows ? " (skipped)" : ""));
}

void ImportRows::noteDuplicate(std::uint64_t line, std::uint64_t first) {
  if (++duplicates_ > kNamedMost) return;
  // `first` is a row's line when its top bit is set, else a record's number counted from 1.
  // kRowPlace | 12 reads as row 12, plain 12 as record 12 of the record file. recordName_ must be
  // set by then, which finish does.
  const std::string earlier = (first & kRowPlace) != 0
                                  ? std::string(rowWord_) + " " + std::to_string(first & ~kRowPlace)
                                  : "record " + std::to_string(first) + " of " + recordName_;
  note_(source_ + ": " + rowWord_ + " " + std::to_string(line) + ": the same video as " + earlier +
        (options_.skipDuplicates ? " (left out)" : " (--skip-duplicates leaves it out)"));
}

bool ImportRows::named(NoteKind kind) {
  // The count comes first in the condition so that it goes up even with --verbose; finish needs
  // the totals to sum up what was not named.
  return ++noted_[static_cast<std::size_t>(kind)] <= kNamedMost || options_.verbose;
}

// Needs a kind column and a row with as many fields as the header; take checks both before it
// calls this.
bool ImportRows::isFilm(const SheetRow& row) {
  if (options_.allKinds) return true;
  std::string_view kind = row.fields[columns_->kind()];
  while (!kind.empty() && kind.front() == ' ') kind.remove_prefix(1);
  while (!kind.empty() && kind.back() == ' ') kind.remove_suffix(1);
  if (isFilmKind(kind)) return true;
  ++otherKindRows_;
  // Kinds are compared by their first kKindKept bytes, the same part that is stored, so a longer
  // kind still finds its own entry.
  auto seen = std::find_if(otherKinds_.begin(), otherKinds_.end(), [&](const auto& counted) {
    return counted.first == kind.substr(0, kKindKept);
  });
  if (seen != otherKinds_.end()) {
    // At most ten different kinds are listed. Rows of a further kind count only in otherKindRows_,
    // so the listed counts may add up to less than that total.
    ++seen->second;
  } else if (otherKinds_.size() < 10) {
    otherKinds_.emplace_back(std::string(kind.substr(0, kKindKept)), 1);
  }
  return false;
}

void ImportRows::watchForLengths(const SheetRow& row) {
  for (LengthLike& like : lengthLike_) {
    // One value that is no length settles a column for good, so later rows skip it.
    if (!like.all || like.column >= row.fields.size()) continue;
    const std::string_view text = row.fields[like.column];
    // Blank cells say nothing either way: "1:45:00", "" and "2:10:00" leave the column a candidate
    // with two values, and a "7" after them ends it.
    if (text.find_first_not_of(" \t") == std::string_view::npos) continue;
    like.all = readsAsLength(text);
    ++like.values;
  }
}

// Null stands for the header, a bad row and a row of another kind alike. Otherwise the pointer is
// to entry_.record, which the next row overwrites, so the caller must copy the record before it
// calls again.
const Selection* ImportRows::take(const SheetRow& row) {
  if (!columns_) {
    header(row);
    return nullptr;
  }
  // Checked before anything looks up a field by its column, as a short row would not have it.
  if (row.count != columns_->count()) {
    bad(texts_->where(row) + ": " + std::to_string(row.count) + " fields where the header has " +
        std::to_string(columns_->count()));
    return nullptr;
  }
  // Comes before the row's texts are taken, so that an episode with an unusable year is left out
  // as no film and not counted as a bad row.
  if (columns_->kind() != ImportColumns::kAbsent && !isFilm(row)) return nullptr;
  if (!lengthLike_.empty()) watchForLengths(row);
  if (!texts_->take(row)) {
    bad(texts_->fault());
    return nullptr;
  }
  noteFallback(row);
  applyEntryRules(texts_->texts(), texts_->length() ? &*texts_->length() : nullptr, entry_);
  if (entry_.error) {
    // A year the rules refuse may be a date saved as shown, with two digits for its year.
    if (entry_.error->field == EntryField::year && isDateWithShortYear(texts_->texts().year)) {
      bad(texts_->where(row, EntryField::year) + ": '" + messageText(texts_->texts().year) +
          "' is a date with a two-digit year, which could be 19.. or 20.. (format the column as "
          "a year, or as a date with a four-digit year, and save it again)");
    } else {
      bad(texts_->where(row, entry_.error->field) + ": " + terminalText(entry_.error->message));
    }
    return nullptr;
  }
  if (texts_->takeYearFromDate()) {
    if (named(NoteKind::date)) {
      note_(texts_->where(row, EntryField::year) + ": a date; the year of each date is stored");
    }
  }
  noteChanges(row, *texts_, entry_, notes_);
  if (texts_->emptyLength() && named(NoteKind::emptyLength)) {
    note_(texts_->where(row, EntryField::hours) + ": empty, stored as 0:00:00");
  }
  for (const EntryField part : texts_->emptyParts()) {
    if (named(NoteKind::emptyPart)) note_(texts_->where(row, part) + ": empty, stored as 0");
  }
  // Tested before the count goes up, so exactly kRowsMost rows are taken and the next good one
  // throws.
  if (taken_ == kRowsMost) {
    throw CliError(source_ + ": " + rowWord_ + " " + std::to_string(row.line) +
                   ": more rows than the " + std::to_string(kRowsMost) +
                   " one import stores; nothing " + (options_.dryRun ? "would be" : "was") +
                   " stored (import the file in parts)");
  }
  if (!ownerCutSaid_ && texts_->fromOption(EntryField::owner) &&
      entry_.changes[EntryField::owner]) {
    note_("--owner: " + cutText(*options_.owner, entry_.record.ownerText()));
    ownerCutSaid_ = true;
  }
  // Offered only once the row is sure to be taken: finish replays the taken rows, and its passes
  // must see the same records.
  copies_.offer(entry_.record);
  if (lineSteps_.empty() || row.line - taken_ != lineSteps_.back().second) {
    lineSteps_.emplace_back(taken_, row.line - taken_);
  }
  ++taken_;
  return &entry_.record;
}

// Called once, after the last row. The positions it returns count the taken rows from 0 and rise,
// as the dry run in importFile walks them in step with its records.
FileResult<std::vector<std::uint64_t>> ImportRows::finish(const std::string& recordName,
                                                          const Replay& videosThere,
                                                          const Replay& rowsTaken) {
  for (const LengthLike& like : lengthLike_) {
    // A column without a single value proves nothing and does not stop the import.
    if (!like.all || like.values == 0) continue;
    const std::string& header = columns_->names()[like.column];
    throw CliError(source_ + ": the column \"" + messageText(header) +
                   "\" holds nothing but lengths, but its header names no length, so it was "
                   "left out; nothing " +
                   (options_.dryRun ? "would be" : "was") + " stored (" +
                   columnOption("length", header) +
                   " takes it as the length, --no-length stores 0:00:00 for every row)");
  }
  recordName_ = recordName;
  for (std::size_t kind = 0; kind < kNoteKinds; ++kind) {
    if (!options_.verbose && noted_[kind] > kNamedMost) {
      note_(source_ + ": " + moreNotes(static_cast<NoteKind>(kind), noted_[kind] - kNamedMost));
    }
  }
  // The first rows that are second copies, by their position among the rows taken, with their
  // lines and the places of their firsts (each pass finds those of its share of the videos, in
  // order); of the rest only the positions, and only when they are to be left out.
  struct Copy {
    std::uint64_t position, line, first;
  };
  std::vector<Copy> named;
  std::vector<std::uint64_t> leftOut;
  std::uint64_t copies = 0;
  std::size_t passes = 0;
  while (copies_.beginSecondPass()) {
    ++passes;
    // Starts again in each pass, because videosThere replays the file from its first record.
    std::uint64_t number = 0;
    if (FileResult<void> read =
            videosThere([&](const Selection& record) { copies_.earlier(record, ++number); });
        !read) {
      return read.failure();
    }
    // When this is false, the pass is done without reading the rows back.
    if (!copies_.endEarlier()) continue;
    std::uint64_t position = 0;
    std::size_t step = 0;
    const FileResult<void> read = rowsTaken([&](const Selection& record) {
      while (step + 1 < lineSteps_.size() && lineSteps_[step + 1].first <= position) ++step;
      // The step only ever moves forward, as the positions rise within a pass.
      const std::uint64_t line = position + lineSteps_[step].second;
      if (const auto first = copies_.firstPlace(record, kRowPlace | line)) {
        ++copies;
        if (options_.skipDuplicates) leftOut.push_back(position);
        // Keeps the earliest copies over all passes. Once the list is full, with 90 as its last
        // position, a copy at 40 from a later pass goes in and 90 drops out, while one at 95 is
        // not kept.
        if (named.size() < kNamedMost || position < named.back().position) {
          const Copy copy{position, line, *first};
          named.insert(std::upper_bound(
                           named.begin(), named.end(), copy,
                           [](const Copy& a, const Copy& b) { return a.position < b.position; }),
                       copy);
          if (named.size() > kNamedMost) named.pop_back();
        }
      }
      ++position;
    });
    if (!read) return read.failure();
  }
  // One pass finds its positions in rising order; only several passes put one after another need
  // sorting.
  if (passes > 1) std::sort(leftOut.begin(), leftOut.end());
  for (const Copy& copy : named) noteDuplicate(copy.line, copy.first);
  // noteDuplicate has counted only the copies named, so the full count replaces its tally here,
  // before the sum below is worked out from it.
  duplicates_ = copies;
  // From here on taken_ is the number of rows that stay, which importFile reports as stored.
  taken_ -= leftOut.size();
  if (otherKindRows_ > 0) {
    std::string kinds;
    for (const auto& [kind, count] : otherKinds_) {
      kinds += (kinds.empty() ? "" : ", ") + messageText(kind) + " " + std::to_string(count);
    }
    note_(source_ + ": " +
          countText(otherKindRows_, "row that is no film", "rows that are no film") +
          " left out (" + kinds + "; --all-kinds takes them too)");
  }
  if (bad_ > kNamedMost) {
    note_(source_ + ": and " + countText(bad_ - kNamedMost, "more bad row", "more bad rows"));
  }
  if (duplicates_ > kNamedMost) {
    note_(source_ + ": and " + countText(duplicates_ - kNamedMost, "more video", "more videos") +
          " already there");
  }
  return leftOut;
}
