// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// `list`: the records as an aligned table (number, title, owner, length, year), sized to the
// widest value of each column, so the file is read twice.
//
// `list --sort` and `find` show the same table of the records chosen and ordered by the
// collection's rules (storage/rules/collection_query.h, storage/rules/collection_order.h), each
// with its number in the file, the one `edit` and `delete` take.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "storage/rules/collection_order.h"
#include "storage/rules/collection_query.h"

class Output;
class RecordReader;
class Selection;

void listRecords(RecordReader& records, Output& out);
// The same table of records held in memory (what an import would store), numbered from 1.
void listRecords(const std::vector<Selection>& records, Output& out);

struct ListChoice {
  std::optional<CollectionQuery> query;  // every record when not given
  SortColumn sort = SortColumn::number;
  bool descending = false;
};

// Holds the records chosen in memory to order them. Returns how many it listed.
std::uint64_t listRecords(RecordReader& records, Output& out, const ListChoice& choice);
