// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/record_repair.h"

#include <optional>

#include "storage/file/record_file_rewrite.h"
#include "storage/file/record_reader.h"
#include "storage/record/selection.h"

FileResult<RepairDone> repairRecordFile(const std::string& name, StopToken stop) {
  RepairDone done;
  {
    FileResult<RecordReader> reader = RecordReader::open(name);
    if (!reader) return reader.failure();
    bool damaged = false;
    reader->onDamaged([&](std::uint64_t, const Selection&) { damaged = true; });
    for (;;) {
      FileResult<const Selection*> record = reader->next();
      if (!record) return record.failure();
      if (*record == nullptr || damaged) break;
    }
    if (!damaged) return done;
  }
  FileResult<RecordFileRewrite> rewrite =
      RecordFileRewrite::open(name.c_str(), sizeof(Selection), record_file_io::kLockWait, stop);
  if (!rewrite) return rewrite.failure();
  if (rewrite->recordCount() == 0) return done;
  // Judged again as the records are copied under the lock: another writer may have mended or
  // replaced the file since it was looked at, and then nothing is put in place (the backup would
  // otherwise lose the damaged file for a copy of the mended one).
  bool nothingToMend = false;
  const FileResult<void> replaced =
      rewrite->replace([&](std::uint64_t index, void* bytes) -> RecordFileRewrite::RecordKept {
        auto* record = static_cast<Selection*>(bytes);
        if (std::vector<RepairedField> fields = repairRecord(*record); !fields.empty()) {
          done.records.push_back({index + 1, std::move(fields)});
        }
        if (index + 1 == rewrite->recordCount() && done.records.empty()) {
          nothingToMend = true;  // the change given up: no failure, nothing to do
          return refusal(name, FileStep::changed, "no damaged record left to mend");
        }
        return true;
      });
  if (nothingToMend) return done;
  if (!replaced) {
    if (!replaced.failure().changeMade) return replaced.failure();
    done.unfinished = replaced.failure();
  }
  done.backup = rewrite->backupName();
  return done;
}
