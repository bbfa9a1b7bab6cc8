#include "cli/record_check.h"

#include <cstring>
#include <string_view>

#include "cli/output.h"
#include "cli/progress.h"
#include "cli/record_reader.h"
#include "cli/record_text.h"
#include "cli/text.h"
#include "storage/selection.h"

namespace {

void checkText(std::vector<std::string>& findings, const char* what, const char* field,
               std::size_t width, std::size_t limit) {
  const std::string_view bytes(field, width);
  const std::size_t end = bytes.find('\0');
  const std::string prefix = std::string("the ") + what;
  if (end == std::string_view::npos) {
    findings.push_back(prefix + " has no zero byte in its " + std::to_string(width) + " bytes");
  } else {
    if (bytes.find_first_not_of('\0', end) != std::string_view::npos) {
      findings.push_back(prefix + " has bytes after its first zero byte");
    }
    if (end > limit) {
      findings.push_back(prefix + " is longer than " + std::to_string(limit) + " bytes");
    }
  }
  const std::string_view text = bytes.substr(0, end);
  if (text.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos) {
    findings.push_back(prefix + " has lower-case letters");
  }
  if (!isUtf8(text)) findings.push_back(prefix + " is not UTF-8 (it is shown as Latin-1)");
}

bool inRange(std::int32_t value, std::int32_t most) {
  return value >= 0 && value <= most;
}

}  // namespace

std::vector<std::string> findingsOf(const Selection& record) {
  std::vector<std::string> findings;
  checkText(findings, "title", record.getTitle(), Selection::kTitleField, Selection::kTitleMax);
  checkText(findings, "owner", record.getOwner(), Selection::kOwnerField, Selection::kOwnerMax);
  const Duration length = record.getLength();
  if (!inRange(length.getHours(), 23) || !inRange(length.getMinutes(), 59) ||
      !inRange(length.getSeconds(), 59)) {
    findings.push_back("the length " + lengthText(length) + " is outside 0-23:0-59:0-59");
  }
  return findings;
}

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
  if (const std::uint64_t bytes = records.unfinishedImportBytes(); bytes > 0) {
    const std::uint64_t added = bytes / sizeof(Selection);
    const std::string what = std::to_string(added) + (added == 1 ? " record" : " records") + " (" +
                             std::to_string(bytes) + " bytes)";
    out.write(name + (records.importUnderWay()
                          ? ": an import under way has added " + what +
                                " so far; they count once it has finished\n"
                          : ": an interrupted import had added " + what +
                                "; they are not counted, and the next write cuts them off\n"));
  }
  out.flush();
  return reported > 0 || records.tornTailBytes() > 0 || records.unfinishedImportBytes() > 0;
}
