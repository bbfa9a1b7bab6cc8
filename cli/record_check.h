// `check`: reads the whole file, writes nothing to it, and reports the records a user may want
// to know about, a torn tail, and what an import under way or interrupted has added.
#pragma once

#include <string>
#include <vector>

class Output;
class RecordReader;
class Selection;

// What is unusual about one record, one sentence each; empty for a record as the entry window
// makes it. Texts are judged on the bytes of the field, not as shown.
std::vector<std::string> findingsOf(const Selection& record);

// Writes one line per finding ("record 3: ...") and a summary naming `name`. Returns true when
// there was anything to report (a finding or a torn tail).
bool checkRecords(RecordReader& records, Output& out, const std::string& name);
