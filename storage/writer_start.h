// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// How every writer of a record file begins (the windows' store, an import, a rewrite), so that
// none of them can skip a step or take them in another order:
//   1. the write lock, on the file now at the name (record_file_io::lockFileAtName: a rewrite
//      may have put a new file there while this one waited);
//   2. under it, the records of an import that was interrupted are cut off
//      (rollback_record::recover): with the lock ours, no import is alive;
//   3. for an appender, the torn tail a crash left is cut off, so that the append starts on a
//      record boundary (record_file_io::dropTornTail).
// Each step reports failure by its result, with errno as the failing call left it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "storage/record_file_io.h"

enum class WriterStep { lock, interruptedImport, tornTail };

// Steps 1 and 2 on `fd`, open on `name`; `reopenFlags` as lockFileAtName takes them. True with
// `lock` held; false with `failed` naming the step (errno EWOULDBLOCK for a lock not had within
// `wait`) and `lock` empty.
bool beginWriting(int fd, const char* name, int reopenFlags,
                  std::optional<record_file_io::WriteLock>& lock, WriterStep& failed,
                  std::chrono::milliseconds wait = record_file_io::kLockWait);

// Steps 1 to 3 for an appender of records of `recordSize` bytes on `fd`, open write-only for
// appending on `name`. `end` receives where the append starts: the size to cut back to should it
// fail.
bool beginAppending(int fd, const char* name, std::size_t recordSize,
                    std::optional<record_file_io::WriteLock>& lock, off_t& end, WriterStep& failed);

// The words for a failed step with its `error`, as the companion's messages say them ("another
// writer keeps its lock", "cannot cut off its torn tail: No space left on device").
std::string writerStepFailureText(WriterStep failed, int error);
