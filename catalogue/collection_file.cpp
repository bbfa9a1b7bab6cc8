// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/collection_file.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "storage/record_file_rewrite.h"
#include "storage/record_reader.h"

namespace {

const char* const kChangedMeanwhile =
    "was changed by another program since it was read; nothing was changed";

bool sameBytes(const Selection& a, const void* b) {
  return std::memcmp(&a, b, sizeof a) == 0;
}

}  // namespace

LoadedCollection loadCollection(const std::string& path) {
  LoadedCollection loaded;
  try {
    const std::optional<RecordFileIdentity> identity = identityOfFile(path.c_str());
    RecordReader reader(path);
    if (identity) loaded.identity = *identity;
    if (reader.recordCount() > kMostRecords) {
      throw CollectionFileError(path + ": holds more records than the catalogue can show");
    }
    loaded.records.reserve(reader.recordCount());
    while (const Selection* record = reader.next()) loaded.records.push_back(*record);
  } catch (const RecordFileError& e) {
    throw CollectionFileError(e.what());
  } catch (const std::bad_alloc&) {
    throw CollectionFileError(path + ": too large to hold in memory");
  }
  return loaded;
}

ChangeDone applyChange(const std::string& path, const std::vector<Selection>& shown,
                       const CollectionChange& change) {
  // Which record each index of the file becomes: kept, changed to an edit, or removed.
  std::vector<std::uint32_t> removals = change.removals;
  std::sort(removals.begin(), removals.end());
  std::vector<std::pair<std::uint32_t, Selection>> edits = change.edits;
  std::sort(edits.begin(), edits.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  try {
    RecordFileRewrite rewrite(path.c_str(), sizeof(Selection));
    const auto there = [&](std::uint32_t index) {
      return index < shown.size() && index < rewrite.recordCount();
    };
    if (!std::all_of(removals.begin(), removals.end(), there) ||
        !std::all_of(edits.begin(), edits.end(), [&](const auto& e) { return there(e.first); })) {
      throw CollectionChangedError(path + " " + kChangedMeanwhile);
    }
    auto nextEdit = edits.begin();
    rewrite.replace(
        [&](std::uint64_t index, void* bytes) {
          const bool removed = std::binary_search(removals.begin(), removals.end(), index);
          const bool edited = nextEdit != edits.end() && nextEdit->first == index;
          if ((removed || edited) && !sameBytes(shown[index], bytes)) {
            throw CollectionChangedError(path + " " + kChangedMeanwhile);
          }
          if (edited) std::memcpy(bytes, &(nextEdit++)->second, sizeof(Selection));
          return !removed;
        },
        change.additions.data(), change.additions.size());
    return ChangeDone{*rewrite.newFile(), rewrite.backupName()};
  } catch (const RecordFileRewriteError& e) {
    throw CollectionFileError(path + ": " + e.what());
  }
}
