// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// `undo`: the file as it was before the last import, edit or delete (its backup FILE~) back in
// its place, and what it held then kept as the new FILE~, in one step
// (storage/file/backup_restore.h), so that an undo undoes itself.
#pragma once

#include <string>

#include "posix/stop_token.h"

// Returns the line to show. Throws CliError naming the file: no backup, one that is no record
// file, another writer's lock; then both names are as they were. A stop asked of `stop` during
// the wait for the lock throws StopRequested.
std::string undoLastChange(const std::string& file, StopToken stop = {});
