// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/sheet_rows.h"

#include <algorithm>
#include <utility>

// Gathers a row's cells into slots reused from batch to batch, then replays them as SheetRows.
// Each row goes through begin, cells by rising column, then finish, which alone makes it ready. A
// row without text leaves ready_ alone, so the next begin takes its slot again. handOn may come in
// mid-row, as the open row is carried over.
void RowCollector::begin(std::size_t line) {
  if (rows_.size() == ready_) rows_.emplace_back();
  Row& row = rows_[ready_];
  row.line = line;
  row.repeat = 1;
  row.quoted = 0;
  row.from.clear();
  count_ = 0;
  filled_ = 0;
}

void RowCollector::cell(std::size_t column, std::string_view text, std::size_t repeat, bool shared,
                        bool isText) {
  if (text.size() > CsvReader::kFieldMax && fault.empty()) {
    fault = "row " + std::to_string(rows_[ready_].line) + ": a cell longer than " +
            std::to_string(CsvReader::kFieldMax) + " bytes";
  }
  if (column < count_ || repeat == 0) return;  // out of order: a damaged sheet, taken as is
  Row& row = rows_[ready_];
  const std::size_t end = column + repeat;
  // A cell past kFieldsKept loses its text but still counts towards the row's width below.
  if (!text.empty() && column < SheetRow::kFieldsKept) {
    const std::size_t last = std::min(end, SheetRow::kFieldsKept);
    if (row.from.size() < last) row.from.resize(last, kEmpty);
    // A text of the row's own is held once: at column 2 with repeat 3, from[2] to from[4] are all
    // 2, pointing at owned[2].
    std::fill(row.from.begin() + static_cast<std::ptrdiff_t>(column),
              row.from.begin() + static_cast<std::ptrdiff_t>(last),
              shared ? kShared : static_cast<std::uint8_t>(column));
    if (isText) {
      for (std::size_t at = column; at < last; ++at) row.quoted |= std::uint64_t{1} << at;
    }
    if (shared) {
      if (row.shared.size() < last) row.shared.resize(last);
      std::fill(row.shared.begin() + static_cast<std::ptrdiff_t>(column),
                row.shared.begin() + static_cast<std::ptrdiff_t>(last), text);
    } else {
      if (row.owned.size() <= column) row.owned.resize(column + 1);
      row.owned[column].assign(text);
    }
  }
  // Empty cells move count_ but not filled_, so a trailing run of them does not widen the row.
  if (!text.empty()) filled_ = end;
  count_ = end;
}

void RowCollector::finish(std::size_t repeat) {
  if (filled_ == 0) return;
  Row& row = rows_[ready_];
  // The first row with text sets the width: after a header of 3, a row filled to 2 counts 3, one
  // filled to 5 stays 5.
  if (width_ == 0) width_ = filled_;
  row.count = std::max(filled_, width_);
  row.from.resize(std::min(row.count, SheetRow::kFieldsKept), kEmpty);
  row.repeat = repeat;
  ++ready_;
}

void RowCollector::handOn(const std::function<void(const SheetRow&)>& each) {
  for (std::size_t i = 0; i < ready_; ++i) {
    const Row& row = rows_[i];
    view_.count = row.count;
    view_.quoted = row.quoted;
    view_.fields.resize(row.from.size());
    for (std::size_t at = 0; at < row.from.size(); ++at) {
      const std::uint8_t from = row.from[at];
      view_.fields[at] = from == kEmpty    ? std::string_view()
                         : from == kShared ? row.shared[at]
                                           : std::string_view(row.owned[from]);
    }
    for (std::size_t again = 0; again < row.repeat; ++again) {
      // Row 5 with repeat 3 goes out as 5, 6 and 7.
      view_.line = row.line + again;
      each(view_);
    }
  }
  // The row begun and not yet ended moves to the front, to be carried on.
  if (ready_ < rows_.size()) std::swap(rows_[0], rows_[ready_]);
  ready_ = 0;
}
