// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The POSIX calls behind the steps of the commit order (storage/record_file_rewrite.h): opening
// only a regular file, the bounded write lock, the data and folder syncs, the cut back to a
// record boundary, the copies and the fresh names. A call that a signal may interrupt (an open,
// the lock, a read, a write, a sync, a cut, a copy) is retried (retryInterrupted); only a stop
// asked of a StopToken ends a wait or a copy early. Failure is reported by the result, with errno
// as the failing call left it; none throws.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "storage/stop_token.h"

namespace record_file_io {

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

// How an appender opens the file: for reading too, so that it can be recognised as a record
// file before a byte of it changes; created when missing, never truncated.
inline constexpr int kAppendFlags = O_RDWR | O_APPEND | O_CREAT;

// openRegular with kAppendFlags: the file is created when missing (0666 less the umask). `created`
// tells whether it was missing, so that its folder wants syncFolderOf.
int openForAppending(const char* name, bool& created);

// How long a writer waits for another's write lock: well above the time our own writers hold it
// (one write and one sync of a record; for a rewrite, its new file written and synced, a tenth of
// a second for a file of a million records on a local disk). A rewrite of a far larger file, or
// on a slow disk, may hold it for longer: a writer waiting then reports the lock as kept.
inline constexpr std::chrono::milliseconds kLockWait{3000};

// An exclusive flock on `fd`, held from construction until destruction, taken only if no other
// open file holds it within `wait`; a stop asked of `stop` ends the wait at once (errno EINTR),
// so that a program stopped by a signal does not sit it out. Held by every writer of the record
// file from the size check to the last cut, so that none takes another's write in progress for a
// torn tail. Advisory: it keeps no reader or other program out.
class WriteLock {
 public:
  explicit WriteLock(int fd, std::chrono::milliseconds wait = kLockWait, StopToken stop = {});
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  // The lock goes with its owner (a rewrite handed back to its caller); `other` then holds none.
  WriteLock(WriteLock&& other) noexcept
      : fd_(other.fd_), held_(std::exchange(other.held_, false)) {}
  // False when the lock was not taken within the wait, the wait was stopped (errno EINTR) or
  // flock failed.
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// Step 1 of the commit order: takes `lock` on the file open in `fd` and makes sure, under it,
// that this is still the file at `name` (sameFile, symbolic links followed), for I3. When the
// name leads elsewhere (or nowhere), it is opened again with `flags` as openRegular takes them (a
// file created then has its folder synced), the new descriptor takes the place of `fd` (dup3, so
// that whoever owns `fd` carries on with it) and the lock is taken again, all within `wait`; a
// stop asked of `stop` ends the wait (errno EINTR). False when the lock is not had in time (errno
// EWOULDBLOCK) or a step fails (errno as it left it); `lock` is then empty, and `fd` open on the
// file it last named.
bool lockFileAtName(int fd, const char* name, int flags, std::optional<WriteLock>& lock,
                    std::chrono::milliseconds wait = kLockWait, StopToken stop = {});

// The path of the file `name` leads to: `name` itself unless it is a symbolic link, else the
// end of its links. Empty when a link cannot be resolved.
std::string pathOfFile(const char* name);

// The folder part of `path`: "." for a bare name, "/" for a name in the root.
std::string folderOfPath(const std::string& path);

// The folder whose entry names the file `name` leads to: `name`'s own folder ("." for a bare
// name), or, when `name` is a symbolic link, the folder of the file at the end of its links.
// Empty when a link cannot be resolved.
std::string folderToSync(const char* name);

// Syncs the folder `folder` to the disk.
bool syncFolder(const char* folder);

// Syncs folderToSync(name) to the disk, so that a file just created there keeps its name after
// a crash. False when the folder cannot be found, opened or synced.
bool syncFolderOf(const char* name);

// Step 3 of the commit order, with the WriteLock held: measures the file and cuts off the bytes
// after its last whole record of `recordSize` bytes (a write torn by a crash, which is no
// record). `end` receives the size after the cut: where to cut back to should the
// append fail.
bool dropTornTail(int fd, std::size_t recordSize, off_t& end);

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

// Gives the file open at `fd` a name that did not exist: `base` then ".tmp-" and six letters or
// digits, tried until one is free (link(2) never follows or replaces what is there). For a file
// of openUnnamedFile, or to give an open file a second name. The name, or empty with errno set.
std::string linkAtFreshName(int fd, const std::string& base);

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

}  // namespace record_file_io
