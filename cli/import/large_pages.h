// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Asks the system to map memory in pages of 2 MB (transparent huge pages), for a table looked up
// anywhere in it, where pages of 4 KB would miss the processor's table of pages at most look-ups.
#pragma once

#include <cstddef>

// `at` and `bytes` whole pages of 2 MB, none of them touched yet. Only advice: where the system
// has no such pages, or refuses, nothing changes.
void preferLargePages(void* at, std::size_t bytes);
