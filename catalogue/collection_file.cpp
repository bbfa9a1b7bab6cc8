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

ChangeDone applyChange(const std::string& path, const CollectionChange& change) {
  // What each touched index of the file must hold, and what becomes of it, in the file's order.
  struct Touched {
    std::uint32_t index;
    const Selection* shown;
    const Selection* edited;  // nullptr: removed
  };
  std::vector<Touched> touched;
  for (const auto& [shown, edited] : change.edits) {
    touched.push_back({shown.index, &shown.record, &edited});
  }
  for (const ShownRecord& shown : change.removals) {
    touched.push_back({shown.index, &shown.record, nullptr});
  }
  std::sort(touched.begin(), touched.end(),
            [](const Touched& a, const Touched& b) { return a.index < b.index; });
  try {
    RecordFileRewrite rewrite(path.c_str(), sizeof(Selection));
    if (!touched.empty() && touched.back().index >= rewrite.recordCount()) {
      throw CollectionChangedError(path + " " + kChangedMeanwhile);
    }
    auto next = touched.begin();
    rewrite.replace(
        [&](std::uint64_t index, void* bytes) {
          if (next == touched.end() || next->index != index) return true;
          const Touched& at = *next++;
          if (!sameBytes(*at.shown, bytes)) {
            throw CollectionChangedError(path + " " + kChangedMeanwhile);
          }
          if (at.edited == nullptr) return false;
          std::memcpy(bytes, at.edited, sizeof(Selection));
          return true;
        },
        change.additions.data(), change.additions.size());
    return ChangeDone{*rewrite.newFile(), rewrite.backupName()};
  } catch (const RecordFileRewriteError& e) {
    throw CollectionFileError(path + ": " + e.what());
  }
}
