// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/terminal/cli_error.h"

#include <cstring>

#include "storage/rules/utf8_text.h"

// Builds the CliError for an errno value or a failed file operation and returns it for the caller
// to throw; requireUtf8 instead throws its own.
CliError systemError(const std::string& name, int error) {
  return CliError(name + ": " + std::strerror(error));
}

CliError fileError(const FileFailure& failure) {
  return CliError(failure.text(), failure.changeMade);
}

void requireUtf8(const std::string& what, std::string_view text) {
  if (!isUtf8(text)) throw CliError(what + ": not UTF-8");
}
