// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// `check`: reads the whole file, writes nothing to it, and reports the records a user may want
// to know about (findingsOf: every damaged record among them), videos stored more than once
// (sameVideo), how many records are damaged and what mends them, and a torn tail. A file that
// is not a record file never gets here: RecordReader refuses it.
#pragma once

#include <string>

#include "storage/rules/record_findings.h"

class Output;
class RecordReader;

// Writes one line per finding ("record 3: ...") and a summary naming `name`. Returns true when
// there was anything to report (a finding or a torn tail).
bool checkRecords(RecordReader& records, Output& out, const std::string& name);
