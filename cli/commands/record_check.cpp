// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/record_check.h"

#include <map>

#include "cli/commands/damage_notes.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "cli/terminal/progress.h"
#include "storage/file/record_reader.h"
#include "storage/record/selection.h"
#include "storage/rules/count_text.h"
#include "storage/rules/record_findings.h"
#include "storage/rules/record_shape.h"
#include "storage/rules/same_video.h"

namespace {

// The records that are a video an earlier record is: each with the number of that first one.
// Found by digest in one pass, then made sure of by sameVideo in a second over only those.
std::map<std::uint64_t, std::uint64_t> copiesOf(RecordReader& records) {
  VideoPlaces places;
  // Only suspects: a matching digest is not proof, so the second pass has to confirm each pair
  // before it is reported.
  std::map<std::uint64_t, std::uint64_t> candidates;  // number -> the first's number
  while (const Selection* record = checked(records.next())) {
    if (const auto first = places.firstPlace(*record, records.delivered())) {
      candidates[records.delivered()] = *first;
    }
  }
  // The second pass looks records up by the numbers of the first, so it has to start at the first
  // record again. It also comes before the early return, because the caller reads from the start
  // either way.
  checked(records.rewind());
  if (candidates.empty()) return candidates;
  std::map<std::uint64_t, Selection> firsts;
  // One slot for each distinct first, as emplace ignores a key already there. If 7 and 9 both
  // point to 2, a single record is held, so memory grows with the duplicated videos and not with
  // the file.
  for (const auto& [copy, first] : candidates) firsts.emplace(first, Selection());
  std::map<std::uint64_t, std::uint64_t> copies;
  while (const Selection* record = checked(records.next())) {
    const std::uint64_t number = records.delivered();
    // A first comes before its copies, so its slot is filled by the time they are compared. With 7
    // -> 2, record 2 is stored when number is 2 and read back when number is 7.
    if (const auto first = firsts.find(number); first != firsts.end()) first->second = *record;
    const auto candidate = candidates.find(number);
    if (candidate != candidates.end() && sameVideo(firsts.at(candidate->second), *record)) {
      copies.insert(*candidate);
    }
  }
  checked(records.rewind());
  return copies;
}

}  // namespace

bool checkRecords(RecordReader& records, Output& out, const std::string& name) {
  Progress progress("checking", records.recordCount());
  const std::map<std::uint64_t, std::uint64_t> copies = copiesOf(records);
  // `reported` counts records, not lines: one with two findings that is also a copy writes three
  // lines and adds 1. `damaged` is kept apart for the repair hint.
  std::uint64_t reported = 0, damaged = 0;
  while (const Selection* record = checked(records.next())) {
    damaged += isDamaged(*record);
    const std::vector<std::string> findings = findingsOf(*record);
    const auto copy = copies.find(records.delivered());
    if (!findings.empty() || copy != copies.end()) ++reported;
    for (const std::string& finding : findings) {
      out.write("record " + std::to_string(records.delivered()) + ": " + finding + "\n");
    }
    if (copy != copies.end()) {
      out.write("record " + std::to_string(records.delivered()) + ": the same video as record " +
                std::to_string(copy->second) + "\n");
    }
    if (records.delivered() % 4096 == 0) progress.update(records.delivered());
  }
  const std::uint64_t count = records.recordCount();
  out.write(name + ": " + recordsText(count));
  if (reported > 0) out.write(", " + std::to_string(reported) + " to look at");
  out.write("\n");
  if (damaged > 0) {
    out.write(name + ": " + countText(damaged, "damaged record", "damaged records") + "; `" +
              repairCommand(name) + "` makes " + (damaged == 1 ? "it" : "them") + " whole\n");
  }
  if (records.tornTailBytes() > 0) {
    out.write(name + ": a torn tail of " + std::to_string(records.tornTailBytes()) +
              " bytes after the last whole record\n");
  }
  out.flush();
  // A torn tail alone is enough for true, though it adds nothing to `reported`.
  return reported > 0 || records.tornTailBytes() > 0;
}
