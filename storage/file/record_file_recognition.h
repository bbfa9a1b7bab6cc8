// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Whether an open file is a record file (a collection), judged before any writer changes a byte
// of it and before a reader shows one: a mistyped name (notes.txt, a CSV, a picture, a disk
// image) must be refused, never taken for records with a torn tail to cut; a collection with a
// few damaged records must be read and written like any other.
//
// The rule, by the evidence of the whole file and at the same cost on ten records and on ten
// million:
//   - an empty file is a collection;
//   - the records looked at: every whole record of a file of at most kLookedRecords; of a larger
//     one, kRuns runs of kRunRecords records spread evenly from its first record to its last
//     (the places follow from the file's size alone, so any size gives one sample);
//   - the file is a collection when more than half the records looked at that hold any text
//     are as this program's writers make them (isWrittenRecord in storage/rules/record_shape.h:
//     each text, then zero bytes to its block's end). A record with no text at all (the zeros a
//     crash leaves) counts neither way. A flipped byte or a block another tool wrote makes a record
//     damaged, not the file foreign, as long as such records are not the most of those looked
//     at; text in any encoding, a CSV, another program's binary and a file of zero bytes have
//     next to none;
//   - the tail, the bytes after the last whole record, must be what a record of ours, cut short,
//     could be (tailFault in storage/rules/record_shape.h): it is cut before the next record is
//     stored.
// A collection stays one as it is written to: every record a writer adds is evidence for it,
// every change copies the others as they are, and a change that would leave a file this rule
// refuses is refused itself (RecordFileRewrite::replaceKeepingCollection). Only in a large file
// about half of whose records are damaged can the sample tip the verdict. A refused file is named
// for what it is: a text file (in UTF-16 or UTF-32 too), a CSV, a file of zero bytes, a file most
// of whose records lack their zero bytes, or another program's file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/file/file_failure.h"

inline constexpr std::size_t kRunRecords = 8;
inline constexpr std::size_t kRuns = 8;
inline constexpr std::size_t kLookedRecords = kRuns * kRunRecords;

struct RecordFileVerdict {
  enum class Kind {
    recordFile,
    notRecordFile,  // `reason` says what the file is instead
    unreadable,     // the file could not be measured or read: `error` is the errno
  };
  Kind kind = Kind::recordFile;
  std::string reason;
  int error = 0;
};

// Judges the regular file open at `fd` (open for reading) by the rule above, with fstat and
// pread only: the file offset does not move, so a writer or reader may go on with `fd` as it was.
RecordFileVerdict judgeRecordFile(int fd);

// Nothing when the file open at `fd` is a record file (an empty file is one); else what it is,
// in words that fit after "this is not a video collection: ", such as "a text file" or "a file
// of nothing but zero bytes, which holds no video". A file that cannot be read is not one that
// can be called a record file: its reason says it could not be read, and why.
std::optional<std::string> notRecordFileReason(int fd);

// The same rule on a whole file's bytes in memory.
std::optional<std::string> notRecordFileReason(std::string_view file);

// "this is not a video collection: REASON; nothing in it was changed": what follows a refused
// file's name.
std::string notRecordFileText(const std::string& reason);

// Whether a writer or a reader may use the file `name` open at `fd`: success for a record
// file, else a failure at FileStep::recognition, its reason notRecordFileText of what the file
// is, or "cannot read it to tell whether it is a record file: " and the system's words.
FileResult<void> recognise(int fd, const std::string& name);
