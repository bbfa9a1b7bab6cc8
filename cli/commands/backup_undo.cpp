// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/backup_undo.h"

#include <cstdint>
#include <string>

#include "cli/terminal/cli_error.h"
#include "cli/terminal/stop_requested.h"
#include "storage/file/backup_restore.h"
#include "storage/record/selection.h"
#include "storage/rules/count_text.h"

// Puts a file's backup back in its place and returns the sentence that reports it. checked() lets
// only a successful restore through, so the message is built from real counts.
std::string undoLastChange(const std::string& file, StopToken stop) {
  const RestoredBackup restored =
      checked(restoreBackup(file.c_str(), record_file_io::kLockWait, stop), stop);
  const std::string backup = backupNameOf(file.c_str());
  std::string since;
  // Mentioned only when records were stored after the change, as they leave the file with it.
  if (restored.storedSince > 0) {
    since = ", with the " + recordsText(restored.storedSince) + " stored since the change";
  }
  return backup + " put back in place of " + file + " (" + recordsText(restored.records) + since +
         "); the file it replaced is kept as " + backup + " (undo again to go back to it)\n";
}
