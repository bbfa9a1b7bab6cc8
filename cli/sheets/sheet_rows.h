// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A workbook's rows as a sheet holds them, gathered cell by cell while its XML is parsed and
// handed on as SheetRows between the pieces (out of expat's callbacks, where a row may throw).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/sheets/csv_reader.h"

// A cell at a column, empty cells between, a row's number. Every row is as wide as the first one
// (the header), so that an empty cell at a row's end is a cell. Whatever a sheet writes once
// with a count (a row, a cell) is held once and handed on that many times; a shared string is
// pointed at, never copied, and must outlive the collector.
class RowCollector {
 public:
  // Starts the row numbered `line`.
  void begin(std::size_t line);

  // A cell's text at `column` (from 0), `repeat` times; `shared` when the text outlives the
  // collector (a workbook's shared string), `isText` for a text cell, whose blanks are its own
  // (SheetRow::quoted), not a number's. A cell before the last one (a damaged sheet) is passed
  // over; a text longer than CsvReader::kFieldMax notes `fault`.
  void cell(std::size_t column, std::string_view text, std::size_t repeat = 1, bool shared = false,
            bool isText = false);

  // Ends the row, which stands for `repeat` rows alike (as a sheet may write them once); a row
  // without text is no row, as a blank line in a CSV.
  void finish(std::size_t repeat = 1);

  // Hands each row ended since the last call to `each`, in order; whatever `each` throws goes
  // through.
  void handOn(const std::function<void(const SheetRow&)>& each);

  // The first fault noted ("row N: a cell longer than ... bytes"); empty while there is none.
  std::string fault;

 private:
  // Where a cell's text is: nowhere (an empty cell), in `shared`, or in `owned` at a column.
  static constexpr std::uint8_t kEmpty = 0xFF, kShared = 0xFE;
  static_assert(SheetRow::kFieldsKept < kShared);

  struct Row {
    std::size_t line = 0, count = 0, repeat = 1;
    std::uint64_t quoted = 0;              // the text cells, as SheetRow::quoted
    std::vector<std::string> owned;        // texts of the row's own
    std::vector<std::string_view> shared;  // texts that outlive the row
    std::vector<std::uint8_t> from;        // for each cell kept, where its text is
  };
  std::vector<Row> rows_;  // rows_[0, ready_) are complete
  std::size_t ready_ = 0;
  std::size_t count_ = 0;   // cells so far, empty ones included
  std::size_t filled_ = 0;  // up to the last cell with text
  std::size_t width_ = 0;
  SheetRow view_;  // the row handed on, reused
};
