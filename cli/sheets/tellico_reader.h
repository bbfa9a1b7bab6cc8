// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A Tellico collection (.tc): a zip archive of tellico.xml, whose entries are read as rows of a
// header Title, Year, Running Time and each entry's title, year and running time in minutes,
// from the entry's own elements (not a date's year within it), numbered from 2.
#pragma once

#include <cstdint>
#include <functional>

class WorkbookArchive;
struct SheetRow;

// The member of the archive that holds the collection.
inline constexpr const char* kTellicoMember = "tellico.xml";

// Reads the collection in `archive`. Throws CliError "NAME: reason" for XML that does not parse,
// a collection of anything but videos (type 3), or none at all; whatever `each` throws goes
// through.
void readTellicoCollection(const WorkbookArchive& archive,
                           const std::function<void(const SheetRow&)>& each,
                           const std::function<void(std::uint64_t)>& progress);
