// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import_rows.h"

#include <algorithm>

#include "cli/cli_error.h"
#include "cli/csv_reader.h"
#include "cli/terminal_text.h"
#include "rules/entry_rules.h"

namespace {

// A row's place among the records' numbers: its line, with the top bit set.
constexpr std::uint64_t kRowPlace = std::uint64_t{1} << 63;

std::string many(std::uint64_t count, const char* one, const char* more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

}  // namespace

// `options` is kept by reference, so the caller's object must outlive this one.
ImportRows::ImportRows(std::string source, const char* rowWord, const ImportOptions& options,
                       ImportNote note)
    : source_(std::move(source)),
      rowWord_(rowWord),
      options_(options),
      note_(std::move(note)),
      decoder_(options.encoding) {}

// Call this for the stored records before the first take(): with --skip-duplicates a row is
// compared only with the places known by then. Record numbers go in without the top bit, so they
// sort ahead of every row and count as the earlier copy.
void ImportRows::already(const Selection& record, std::uint64_t number,
                         const std::string& recordName) {
  recordName_ = recordName;
  if (options_.skipDuplicates) {
    places_.firstPlace(record, number);
  } else {
    see(videoDigest(record), number);
  }
}

void ImportRows::noteFallback(const CsvRow& row) {
  if (decoder_.takeFallback()) {
    note_(source_ + ": " + rowWord_ + " " + std::to_string(row.line) +
          ": not UTF-8, so the whole file is read as Windows-1252 (--encoding names another "
          "character set)");
  }
}

void ImportRows::header(const CsvRow& row) {
  const std::string where = source_ + ": " + rowWord_ + " " + std::to_string(row.line);
  std::vector<std::string> names(row.fields.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string scratch;
    const std::optional<std::string_view> name = decoder_.decode(row.fields[i], scratch);
    if (!name)
      throw CliError(where + ", column " + std::to_string(i + 1) + ": " + decoder_.reason());
    // The name may be a view into `scratch`, which ends with this pass of the loop, so it is
    // copied.
    names[i] = std::string(*name);
  }
  noteFallback(row);
  // Once columns_ is set, take() treats every further row as data. texts_ is built from *columns_
  // and so has to come after it.
  columns_.emplace(where, std::move(names), row.count, options_.columns,
                   options_.owner.has_value());
  if (const std::string mapping = columns_->mapping(); !mapping.empty()) {
    note_(where + ": " + mapping);
  }
  texts_.emplace(source_, rowWord_, *columns_, options_, decoder_);
}

void ImportRows::bad(const std::string& message) {
  // The count goes on past the limit, because finish() reports the remainder: 53 bad rows give 50
  // messages and then "and 3 more bad rows".
  if (++bad_ <= kNamedMost) note_(message + (options_.skipBadRows ? " (skipped)" : ""));
}

// Without --skip-duplicates this only gathers the digest and returns false, since copies are not
// known until finish() has sorted them.
bool ImportRows::duplicate(const CsvRow& row, const Selection& record) {
  if (!options_.skipDuplicates) {
    see(videoDigest(record), kRowPlace | row.line);
    return false;
  }
  const std::optional<std::uint64_t> first = places_.firstPlace(record, kRowPlace | row.line);
  if (!first) return false;
  noteDuplicate(row.line, *first);
  return true;
}

void ImportRows::noteDuplicate(std::uint64_t line, std::uint64_t first) {
  if (++duplicates_ > kNamedMost) return;
  const std::string earlier = (first & kRowPlace) != 0
                                  ? std::string(rowWord_) + " " + std::to_string(first & ~kRowPlace)
                                  : "record " + std::to_string(first) + " of " + recordName_;
  note_(source_ + ": " + rowWord_ + " " + std::to_string(line) + ": the same video as " + earlier +
        (options_.skipDuplicates ? " (left out)" : " (--skip-duplicates leaves it out)"));
}

// The pointer returned leads into entry_, which the next call overwrites, so the caller must store
// or copy the record before taking another row.
const Selection* ImportRows::take(const CsvRow& row) {
  if (!columns_) {
    header(row);
    return nullptr;
  }
  if (row.count != columns_->count()) {
    bad(texts_->where(row) + ": " + std::to_string(row.count) + " fields where the header has " +
        std::to_string(columns_->count()));
    return nullptr;
  }
  try {
    texts_->take(row);
  } catch (const BadRow& fault) {
    bad(fault.message);
    return nullptr;
  }
  noteFallback(row);
  entry_ = applyEntryRules(texts_->texts());
  if (entry_.error) {
    bad(texts_->where(row, entry_.error->field) + ": " + terminalText(entry_.error->message));
    return nullptr;
  }
  if (texts_->takeYearFromDate()) {
    note_(texts_->where(row, EntryField::year) + ": a date; the year of each date is stored");
  }
  noteChanges(row, *texts_, entry_, note_);
  if (texts_->emptyLength()) {
    note_(texts_->where(row, EntryField::hours) + ": empty, stored as 0:00:00");
  }
  if (!ownerCutSaid_ && texts_->fromOption(EntryField::owner) &&
      entry_.changes[EntryField::owner]) {
    note_("--owner: " + cutText(*options_.owner, entry_.record.ownerText()));
    ownerCutSaid_ = true;
  }
  // The look-up comes after every check that can refuse the row, so a bad row is never remembered
  // as a first copy and cannot cause a good one to be left out. It compares the record as the
  // rules left it, not the text of the file.
  if (duplicate(row, entry_.record)) return nullptr;
  ++taken_;
  return &entry_.record;
}

void ImportRows::see(std::uint64_t digest, std::uint64_t place) {
  // The shift leaves the top byte, 0 to 255, which is always a valid index: a digest starting 0xAB
  // goes to bucket 171.
  seen_[digest >> kSeenShift].push_back({digest, place});
}

// A bucket by digest, in place (a copy would double the memory the import's largest part
// takes): spread over 256 buckets by the next byte, and each of those, small enough to stay in
// the cache, sorted alone; a sort of the whole is several times slower.
void ImportRows::sortSeen(Seen* from, Seen* to, int shift) {
  constexpr std::size_t kBuckets = 256;
  // finish() starts with shift 48, so a range is spread once by the second byte and the calls
  // below, with shift 40, go straight to std::sort. Ranges under 64 entries skip the spreading.
  if (shift < 48 || to - from < 64) {
    std::sort(from, to);
    return;
  }
  const auto bucket = [shift](const Seen& seen) { return (seen.digest >> shift) & 0xFF; };
  // Sizes are counted one slot to the right, so that after the sums bucket b runs from starts[b]
  // up to, but not including, starts[b + 1]. Sizes 2, 0, 3 give 0, 2, 2, 5.
  std::size_t starts[kBuckets + 1] = {};
  for (const Seen* at = from; at != to; ++at) ++starts[bucket(*at) + 1];
  for (std::size_t i = 1; i <= kBuckets; ++i) starts[i] += starts[i - 1];
  // Each entry not yet in its bucket is swapped into the next free place of its own, which
  // hands on the entry that was there, until one that belongs here comes back.
  std::size_t next[kBuckets];
  std::copy(starts, starts + kBuckets, next);
  for (std::size_t b = 0; b < kBuckets; ++b) {
    while (next[b] < starts[b + 1]) {
      Seen moving = from[next[b]];
      for (std::size_t home = bucket(moving); home != b; home = bucket(moving)) {
        std::swap(moving, from[next[home]++]);
      }
      from[next[b]++] = moving;
    }
  }
  for (std::size_t b = 0; b < kBuckets; ++b)
    sortSeen(from + starts[b], from + starts[b + 1], shift - 8);
}

void ImportRows::finish() {
  // Each row that is a second copy, by its line, with the place of the first.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> copies;
  for (std::vector<Seen>& bucket : seen_) {
    // The top byte is the same throughout a bucket, so sorting begins with the byte below it.
    // Afterwards equal digests stand side by side with the lowest place first.
    sortSeen(bucket.data(), bucket.data() + bucket.size(), kSeenShift - 8);
    std::size_t first = 0;
    for (std::size_t at = 1; at < bucket.size(); ++at) {
      // `first` stays at the start of a run, so with digests A A A B the second and third entries
      // both name the first, not each other.
      if (bucket[at].digest != bucket[first].digest) {
        first = at;
        continue;
      }
      copies.emplace_back(bucket[at].place & ~kRowPlace, bucket[first].place);
    }
    // Swapping with an empty vector gives the memory back before the next bucket is handled;
    // clear() would keep the capacity.
    std::vector<Seen>().swap(bucket);
  }
  // The buckets yield copies in digest order. Sorting by line puts the messages in file order and
  // makes the 50 that are named the earliest ones.
  std::sort(copies.begin(), copies.end());
  for (const auto& [line, place] : copies) noteDuplicate(line, place);
  if (bad_ > kNamedMost) {
    note_(source_ + ": and " + many(bad_ - kNamedMost, "more bad row", "more bad rows"));
  }
  if (duplicates_ > kNamedMost) {
    note_(source_ + ": and " + many(duplicates_ - kNamedMost, "more video", "more videos") +
          " already there");
  }
}
