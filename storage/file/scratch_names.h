// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The scratch names a replace of a record file leaves beside it when it is killed between a
// name's link and its rename (steps 6 and 7 of storage/file/record_file_rewrite.h), and their
// cleaning by the next replace (I2).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

// Removes the scratch names "NAME.tmp-XXXXXX" and "NAME~.tmp-XXXXXX" beside `target` (the record
// file's own path, open with status `file` under its write lock; `backup` its NAME~) that I2 says
// lose nothing when they go, a record file's records being `recordSize` bytes, and leaves every
// other name as it is (all of them where the folder cannot be read). Reports nothing.
void sweepScratchNames(const std::string& target, const std::string& backup,
                       const struct stat& file, std::size_t recordSize);
