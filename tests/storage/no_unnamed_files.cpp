// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Preloaded into a test (LD_PRELOAD): open(2) with O_TMPFILE fails with EOPNOTSUPP, as on a file
// system without unnamed files (vfat, NFS), so that the writers take their other way, a fresh
// name beside the file. Every other open goes on to the C library's.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using OpenCall = int (*)(const char*, int, ...);

int openUnlessUnnamed(const char* path, int flags, va_list more) {
  // The mode is there only with O_CREAT or O_TMPFILE.
  const int mode =
      (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(more, int) : 0;
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const auto next = reinterpret_cast<OpenCall>(::dlsym(RTLD_NEXT, "open"));
  return next(path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const int fd = openUnlessUnnamed(path, flags, more);
  va_end(more);
  return fd;
}

// The same call under its other name (on 64-bit Linux, open itself).
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));
