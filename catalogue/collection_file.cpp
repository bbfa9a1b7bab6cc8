// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/collection_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "storage/file/record_file_rewrite.h"
#include "storage/file/record_reader.h"

namespace {

// Begins with a verb because failureText puts the file's name and a space before it.
const char* const kChangedMeanwhile =
    "was changed by another program since it was read; nothing was changed";

// Compares the raw bytes, not the fields, so that even a damaged record can be matched exactly as
// it was shown.
bool sameBytes(const Selection& a, const void* b) {
  return std::memcmp(&a, b, sizeof a) == 0;
}

// The indices `change` touches in the order of the file, each with its edit or nothing for a
// removal.
struct TouchedIndex {
  std::uint32_t index;
  // Both pointers lead into the CollectionChange the list was made from, which must therefore
  // outlive it.
  const Selection* shown;
  const Selection* edited;  // nullptr: removed
};
std::vector<TouchedIndex> touchedIndices(const CollectionChange& change) {
  std::vector<TouchedIndex> touched;
  for (const auto& [shown, edited] : change.edits) {
    touched.push_back({shown.index, &shown.record, &edited});
  }
  for (const ShownRecord& shown : change.removals) {
    touched.push_back({shown.index, &shown.record, nullptr});
  }
  // The callers walk the records once with a single cursor, which works only when the indices
  // ascend. An index touched twice ends up as two neighbouring entries.
  std::sort(touched.begin(), touched.end(),
            [](const TouchedIndex& a, const TouchedIndex& b) { return a.index < b.index; });
  return touched;
}

}  // namespace

FileResult<LoadedCollection> loadCollection(const std::string& path) {
  LoadedCollection loaded;
  try {
    // Taken before the file is opened: if another file takes the name in between, the identity is
    // the older one's, and a later comparison fails instead of vouching for records that were not
    // read.
    const std::optional<RecordFileIdentity> identity = identityOfFile(path.c_str());
    FileResult<RecordReader> reader = RecordReader::open(path);
    if (!reader) return reader.failure();
    if (identity) loaded.identity = *identity;
    // Checked before the reserve, so that a file over the limit is refused without asking for its
    // memory.
    if (reader->recordCount() > kMostRecords) {
      return refusal(path, FileStep::read, "holds more records than the catalogue can show");
    }
    loaded.records.reserve(reader->recordCount());
    for (;;) {
      // Three outcomes: a failure, a null pointer at the end of the file, or a record, which is
      // copied into the list.
      const FileResult<const Selection*> record = reader->next();
      if (!record) return record.failure();
      if (*record == nullptr) break;
      loaded.records.push_back(**record);
    }
  } catch (const std::bad_alloc&) {
    // Reached when the reserve or a later allocation fails; the caller then gets an ordinary
    // refusal instead of an exception.
    return refusal(path, FileStep::read, "too large to hold in memory", ENOMEM);
  }
  return loaded;
}

FileResult<ChangeDone> applyChange(const std::string& path, const CollectionChange& change,
                                   const std::optional<RecordFileIdentity>& expected) {
  // What each touched index of the file must hold, and what becomes of it, in the file's order.
  const std::vector<TouchedIndex> touched = touchedIndices(change);
  const FileFailure changedMeanwhile{FileStep::changed, 0, path, kChangedMeanwhile};
  FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path.c_str(), sizeof(Selection));
  if (!rewrite) return rewrite.failure();
  // The list is sorted, so its last index is the highest. With 10 records, index 10 is refused
  // here; otherwise the walk would end before reaching that entry and leave out part of the
  // change.
  if (!touched.empty() && touched.back().index >= rewrite->recordCount()) return changedMeanwhile;
  const std::optional<RecordFileIdentity> before = identityOfFile(path.c_str());
  // An identity missing on either side counts as not expected. The answer is only passed on in
  // ChangeDone and does not stop the change.
  const bool wasExpected = expected && before && *before == *expected;
  auto next = touched.begin();
  // The new file must still be a collection, or nothing could open it again.
  const FileResult<void> replaced = rewrite->replaceKeepingCollection(
      [&](std::uint64_t index, void* bytes) -> RecordFileRewrite::RecordKept {
        // `next` stays at the nearest touched index, and records before it are kept unaltered.
        // With 2 and 5 touched, records 0 and 1 pass, 2 is dealt with, and the cursor then waits
        // for 5.
        if (next == touched.end() || next->index != index) return true;
        const TouchedIndex& at = *next++;
        // The comparison comes before the removal or the edit, so neither can strike a record
        // other than the one shown.
        if (!sameBytes(*at.shown, bytes)) return changedMeanwhile;
        if (at.edited == nullptr) return false;
        std::memcpy(bytes, at.edited, sizeof(Selection));
        return true;
      },
      change.additions.data(), change.additions.size());
  // Only this failure is reworded, as the user can do something about it; the others go back as
  // they came.
  if (!replaced && replaced.failure().step == FileStep::leavesNoCollection) {
    return refusal(path, FileStep::recognition,
                   "the videos left would be mostly damaged ones, which could not be told from "
                   "another program's file; nothing was changed (File, Repair first)");
  }
  if (!replaced) return replaced.failure();
  return ChangeDone{*rewrite->newFile(), rewrite->backupName(), wasExpected};
}

FileResult<ChangeDone> replaceRecords(const std::string& path,
                                      const std::vector<Selection>& records,
                                      const RecordFileIdentity& expected) {
  FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path.c_str(), sizeof(Selection));
  if (!rewrite) return rewrite.failure();
  // Under the lock no other writer changes the file: it is the one expected, or it is left alone.
  const std::optional<RecordFileIdentity> now = identityOfFile(path.c_str());
  // A file whose identity cannot be read is treated like a changed one: nothing is written.
  if (!now || !(*now == expected)) {
    return FileFailure{FileStep::changed, 0, path, kChangedMeanwhile};
  }
  const FileResult<void> replaced =
      rewrite->replace([](std::uint64_t, void*) { return false; }, records.data(), records.size());
  if (!replaced) return replaced.failure();
  return ChangeDone{*rewrite->newFile(), rewrite->backupName()};
}

// One pass over `before` with a cursor in the sorted changes. From A, B, C with B edited to X, C
// removed and D added, it makes A, X, D.
std::optional<std::vector<Selection>> withChange(const std::vector<Selection>& before,
                                                 const CollectionChange& change) {
  std::vector<Selection> after;
  after.reserve(before.size() + change.additions.size());
  const std::vector<TouchedIndex> next = touchedIndices(change);
  auto at = next.begin();
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (at == next.end() || at->index != i) {
      after.push_back(before[i]);
      continue;
    }
    if (!sameBytes(*at->shown, &before[i])) return std::nullopt;
    if (at->edited != nullptr) after.push_back(*at->edited);
    // The next entry having the same index means that a record was touched twice, which has no
    // single result.
    if (++at != next.end() && at->index == i) return std::nullopt;
  }
  // An entry left over has an index beyond the end of `before`.
  if (at != next.end()) return std::nullopt;
  after.insert(after.end(), change.additions.begin(), change.additions.end());
  return after;
}

// Rebuilds the list by index, taking shown records from the change and the rest from `after`. From
// A, X, D of the example above, `kept` is 2: A is copied, X is matched and replaced by B, C is put
// back, and D is left out.
std::optional<std::vector<Selection>> withoutChange(const std::vector<Selection>& after,
                                                    const CollectionChange& change) {
  // The subtraction below is unsigned and would wrap round to a huge count.
  if (after.size() < change.additions.size()) return std::nullopt;
  const std::size_t kept = after.size() - change.additions.size();
  const std::vector<TouchedIndex> touched = touchedIndices(change);
  std::vector<Selection> before;
  before.reserve(kept + change.removals.size());
  std::size_t from = 0;  // the next record of `after` not yet taken back
  for (const TouchedIndex& at : touched) {
    if (at.index < before.size()) return std::nullopt;  // touched twice
    while (before.size() < at.index) {
      // The records from `kept` onwards are the additions and must not fill a gap among the old
      // ones.
      if (from == kept) return std::nullopt;
      before.push_back(after[from++]);
    }
    // An edited record still has its place in `after`, so it is checked and stepped over; a
    // removed one has none, so `from` stays where it is.
    if (at.edited != nullptr) {
      if (from == kept || !sameBytes(*at.edited, &after[from])) return std::nullopt;
      ++from;
    }
    before.push_back(*at.shown);
  }
  before.insert(before.end(), after.begin() + static_cast<std::ptrdiff_t>(from),
                after.begin() + static_cast<std::ptrdiff_t>(kept));
  return before;
}

std::string failureText(const FileFailure& failure) {
  // This reason continues the sentence begun by the name, so it takes a space, without the colon
  // of the other failures.
  if (failure.step == FileStep::changed) return failure.name + " " + failure.reason;
  return failure.text();
}
