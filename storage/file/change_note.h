// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The note a change leaves on the file it kept as NAME~: which file took its place, and how many
// records that file had then, with a digest of the last of them. Only the backup's restore reads
// it, to know whether videos were stored at the name since the change; a note that is missing
// or does not fit the file at the name makes the restore refuse, nothing more. No writer and no
// reader of the record file looks at it (I2 of storage/file/record_file_rewrite.h).
//
// It is kept as an extended attribute of the backup (kChangeNoteAttribute), so that it goes
// with that file and no other: a copy of the file made elsewhere describes a file that is not
// at the name, and the restore refuses it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>

inline constexpr const char* kChangeNoteAttribute = "user.video-records.replaced-by";

struct ChangeNote {
  dev_t device = 0;  // the file that took the backup's place
  ino_t inode = 0;
  std::uint64_t records = 0;     // how many whole records it had then
  std::uint64_t lastDigest = 0;  // recordDigest of the last of them; 0 for none
};

// A 64-bit digest (FNV-1a) of `size` bytes.
std::uint64_t recordDigest(const void* bytes, std::size_t size);

// What a note keeps of the first `records` records, of `recordSize` bytes, of the file open at
// `fd`: recordDigest of the last of them, read at its place; 0 for no record. Empty, with errno
// set, when that record cannot be read whole.
std::optional<std::uint64_t> lastRecordDigest(int fd, std::uint64_t records,
                                              std::size_t recordSize);

// The note that tells of the file open at `fd`, of status `status`, as it is now: its device,
// inode, whole records and lastRecordDigest. Empty, with errno set, when its last record cannot
// be read.
std::optional<ChangeNote> noteOf(int fd, const struct stat& status, std::size_t recordSize);

// The note of the file open at `fd` (empty when there is none or it cannot be read as one).
std::optional<ChangeNote> readChangeNote(int fd);

// Puts `note` on the file open at `fd`, in place of any before; where it cannot be put (a file
// system without extended attributes), takes the old one away, so that no note is left that
// tells of another change. False when neither could be done.
bool writeChangeNote(int fd, const ChangeNote& note);
