// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Whether an open file is a record file, judged before any writer changes a byte of it and
// before the companion shows one: a mistyped name (notes.txt, a CSV, a picture) must be refused,
// never taken for records with a torn tail to cut.
//
// What is judged, and nothing more, so that the check costs the same on a file of ten records
// and on one of ten million (two reads of at most kJudgedRecords records and a tail each):
//   - an empty file is a record file;
//   - the first kJudgedRecords whole records and the last kJudgedRecords whole records must each
//     have the format's zero terminators: bytes 38 and 39 of the title block and bytes 49 to 51
//     of the owner block (record offsets 38-39 and 89-91) zero. Anything else in a whole record
//     is any writer's to choose;
//   - the tail, the bytes after the last whole record, must be what a record this program
//     writes, cut short, could begin with: all zero bytes (a crash that lengthened the file
//     before its data reached the disk), or a title of 1 to 38 bytes followed by zero bytes up
//     to its block's end, then an owner of 1 to 49 bytes followed by zeros, each text UTF-8 (a
//     character may be cut at the tail's end), with no lower-case ASCII letter and no control
//     character, then hours at most 23, minutes and seconds at most 59 as far as they are there.
// A file that passes may still hold records no entry could make in its middle; `check` reports
// those. The records between the two ends are never read here.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "storage/file_failure.h"

inline constexpr std::size_t kJudgedRecords = 8;

struct RecordFileVerdict {
  enum class Kind {
    recordFile,
    notRecordFile,  // `reason` says what gave it away
    unreadable,     // the file could not be measured or read: `error` is the errno
  };
  Kind kind = Kind::recordFile;
  std::string reason;
  int error = 0;
};

// Judges the regular file open at `fd` (open for reading) by the rule above, with fstat and
// pread only: the file offset does not move, so a writer or reader may go on with `fd` as it was.
RecordFileVerdict judgeRecordFile(int fd);

// Nothing when the file open at `fd` is a record file (an empty file is one); else what gave it
// away in words that fit after "NAME: not a video records file (" and before ")", such as "record
// 1 has no zero bytes at the end of its title block". A file that cannot be read is not one that
// can be called a record file: its reason says it could not be read, and why.
std::optional<std::string> notRecordFileReason(int fd);

// The same rule on bytes already read: `head` is the file's first bytes (at least its first
// kJudgedRecords whole records, or all of it), `end` its last bytes (at least its last
// kJudgedRecords whole records and the tail, or all of it), `size` the whole file's size.
std::optional<std::string> notRecordFileReason(std::string_view head, std::string_view end,
                                               off_t size);

// "not a video records file (REASON)": what the companion says after a refused file's name.
std::string notRecordFileText(const std::string& reason);

// Whether a writer or the companion may use the file `name` open at `fd`: success for a record
// file, else a failure at FileStep::recognition, its reason notRecordFileText of what gave it
// away, or "cannot read it to tell whether it is a record file: " and the system's words.
FileResult<void> recognise(int fd, const std::string& name);
