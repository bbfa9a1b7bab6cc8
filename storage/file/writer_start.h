// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// How every writer of a record file begins (the windows' store, an import, a rewrite, the
// backup's restore): steps 1 to 3 of the commit order (storage/file/record_file_rewrite.h), taken
// here only, so that none of them can skip a step or take them in another order.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>

#include "storage/file/file_failure.h"
#include "storage/file/record_file_io.h"

// Steps 1 and 2 on `fd`, open for reading and writing on `name`; `reopenFlags` as lockFileAtName
// takes them. Success with `lock` held; else `lock` empty and the failure says why: step lock with
// error EWOULDBLOCK ("NAME: another writer keeps its lock") for a lock not had within `wait`,
// EINTR for a wait ended by a stop asked of `stop`.
FileResult<void> beginWriting(int fd, const char* name, int reopenFlags,
                              std::optional<record_file_io::WriteLock>& lock,
                              std::chrono::milliseconds wait = record_file_io::kLockWait,
                              StopToken stop = {});

// Steps 1 to 3 for an appender of records of `recordSize` bytes on `fd`, open for reading and
// appending on `name`. Gives where the append starts: the size to cut back to should it fail.
FileResult<off_t> beginAppending(int fd, const char* name, std::size_t recordSize,
                                 std::optional<record_file_io::WriteLock>& lock);
