// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/scratch_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "posix/file_calls.h"
#include "posix/file_descriptor.h"
#include "storage/file/file_identity.h"
#include "storage/file/record_file_recognition.h"

void sweepScratchNames(const std::string& target, const std::string& backup,
                       const struct stat& file, std::size_t recordSize) {
  const std::string folder = posix_io::folderOfPath(target);
  const std::string base = posix_io::nameOfPath(target);
  const std::string backupBase = base + "~";
  DIR* const entries = ::opendir(folder.c_str());
  if (entries == nullptr) return;
  struct stat backupStatus;
  const bool hasBackup =
      ::lstat(backup.c_str(), &backupStatus) == 0 && S_ISREG(backupStatus.st_mode);
  std::vector<std::string> swept;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    const bool newFile = posix_io::isFreshNameOf(name, base);
    if (!newFile && !posix_io::isFreshNameOf(name, backupBase)) continue;
    const std::string path = folder + "/" + name;
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid()) {
      continue;  // another user's, or no file of ours
    }
    // A second name of the file or of its backup loses nothing when it goes.
    if (status.st_nlink > 1 &&
        (sameFile(status, file) || (hasBackup && sameFile(status, backupStatus)))) {
      swept.push_back(path);
      continue;
    }
    // A new file that never took the name: only its own name, whole records, a record file.
    if (!newFile || status.st_nlink != 1 || status.st_size == 0 ||
        status.st_size % static_cast<off_t>(recordSize) != 0) {
      continue;
    }
    const FileDescriptor opened(
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat openedStatus;
    if (opened.get() >= 0 && ::fstat(opened.get(), &openedStatus) == 0 &&
        sameFile(openedStatus, status) && !notRecordFileReason(opened.get())) {
      swept.push_back(path);
    }
  }
  ::closedir(entries);
  for (const std::string& path : swept) ::unlink(path.c_str());
}
