// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// How an import tells a file's kind from its first bytes.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>

// Up to `most` of the first bytes of `name`, when it is a regular file; nothing for any other
// (a pipe's first bytes, once read, would be lost to the CSV reader).
inline std::optional<std::string> startOfRegularFile(const std::string& name, std::size_t most) {
  struct stat status;
  if (::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::ifstream file(name, std::ios::binary);
  std::string start(most, '\0');
  file.read(start.data(), static_cast<std::streamsize>(most));
  start.resize(static_cast<std::size_t>(file.gcount()));
  return start;
}
