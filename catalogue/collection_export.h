// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The videos the catalogue shows (or the whole collection) written out for other programs: CSV,
// JSON and xlsx by the companion's own writers (cli/export/export_formats.h,
// cli/export/xlsx_export.h), so that a file exported here imports back as one exported there; PDF
// as the printed table (table_print.h). A file is written whole under a scratch name and only then
// takes its name, so that a failure leaves what was at the name as it was.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "storage/record/selection.h"

enum class ExportKind { csv, json, xlsx, pdf };

// The kind a file's name asks for by its extension, in any case; nothing for another one.
std::optional<ExportKind> exportKindOf(const QString& path);

// What is written: the records, in the order of `rows` (indices into `records`), under `title`
// with `totals` (for a PDF).
struct ExportedRows {
  const std::vector<Selection>& records;
  const std::vector<std::uint32_t>& rows;
  QString title;
  QString totals;
};

// Writes the rows to `path` as `kind`; returns the failure's words, or nothing once written.
std::optional<QString> exportRows(const ExportedRows& what, const QString& path, ExportKind kind);
