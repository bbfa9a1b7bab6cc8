// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/record_check.h"

#include "cli/output.h"
#include "cli/progress.h"
#include "storage/record_findings.h"
#include "storage/record_reader.h"
#include "storage/selection.h"

// Writes every finding under the number of records delivered so far, then a summary line for the
// whole file and, where there is one, a line for the torn tail. A record with several findings
// gets several lines but counts once in the summary, as `reported` goes up per record.
bool checkRecords(RecordReader& records, Output& out, const std::string& name) {
  Progress progress("checking", records.recordCount());
  std::uint64_t reported = 0;
  while (const Selection* record = records.next()) {
    const std::vector<std::string> findings = findingsOf(*record);
    if (!findings.empty()) ++reported;
    for (const std::string& finding : findings) {
      out.write("record " + std::to_string(records.delivered()) + ": " + finding + "\n");
    }
    if (records.delivered() % 4096 == 0) progress.update(records.delivered());
  }
  const std::uint64_t count = records.recordCount();
  out.write(name + ": " + std::to_string(count) + (count == 1 ? " record" : " records"));
  if (reported > 0) out.write(", " + std::to_string(reported) + " to look at");
  out.write("\n");
  if (records.tornTailBytes() > 0) {
    out.write(name + ": a torn tail of " + std::to_string(records.tornTailBytes()) +
              " bytes after the last whole record\n");
  }
  out.flush();
  // A torn tail counts by itself, even when no record had a finding.
  return reported > 0 || records.tornTailBytes() > 0;
}
