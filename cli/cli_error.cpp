// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/cli_error.h"

#include <cstring>

// Builds the companion's errors: systemError and fileError return one for the caller to throw,
// while requireUtf8 throws by itself when the text fails.
CliError systemError(const std::string& name, int error) {
  return CliError(name + ": " + std::strerror(error));
}

CliError fileError(const FileFailure& failure) {
  return CliError(failure.text());
}
