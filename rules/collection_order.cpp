// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "rules/collection_order.h"

#include <algorithm>
#include <string>
#include <utility>

#include "rules/collection_query.h"
#include "rules/text_folding.h"
#include "storage/selection.h"

namespace {

// Each key is made once, not at every comparison: folding a text costs more than comparing it.
template <typename Key>
void sortByKey(std::vector<std::uint32_t>& rows, bool descending, Key keyOf) {
  using Value = decltype(keyOf(std::uint32_t{}));
  std::vector<std::pair<Value, std::uint32_t>> keyed;
  keyed.reserve(rows.size());
  for (const std::uint32_t row : rows) keyed.emplace_back(keyOf(row), row);
  // Ties by the place in the file, whatever order the rows came in.
  std::sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
    if (a.first != b.first) return descending ? b.first < a.first : a.first < b.first;
    return a.second < b.second;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) rows[i] = keyed[i].second;
}

}  // namespace

void sortRows(std::vector<std::uint32_t>& rows, std::span<const Selection> records,
              SortColumn column, bool descending) {
  switch (column) {
    case SortColumn::number:
      std::sort(rows.begin(), rows.end());
      if (descending) std::reverse(rows.begin(), rows.end());
      return;
    case SortColumn::title:
      return sortByKey(rows, descending,
                       [&](std::uint32_t row) { return foldedText(records[row].titleText()); });
    case SortColumn::owner:
      return sortByKey(rows, descending,
                       [&](std::uint32_t row) { return foldedText(records[row].ownerText()); });
    case SortColumn::length:
      return sortByKey(rows, descending,
                       [&](std::uint32_t row) { return secondsOf(records[row].getLength()); });
    case SortColumn::year:
      return sortByKey(rows, descending, [&](std::uint32_t row) { return records[row].getYear(); });
  }
}
