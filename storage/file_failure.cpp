// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file_failure.h"

#include <cstring>

// Both builders fill a FileFailure in the order of its fields; this one words the error it is
// handed, not the current errno.
FileFailure failedCall(const std::string& name, FileStep step, const std::string& doing,
                       int error) {
  return {step, error, name, doing + ": " + std::strerror(error)};
}

FileFailure refusal(const std::string& name, FileStep step, const std::string& reason, int error) {
  return {step, error, name, reason};
}
