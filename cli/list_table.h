// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// `list`: the records as an aligned table (number, title, owner, length, year), sized to the
// widest value of each column, so the file is read twice.
#pragma once

class Output;
class RecordReader;

void listRecords(RecordReader& records, Output& out);
