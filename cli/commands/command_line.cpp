// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/command_line.h"

#include <CLI/CLI.hpp>

void addRecordFile(CLI::App& command, std::string& file) {
  command.add_option("FILE", file, "The record file")->required();
}
