// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Going back to the backup that a rewrite of a record file keeps (NAME~, see
// storage/file/record_file_rewrite.h), without moving any video out of the collection. The note the
// change left on NAME~ (storage/file/change_note.h) says which file took its place and how many
// records that file had: when NAME is still that file with nothing stored since, NAME~ takes the
// place of NAME and NAME becomes the new NAME~, in one atomic exchange of the two names; when
// videos were appended to it since, a new file of NAME~'s videos followed by those is put in
// place (steps 5 to 8), so that they stay in the collection; in every other case (no note, NAME
// replaced or changed otherwise since, NAME~ not the backup of that change) nothing is done.
// Either way the file that leaves the name is kept as NAME~ with the note that brings it back, so
// that going back can itself be undone.
//
// Steps 1 and 2 of the commit order (storage/file/record_file_rewrite.h), then the exchange in
// place of 5 to 8, or 5 to 8 themselves; I3 and I4 hold as for a rewrite: a writer that opened NAME
// before and waited writes to the file now at the name, and behind a symbolic link the file it
// leads to and the backup beside it are the ones exchanged.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "storage/file/file_failure.h"
#include "storage/file/file_identity.h"
#include "storage/file/record_file_io.h"

// The backup of `name` is NAME~ beside the file `name` leads to.
std::string backupNameOf(const char* name);

struct RestoredBackup {
  RecordFileIdentity file;        // the file now at the name
  std::uint64_t records = 0;      // its whole records
  std::uint64_t storedSince = 0;  // of them, the ones stored after the change, kept
};

// Brings the backup back as above, waiting at most `wait` for another writer's lock. Refused,
// with both names left as they were: no backup; a backup that is not a regular file of its own
// (a symbolic link, a folder, a FIFO...), not a record file, or not owned by the file's owner;
// no note of the change on it, or NAME no longer the file the note names with the records it
// had (the reason then says how many records NAME has more or fewer, and what to do); NAME not a
// regular file the user may write; the lock not had in time. On a
// failure NAME and NAME~ are as they were, unless changeMade says otherwise (only the folder's
// sync failed) or its reason says so (an exchange that could not be taken back). A stop asked of
// `stop` before the change (errno EINTR's words) changes nothing.
FileResult<RestoredBackup> restoreBackup(const char* name,
                                         std::chrono::milliseconds wait = record_file_io::kLockWait,
                                         StopToken stop = {});
