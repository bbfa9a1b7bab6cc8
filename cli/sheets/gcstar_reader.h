// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A GCstar collection (.gcs): XML whose root is a <collection> of a GCstar type, of <item>s,
// each field an attribute (GCstar 1.2 on) or an element of the item (before). A collection of
// films (GCfilms) is read as rows: a header Title, Released, Length, and each item's title, date
// and time (its "117 min" as 117), numbered from 2.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct SheetRow;

// `name` is a regular file that begins as a GCstar collection does.
bool isGcstarCollection(const std::string& name);

// Reads the collection `name`. Throws CliError "NAME: reason" for a file that cannot be opened
// or read, XML that does not parse, a collection of anything but films, or none at all; whatever
// `each` throws goes through.
void readGcstarCollection(const std::string& name, const std::function<void(const SheetRow&)>& each,
                          const std::function<void(std::uint64_t)>& progress);
