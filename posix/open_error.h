// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

// Why a file could not be opened, in the words every message of the program uses.
#pragma once

#include <sys/types.h>

#include <string>

// For something that opened but is no regular file: the system's words for a folder ("Is a
// directory"), "not a regular file" for anything else (a FIFO, a socket, a device).
std::string notRegularFileText(mode_t mode);

// For an open of `name` that failed with `error`: where posix_io::openRegular refused what
// it found (EINVAL, or ENXIO for a FIFO opened for writing with no reader), notRegularFileText of
// what is there; else the system's words for `error` ("No such file or directory").
std::string openErrorText(const char* name, int error);
