// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

#include "posix/open_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

// Puts a failed open into words, looking at the path again only for EINVAL and ENXIO.
std::string notRegularFileText(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  return "not a regular file";
}

std::string openErrorText(const char* name, int error) {
  if (error == EINVAL || error == ENXIO) {
    struct stat status;
    // When stat fails too, mode 0 is no folder, which gives "not a regular file".
    return notRegularFileText(::stat(name, &status) == 0 ? status.st_mode : 0);
  }
  return std::strerror(error);
}
