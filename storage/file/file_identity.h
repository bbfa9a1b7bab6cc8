// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Which file a name or a descriptor leads to, and whether it is still the file as it was seen:
// the one comparison every writer, the backup's restore and the import make of two files.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <optional>

// The same file: one device, one inode, whatever names lead to it.
bool sameFile(const struct stat& a, const struct stat& b);

// The same file at both names, links followed (the same name, a hard link, /dev/stdin
// redirected from it); false when either cannot be stat'ed.
bool sameFile(const char* a, const char* b);

// Whether the name `name` leads now (links followed) to the file of status `opened`, the check
// that a file opened by its name is still the one there. False for another file, with errno 0,
// or for none, with stat's errno (ENOENT where nothing is at the name).
bool nameLeadsTo(const char* name, const struct stat& opened);

// What a front end saw of the file at a name, to know later whether it is still that file as it
// was: another file put there, or a record appended, makes it another.
struct RecordFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const RecordFileIdentity& other) const;
};

RecordFileIdentity identityOf(const struct stat& status);

// The identity of the file `name` leads to (links followed); empty when there is none to stat.
std::optional<RecordFileIdentity> identityOfFile(const char* name);
