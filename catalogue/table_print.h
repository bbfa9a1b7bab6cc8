// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The table of videos on paper (a printer, a PDF): on every page the title and the date, the
// columns' headings and the page's number "Page N of M"; after the last video the totals.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "storage/record/selection.h"

class QPagedPaintDevice;

// A video's cells as the table shows them: number (`index` + 1), title, owner, length, year.
std::array<QString, 5> recordCells(const Selection& record, std::uint64_t index);

struct PrintedTable {
  const std::vector<Selection>& records;
  const std::vector<std::uint32_t>& rows;  // indices into records, in the order printed
  QString title;
  QString totals;
};

// Paints every page on `device`; false when the device cannot be painted on.
bool printTable(const PrintedTable& table, QPagedPaintDevice& device);
