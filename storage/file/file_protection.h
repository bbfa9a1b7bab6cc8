// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// What a change keeps of the file it replaces (I7 in storage/file/record_file_rewrite.h): its
// owner, group, permission bits and extended attributes, its ACL among them, and the names of
// its owner and group for the words of a refusal.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/file/file_failure.h"

namespace file_protection {

// The name of the user `id`, or with `group` of the group `id`; "user N" or "group N" where it
// has none.
std::string accountName(unsigned id, bool group = false);

// The extended attributes of the file open at `fd` that a change carries over (all but the
// change's own note), sorted by name; empty where they cannot be read (errno set).
std::optional<std::vector<std::pair<std::string, std::string>>> keptAttributes(int fd);

// Gives the new file open at `out` the owner, group, permission bits (set-ID bits too) and
// extended attributes of the old file open at `old` with status `oldStatus`, and drops those the
// folder gave `out` that the old file had not. Requires `out` to be a file this user created.
// Fails, in the words of a failure of `name`, where one cannot be kept (refused at
// FileStep::write where only another owner or root could); `out` may then be half done.
FileResult<void> copyProtection(int old, const struct stat& oldStatus, int out,
                                const std::string& name);

}  // namespace file_protection
