// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The one failure type of the companion: a message for standard error, already naming the file
// and the reason. main() prints it and ends with exit status 2. A failure of a file's operation
// below (storage/file_failure.h) becomes one here, and nowhere else.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "storage/file_failure.h"

class CliError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "NAME: the reason errno gives".
CliError systemError(const std::string& name, int error);

// The companion's words for a failed operation on a file: "NAME: reason".
CliError fileError(const FileFailure& failure);

// The value of `result`, or its failure thrown as fileError.
template <typename T>
T checked(FileResult<T> result) {
  if (!result) throw fileError(result.failure());
  return std::move(*result);
}
inline void checked(const FileResult<void>& result) {
  if (!result) throw fileError(result.failure());
}

// Throws "WHAT: not UTF-8" unless `text` is: the gate for a text typed on the command line,
// which becomes a record's text or is matched against one.
void requireUtf8(const std::string& what, std::string_view text);
