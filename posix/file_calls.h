// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// POSIX file calls as every writer here needs them, for any file (a record file, an export, a
// sheet): opening only a regular file, the syncs, the cut, whole reads and writes, the copies
// and the fresh names. A call that a signal may interrupt is retried (retryInterrupted); only a
// stop asked of a StopToken ends a copy early. Failure is reported by the result, with errno as
// the failing call left it; none throws.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "posix/stop_token.h"

namespace posix_io {

// Opens `name` (symbolic links followed) with `flags`, which must hold the access mode and may
// add O_APPEND and O_CREAT (then `mode` less the umask is the new file's permission). The
// descriptor is close-on-exec and blocking. Never waits for another process: the open itself is
// non-blocking, so a FIFO with no one at its other end, or a device, cannot hold it up. Anything
// that is not a regular file once opened (a FIFO, a socket, a device, a folder) is refused:
// -1, with errno EINVAL (or the open's own errno when the open failed: ENXIO for a FIFO opened
// for writing with no reader, say). With O_CREAT, a symbolic link that leads nowhere, made by
// another user (not the folder's owner) in a folder that others may write, is not followed: -1
// with errno EACCES, as no file is to be created where that user chose. On success returns the
// descriptor, which the caller closes.
int openRegular(const char* name, int flags, mode_t mode = 0666);

// The path of the file `name` leads to: `name` itself unless it is a symbolic link, else the
// end of its links. Empty when a link cannot be resolved.
std::string pathOfFile(const char* name);

// The folder part of `path`: "." for a bare name, "/" for a name in the root.
std::string folderOfPath(const std::string& path);
// The name part of `path`: all of it for a bare name.
std::string nameOfPath(const std::string& path);

// The folder whose entry names the file `name` leads to: `name`'s own folder ("." for a bare
// name), or, when `name` is a symbolic link, the folder of the file at the end of its links.
// Empty when a link cannot be resolved.
std::string folderToSync(const char* name);

// Syncs the folder `folder` to the disk, so that the names just made in it last a crash. False
// when it cannot be opened or synced.
bool syncFolder(const char* folder);

// Syncs folderToSync(name) to the disk, so that a file just created there keeps its name after
// a crash. False when the folder cannot be found, opened or synced.
bool syncFolderOf(const char* name);

// pread(2) again and again until `size` bytes from `at` are read; false with errno ENODATA when
// the file ends first.
bool readAt(int fd, void* bytes, std::size_t size, off_t at);

// Copies `length` bytes of the file open at `in` from `from` to `out` at its file offset, in
// pieces: by copy_file_range(2) where the file system can (in the kernel, or sharing the
// blocks), else by read and write. False at the first failure (ENODATA when `in` ends first,
// EINTR once a stop is asked of `stop`, which is looked at between two pieces).
bool copyBytes(int in, off_t from, int out, std::uint64_t length, StopToken stop = {});

// A new file with no name in `folder`, open read-write (O_TMPFILE): nothing another user put in
// the folder can be followed or truncated, and a kill leaves nothing behind. Permission bits
// 0600 until the caller sets them. -1 with errno as open(2) left it, EOPNOTSUPP among others
// where the file system has no such files.
int openUnnamedFile(const char* folder);

// A new file beside the file at `path` (its links already followed), open read-write, for a file
// that is to take its place or to stage what goes into it: openUnnamedFile in its folder, or,
// where the file system has no unnamed files, a fresh name `path` then ".tmp-" and six letters
// made by mkostemp (O_EXCL, mode 0600), given in `scratch`; `scratch` is left empty for a file
// with no name. -1 with errno set on a failure, `scratch` then empty.
int openNewFileBeside(const std::string& path, std::string& scratch);

// Gives the file open at `fd` a name that did not exist: `base` then ".tmp-" and six letters or
// digits, tried until one is free (link(2) never follows or replaces what is there). For a file
// of openUnnamedFile, or to give an open file a second name. The name, or empty with errno set.
std::string linkAtFreshName(int fd, const std::string& base);

// Whether `name` is one openNewFileBeside or linkAtFreshName makes of `base`: `base`, ".tmp-"
// and six ASCII letters or digits.
bool isFreshNameOf(const std::string& name, const std::string& base);

// fdatasync: the file's data, and the size that reaches it, are on the disk.
bool syncData(int fd);

// ftruncate to `length` bytes: drops everything after it.
bool cutTo(int fd, off_t length);

// One write(2) of `size` bytes at `bytes`; true when all of them were written. One call, so that
// a writer killed part way leaves at most one torn tail.
bool writeOnce(int fd, const void* bytes, std::size_t size);

// write(2) again and again until all `size` bytes are written, so that the error that stops it
// (a full disk, a size limit) is the one reported; false at the first failure.
bool writeAll(int fd, const void* bytes, std::size_t size);

}  // namespace posix_io
