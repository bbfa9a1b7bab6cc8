// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Going back to the backup that a rewrite of a record file keeps (NAME~, see
// storage/record_file_rewrite.h): NAME~ takes the place of NAME and what was NAME becomes the new
// NAME~, in one atomic exchange of the two names, so that going back can itself be undone, byte
// for byte. Nothing is copied: both files keep their bytes, permissions and owners.
//
// Steps 1 and 2 of the commit order (storage/record_file_rewrite.h), then the exchange in place
// of 5 to 7; I3 and I4 hold as for a rewrite: a writer that opened NAME before and waited writes
// to the file now at the name, and behind a symbolic link the file it leads to and the backup
// beside it are the ones exchanged.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "storage/file_failure.h"
#include "storage/file_identity.h"
#include "storage/record_file_io.h"

// The backup of `name` is NAME~ beside the file `name` leads to.
std::string backupNameOf(const char* name);

// Exchanges NAME and NAME~ as above, waiting at most `wait` for another writer's lock, and syncs
// their folder. Refused, with both names left as they were: no backup; a backup that is not a
// regular file of its own (a symbolic link, a folder, a FIFO...) or not a record file; NAME not a
// regular file the user may write; the lock not had in time; and, when `expected` is given, a
// file at the name that is no longer the one expected (someone changed it meanwhile). Returns the
// identity of the file now at the name, the former backup. On a failure NAME and NAME~ are as
// they were, unless its reason says otherwise (an exchange that could not be taken back). A stop
// asked of `stop` ends the wait for the lock (errno EINTR's words).
FileResult<RecordFileIdentity> restoreBackup(
    const char* name, const std::optional<RecordFileIdentity>& expected = std::nullopt,
    std::chrono::milliseconds wait = record_file_io::kLockWait, StopToken stop = {});
