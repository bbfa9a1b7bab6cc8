// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/file_failure.h"

#include <cerrno>
#include <cstring>

#include "posix/open_error.h"

// Builds failures with changeMade left false, so a caller whose change was made must set it.
// failedCall adds the system's words, refusal keeps the reason as given, and openForWritingFailure
// picks between them by the error.
FileFailure failedCall(const std::string& name, FileStep step, const std::string& doing,
                       int error) {
  return {step, error, name, doing + ": " + std::strerror(error)};
}

FileFailure refusal(const std::string& name, FileStep step, const std::string& reason, int error) {
  return {step, error, name, reason};
}

FileFailure openForWritingFailure(const char* name, int error) {
  if (error == EINVAL || error == ENXIO) {
    return refusal(name, FileStep::open, openErrorText(name, error), error);
  }
  return failedCall(name, FileStep::open, "cannot open it for writing", error);
}
