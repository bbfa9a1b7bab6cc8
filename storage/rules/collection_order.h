// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The order of a collection's videos by one column, for the catalogue's table and the
// companion's `list --sort` alike. Titles and owners sort by their folded key (text_folding.h),
// so that case and accents make no difference; lengths by their seconds; years as numbers.
// Videos with the same key keep their order in the file, also when the order is reversed, so that
// a sort by owner, then by year, lists each owner's videos of a year as the file holds them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class CollectionKeys;
class Selection;

enum class SortColumn { number, title, owner, length, year };

// Puts `rows` (indices into `records`) in the order of `column`, descending when asked.
void sortRows(std::vector<std::uint32_t>& rows, std::span<const Selection> records,
              SortColumn column, bool descending = false);

// The order of one collection by each column, for sorting any of its videos again and again (a
// table as it is searched and clicked): each column's order of every video is made the first time
// it is asked for, once, and from it the order of any rows follows without comparing a key.
// Holds the records' and the keys' places, not copies: they must outlive it, unchanged, until
// the next reset().
class CollectionOrder {
 public:
  // `keys` holds the keys of every record's title and owner; it is not looked at for the other
  // columns.
  void reset(std::span<const Selection> records, const CollectionKeys& keys);
  // sortRows's order of `rows` (indices into the records, each at most once).
  void sort(std::vector<std::uint32_t>& rows, SortColumn column, bool descending);

 private:
  struct Column {
    bool made = false;
    std::vector<std::uint32_t> order;   // every record, ascending, ties by place
    std::vector<std::uint32_t> rank;    // each record's key's place among the distinct keys
    std::vector<std::uint64_t> firsts;  // a bit for each place in `order` where a key begins
  };
  Column& made(SortColumn column);

  std::span<const Selection> records_;
  const CollectionKeys* keys_ = nullptr;
  std::array<Column, 4> columns_;     // title, owner, length, year
  std::vector<std::uint64_t> marks_;  // scratch: a bit for each record among the rows
};
