// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The catalogue's file: the whole collection read into memory (one Selection a record, so the
// memory is the file's size), and every change to it put in the file's place whole, with the
// file as it was kept as NAME~ (storage/file/record_file_rewrite.h). A change names the records it
// touches as the catalogue shows them; under the file's lock each must still be there with those
// bytes, or nothing is changed, so that a change made meanwhile by another program is never
// undone or applied to the wrong video.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/file/backup_restore.h"
#include "storage/file/file_failure.h"
#include "storage/record/selection.h"

struct LoadedCollection {
  std::vector<Selection> records;
  RecordFileIdentity identity;  // as the file was before it was read
};

// The largest collection the catalogue holds: a table numbers its rows in an int.
inline constexpr std::uint64_t kMostRecords = 0x7FFFFFFF;

// Reads every whole record of `path`. Fails when it is missing, unreadable, not a regular file,
// not a record file (storage/file/record_file_recognition.h), or too large. A change is refused
// likewise, by the writers' start.
FileResult<LoadedCollection> loadCollection(const std::string& path);

// A record as the user saw it when deciding on the change: its index in the file and its bytes
// then. A confirmation or a dialog may stay open while the file changes and is read again.
struct ShownRecord {
  std::uint32_t index;
  Selection record;
};

struct CollectionChange {
  std::vector<std::pair<ShownRecord, Selection>> edits;  // the record shown, the new one
  std::vector<ShownRecord> removals;
  std::vector<Selection> additions;  // appended after the others
};

struct ChangeDone {
  RecordFileIdentity file;   // the new file, as it was put in place
  std::string backup;        // where the file as it was is kept
  bool wasExpected = false;  // the file changed was the one expected, as its lock was taken
};

// Makes `change`. On a failure the file is as it was; its step is FileStep::changed when a record
// the change touches is no longer in the file as shown (another program changed it), and
// FileStep::recognition, saying to repair the file first, when the records left would be mostly
// damaged ones, which no reader could tell from another program's file and so open again.
// Whether the file changed was `expected` is told, not required.
FileResult<ChangeDone> applyChange(const std::string& path, const CollectionChange& change,
                                   const std::optional<RecordFileIdentity>& expected = {});

// Puts a file of exactly `records` in place of `path`, as applyChange does, when the file at the
// name is still `expected` once its lock is held; else nothing is changed and the failure's step
// is FileStep::changed. Undo and redo go back and forth by it.
FileResult<ChangeDone> replaceRecords(const std::string& path,
                                      const std::vector<Selection>& records,
                                      const RecordFileIdentity& expected);

// `before` with `change` made, as applyChange makes it in the file (the records it touches must be
// in `before` as shown); and `after` (the records once `change` was made) taken back to them.
// Either is nothing when the records do not fit the change.
std::optional<std::vector<Selection>> withChange(const std::vector<Selection>& before,
                                                 const CollectionChange& change);
std::optional<std::vector<Selection>> withoutChange(const std::vector<Selection>& after,
                                                    const CollectionChange& change);

// The catalogue's words for a failure of its file, naming it: "PATH: reason", or "PATH was
// changed by another program since it was read; nothing was changed".
std::string failureText(const FileFailure& failure);
