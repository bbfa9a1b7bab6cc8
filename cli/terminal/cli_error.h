// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The one failure type of the companion: a message for standard error, already naming the file
// and the reason. main() prints it and ends with exit status 2, or 3 when the change asked for
// is made all the same and only a step after it failed (changeMade). A failure of a file's
// operation below (storage/file/file_failure.h) becomes one here, and nowhere else.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "storage/file/file_failure.h"

class CliError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  CliError(const std::string& message, bool changeMade)
      : std::runtime_error(message), changeMade_(changeMade) {}
  // The change is made and stays: a script must not make it again.
  bool changeMade() const { return changeMade_; }

 private:
  bool changeMade_ = false;
};

// Exit status 3: the change is made, but a step after it failed (its backup's name, its folder's
// sync), as the message says; 2 is "nothing was changed".
inline constexpr int kChangeMadeStatus = 3;

// A change made all the same, with the report of what it changed, to show before the message.
class ChangeNotFinished : public CliError {
 public:
  ChangeNotFinished(const std::string& message, std::string report)
      : CliError(message, true), report_(std::move(report)) {}
  const std::string& report() const { return report_; }

 private:
  std::string report_;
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
