// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/backup_undo.h"

#include <cstdint>

#include "cli/cli_error.h"
#include "cli/stop_requested.h"
#include "storage/backup_restore.h"
#include "storage/selection.h"

// Swaps the record file with its backup under the record file's lock, lets checked throw when that
// fails, and otherwise words the outcome for the user.
std::string undoLastChange(const std::string& file, StopToken stop) {
  const RecordFileIdentity restored =
      checked(restoreBackup(file.c_str(), std::nullopt, record_file_io::kLockWait, stop), stop);
  // The count is worked out from the size: a file of 3 * sizeof(Selection) bytes gives 3.
  const auto records = static_cast<std::uint64_t>(restored.size) / sizeof(Selection);
  const std::string backup = backupNameOf(file.c_str());
  return backup + " put back in place of " + file + " (" + std::to_string(records) +
         (records == 1 ? " record" : " records") + "); the file it replaced is kept as " + backup +
         " (undo again to go back to it)\n";
}
