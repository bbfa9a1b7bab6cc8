// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The companion's commands over the whole collection: `find`, `stats`, and the order of `list`
// (--sort, --reverse). Their arguments here; their rules in rules/.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace CLI {
class App;
}
class Output;
class RecordReader;

class CollectionCommands {
 public:
  // Makes a command as the others are made (with its --version).
  using MakeCommand = std::function<CLI::App*(const char* name, const char* description)>;

  // Adds --sort and --reverse to `list`, and the commands find and stats, whose FILE goes to
  // `file`.
  CollectionCommands(CLI::App& list, const MakeCommand& make, std::string& file);

  // The exit status when the command given is one of these (or a list in an order), after
  // writing its output; empty for another command. `find` gives 1 when it finds nothing, as
  // grep does. Throws CliError.
  std::optional<int> run(RecordReader& records, Output& out) const;
  // find's TEXT, when find is the command given; else nothing.
  std::optional<std::string> findText() const;

 private:
  CLI::App& list_;
  CLI::App* find_;
  CLI::App* stats_;
  std::string sort_, text_, format_ = "text";
  std::optional<std::string> owner_, years_, lengths_;
  bool reverse_ = false;
};
