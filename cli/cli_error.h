// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The one failure type of the companion: a message for standard error, already naming the file
// and the reason. main() prints it and ends with exit status 2.
#pragma once

#include <stdexcept>
#include <string>

class CliError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "NAME: the reason errno gives".
CliError systemError(const std::string& name, int error);
