// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// `list`: the records as an aligned table (number, title, owner, length, year), sized to the
// widest value of each column, so the file is read twice.
#pragma once

#include <vector>

class Output;
class RecordReader;
class Selection;

void listRecords(RecordReader& records, Output& out);
// The same table of records held in memory (what an import would store), numbered from 1.
void listRecords(const std::vector<Selection>& records, Output& out);
