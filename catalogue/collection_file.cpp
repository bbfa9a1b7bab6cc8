// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/collection_file.h"

#include <algorithm>
#include <cerrno>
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

// Thrown out of a rewrite's pass to give the change up.
struct ChangedMeanwhile {};

}  // namespace

FileResult<LoadedCollection> loadCollection(const std::string& path) {
  LoadedCollection loaded;
  try {
    const std::optional<RecordFileIdentity> identity = identityOfFile(path.c_str());
    FileResult<RecordReader> reader = RecordReader::open(path);
    if (!reader) return reader.failure();
    if (identity) loaded.identity = *identity;
    if (reader->recordCount() > kMostRecords) {
      return refusal(path, FileStep::read, "holds more records than the catalogue can show");
    }
    loaded.records.reserve(reader->recordCount());
    for (;;) {
      const FileResult<const Selection*> record = reader->next();
      if (!record) return record.failure();
      if (*record == nullptr) break;
      loaded.records.push_back(**record);
    }
  } catch (const std::bad_alloc&) {
    return refusal(path, FileStep::read, "too large to hold in memory", ENOMEM);
  }
  return loaded;
}

FileResult<ChangeDone> applyChange(const std::string& path, const CollectionChange& change) {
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
  const FileFailure changedMeanwhile{FileStep::changed, 0, path, kChangedMeanwhile};
  FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path.c_str(), sizeof(Selection));
  if (!rewrite) return rewrite.failure();
  if (!touched.empty() && touched.back().index >= rewrite->recordCount()) return changedMeanwhile;
  auto next = touched.begin();
  try {
    const FileResult<void> replaced = rewrite->replace(
        [&](std::uint64_t index, void* bytes) {
          if (next == touched.end() || next->index != index) return true;
          const Touched& at = *next++;
          if (!sameBytes(*at.shown, bytes)) throw ChangedMeanwhile{};
          if (at.edited == nullptr) return false;
          std::memcpy(bytes, at.edited, sizeof(Selection));
          return true;
        },
        change.additions.data(), change.additions.size());
    if (!replaced) return replaced.failure();
  } catch (const ChangedMeanwhile&) {
    return changedMeanwhile;
  }
  return ChangeDone{{*rewrite->newFile(), rewrite->oldFile()}, rewrite->backupName()};
}

std::string failureText(const FileFailure& failure) {
  if (failure.step == FileStep::changed) return failure.name + " " + failure.reason;
  return failure.text();
}
