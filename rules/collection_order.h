// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The order of a collection's videos by one column, for the catalogue's table and the
// companion's `list --sort` alike. Titles and owners sort by their folded key (text_folding.h),
// so that case and accents make no difference; lengths by their seconds; years as numbers.
// Videos with the same key keep their order in the file, also when the order is reversed, so that
// a sort by owner, then by year, lists each owner's videos of a year as the file holds them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class Selection;

enum class SortColumn { number, title, owner, length, year };

// Puts `rows` (indices into `records`) in the order of `column`, descending when asked.
void sortRows(std::vector<std::uint32_t>& rows, std::span<const Selection> records,
              SortColumn column, bool descending = false);
