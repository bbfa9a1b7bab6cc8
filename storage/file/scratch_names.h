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

// Removes, in the folder of `target` (the record file's own path, open with status `file`, under
// its write lock), the scratch names "NAME.tmp-XXXXXX" and "NAME~.tmp-XXXXXX" that lose nothing
// when they go: a regular file of this user's that is a second name of the file or of its
// backup `backup`, or a "NAME.tmp-" file of its own name alone that holds whole records of
// `recordSize` bytes and is recognised as a record file. Leaves every other name as it is, and
// all of them where the folder cannot be read; reports nothing.
void sweepScratchNames(const std::string& target, const std::string& backup,
                       const struct stat& file, std::size_t recordSize);
