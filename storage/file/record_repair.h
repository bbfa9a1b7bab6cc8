// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Mending a damaged collection: every damaged record made whole by repairRecord
// (storage/rules/record_shape.h), with the least change, and every other byte kept. The new file is
// put in place as every change is (storage/file/record_file_rewrite.h): the old one kept as NAME~,
// for an undo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "posix/stop_token.h"
#include "storage/file/file_failure.h"
#include "storage/rules/record_shape.h"

struct RepairedRecord {
  std::uint64_t number;  // from 1, as every front end numbers records
  std::vector<RepairedField> fields;
};

struct RepairDone {
  std::vector<RepairedRecord> records;  // none: there was nothing to mend, nothing changed
  std::string backup;                   // where the old file is kept, once there was a change
  // What failed after the new file was put in place (the backup's name, the folder's sync):
  // the repair is made all the same.
  std::optional<FileFailure> unfinished;
};

// Looks for damaged records in the collection `name` first with a reader (no lock, no change);
// with none (and when, judged again under the lock, another writer mended it meanwhile), the
// file and its backup are left as they are. Otherwise puts in place a new file in
// which each damaged record is mended, the rest of every record and the records' order as they
// were (a torn tail is not carried over, as in every change). Fails as RecordReader::open and
// RecordFileRewrite do, with the file unchanged: a file that is not a collection is refused, a
// stop asked of `stop` before the new file is in place is a failure in errno EINTR's words. A
// failure once the new file is in place is no failure but `unfinished`.
FileResult<RepairDone> repairRecordFile(const std::string& name, StopToken stop = {});
