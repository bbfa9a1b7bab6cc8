// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Reads a JSON array of objects (as `export --format json` writes one) row by row, as a CSV's
// rows are read (cli/sheets/csv_reader.h): the first object's keys are the header, and each object
// is a row of its values in that order, numbered from 1. A text is taken as it stands (blanks and
// all), a number as written, true and false as TRUE and FALSE, null and a key left out as an
// empty cell. Parsed as it is read (nlohmann's SAX interface), so that memory holds one object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "posix/stop_token.h"

struct SheetRow;

// `name` is a regular file whose first character (after blanks and a UTF-8 byte order mark) is
// '[' and whose next one is '{' or ']'.
bool isJsonArray(const std::string& name);

class JsonRows {
 public:
  explicit JsonRows(std::string name) : name_(std::move(name)) {}

  // Calls `each` for the header, then for every object, and `progress` with the objects read so
  // far, every few thousand. Throws CliError "NAME: object N: reason" for what is no such array
  // (a value that is a list or an object, a key given twice, JSON that does not parse).
  void read(const std::function<void(const SheetRow&)>& each,
            const std::function<void(std::uint64_t)>& progress);

 private:
  std::string name_;
};
