// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// What the units that set up the commands' arguments share (CLI11): how a command is made, and
// the exit status of an error.
#pragma once

#include <functional>
#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

// Exit status 2: an error, said on standard error with the file and the reason; nothing changed.
inline constexpr int kErrorStatus = 2;

// Makes the command `name` as main() makes every command (with its --version).
using MakeCommand = std::function<CLI::App*(const char* name, const char* description)>;

// Adds the operand FILE, "The record file", required, to `command`, into `file`.
void addRecordFile(CLI::App& command, std::string& file);
