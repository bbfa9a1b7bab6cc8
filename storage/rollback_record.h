// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The rollback record: a small file beside a record file, NAME.rollback, that holds the file's
// size before an import. While it exists, the bytes after that size are an import in progress
// (its writer holds the write lock) or one that was interrupted (a kill, a crash, a power cut):
// no reader counts or reads them, and the next writer cuts them off before it appends.
//
// The order of writes and syncs that keeps the file whole across a power cut:
//   1. the importer takes the write lock and, if a record is left from an interrupted import,
//      recovers (see 5);
//   2. it writes the record (the size before the import), fsyncs it and fsyncs the folder:
//      no byte is appended before the record is on the disk;
//   3. it appends the records and fdatasyncs the file: all of them are on the disk;
//   4. it removes the record and fsyncs the folder. This is the commit: before it, a crash
//      leaves the record and so the file as it was; after it, the whole import.
//   5. An import given up (an error, a signal) and the next writer after a crash cut the file
//      back to the recorded size, fdatasync it, and only then remove the record and fsync the
//      folder, so that a crash part way leaves the record in place and the cut is made again.
// A record that a crash left incomplete (step 2 not finished) says nothing: no byte of its
// import was appended. Nor does one written for another file (the record names the file's device
// and inode), such as the file that a copy has since been moved over. Readers ignore such a
// record; the next writer removes it.
//
// Each call retries when a signal interrupts it, reports failure by its result with errno as the
// failing call left it, and throws nothing.
#pragma once

#include <sys/types.h>

#include <string>

namespace rollback_record {

// The rollback record of the record file `name`: beside the file a symbolic link leads to when
// `name` is one, so that every name of the file finds the same record.
std::string pathFor(const char* name);

// What a reader of the record file open at `fd` may take as records.
struct ReadableSize {
  off_t readable = 0;         // the file's size, or the recorded size while a record is there
  off_t fileSize = 0;         // the file's size as measured
  bool writerActive = false;  // another open file holds the write lock (an import under way)
};
// Measures the file open at `fd` (any access mode) against the record at `record`. The
// measurement is made under a shared lock when no writer holds the write lock, so that none
// starts or ends meanwhile; else the record is looked at before and after the file is measured.
// False when the file cannot be measured or the record exists but cannot be read.
bool readableSize(int fd, const char* record, ReadableSize& size);

// With the write lock held on `fd`, and so no import alive: cuts the file back to the size a
// record left by an interrupted import holds (never lengthening it), fdatasyncs it and removes
// the record, fsyncing its folder. True, touching nothing, when there is no record.
bool recover(int fd, const char* record);

// Writes the record holding `size` for the record file open at `fd`, fsyncs it and fsyncs its
// folder (step 2 above).
bool create(int fd, const char* record, off_t size);

// Removes the record and fsyncs `folder`, the folder that holds it; true when there was no
// record. Only async-signal-safe calls, so that a signal handler may use it.
bool remove(const char* record, const char* folder);

}  // namespace rollback_record
