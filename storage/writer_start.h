// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// How every writer of a record file begins (the windows' store, an import, a rewrite), so that
// none of them can skip a step or take them in another order:
//   1. the write lock, on the file now at the name (record_file_io::lockFileAtName: a rewrite
//      may have put a new file there while this one waited);
//   2. under it, the file is recognised as a record file (storage/record_file_recognition.h):
//      nothing is changed in a file that is not one, whatever its name;
//   3. for an appender, the torn tail a crash left is cut off, so that the append starts on a
//      record boundary (record_file_io::dropTornTail). Recognition has made sure that the tail
//      can only be a record of ours cut short.
// Nothing beside the file takes part: no other file can make a writer cut or hide a record.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>

#include "storage/file_failure.h"
#include "storage/record_file_io.h"

// Steps 1 and 2 on `fd`, open for reading and writing on `name`; `reopenFlags` as lockFileAtName
// takes them. Success with `lock` held; else `lock` empty and the failure says why: step lock with
// error EWOULDBLOCK ("NAME: another writer keeps its lock") for a lock not had within `wait`.
FileResult<void> beginWriting(int fd, const char* name, int reopenFlags,
                              std::optional<record_file_io::WriteLock>& lock,
                              std::chrono::milliseconds wait = record_file_io::kLockWait);

// Steps 1 to 3 for an appender of records of `recordSize` bytes on `fd`, open for reading and
// appending on `name`. Gives where the append starts: the size to cut back to should it fail.
FileResult<off_t> beginAppending(int fd, const char* name, std::size_t recordSize,
                                 std::optional<record_file_io::WriteLock>& lock);
