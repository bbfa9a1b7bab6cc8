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

// The note of the file open at `fd` (empty when there is none or it cannot be read as one).
std::optional<ChangeNote> readChangeNote(int fd);

// Puts `note` on the file open at `fd`, in place of any before; where it cannot be put (a file
// system without extended attributes), takes the old one away, so that no note is left that
// tells of another change. False when neither could be done.
bool writeChangeNote(int fd, const ChangeNote& note);
