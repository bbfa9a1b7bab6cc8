// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// How every writer of a record file begins (the windows' store, an import, a rewrite, the
// backup's restore): steps 1 to 3 of the commit order (storage/record_file_rewrite.h), taken
// here only, so that none of them can skip a step or take them in another order.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "storage/record_file_io.h"

enum class WriterStep { lock, recognition, tornTail };

struct WriterFailure {
  WriterStep step = WriterStep::lock;
  int error = 0;       // errno as the failing call left it
  std::string reason;  // for recognition: the words of refusalText

  // The words for it, as the companion's messages say them ("another writer keeps its lock",
  // "not a video records file (...)", "cannot cut off its torn tail: No space left on device").
  std::string text() const;
};

// Steps 1 and 2 on `fd`, open for reading and writing on `name`; `reopenFlags` as lockFileAtName
// takes them. True with `lock` held; false with `failed` saying why (error EWOULDBLOCK for a lock
// not had within `wait`, EINTR for a wait ended by a stop asked of `stop`) and `lock` empty.
bool beginWriting(int fd, const char* name, int reopenFlags,
                  std::optional<record_file_io::WriteLock>& lock, WriterFailure& failed,
                  std::chrono::milliseconds wait = record_file_io::kLockWait, StopToken stop = {});

// Steps 1 to 3 for an appender of records of `recordSize` bytes on `fd`, open for reading and
// appending on `name`. `end` receives where the append starts: the size to cut back to should it
// fail.
bool beginAppending(int fd, const char* name, std::size_t recordSize,
                    std::optional<record_file_io::WriteLock>& lock, off_t& end,
                    WriterFailure& failed);
