// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/collection_export.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <string>

#include "catalogue/table_print.h"
#include "cli/export/export_formats.h"
#include "cli/export/xlsx_export.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "storage/file/record_reader.h"

namespace {

// The companion's writers read a record file: the rows go into a scratch one, in their order.
std::optional<QString> writeScratch(const ExportedRows& what, QTemporaryFile& scratch) {
  // The file gets its real name only when it is opened, and writeWithCompanion opens the reader by
  // that name.
  if (!scratch.open()) return scratch.errorString();
  constexpr std::size_t kChunk = 4096;
  std::vector<Selection> chunk;
  chunk.reserve(kChunk);
  // The records are gathered in chunks because `rows` may skip and reorder them, so they cannot be
  // written straight from `records`. With 5000 rows the first pass writes 4096 and the second 904;
  // with none, the scratch file stays empty.
  for (std::size_t at = 0; at < what.rows.size(); at += kChunk) {
    chunk.clear();
    for (std::size_t i = at; i < what.rows.size() && i < at + kChunk; ++i) {
      chunk.push_back(what.records[what.rows[i]]);
    }
    const auto bytes = static_cast<qint64>(chunk.size() * sizeof(Selection));
    if (scratch.write(reinterpret_cast<const char*>(chunk.data()), bytes) != bytes) {
      return scratch.errorString();
    }
  }
  // RecordReader opens the file a second time by its name, so bytes still in this object's buffer
  // would be missing from what it reads.
  if (!scratch.flush()) return scratch.errorString();
  return std::nullopt;
}

std::optional<QString> writeWithCompanion(const ExportedRows& what, QSaveFile& out,
                                          ExportKind kind) {
  // Being a local, the scratch file lasts until the reader is done with it, and is removed on each
  // way out of the function.
  QTemporaryFile scratch(QDir::tempPath() + QStringLiteral("/video-records-export-XXXXXX"));
  if (std::optional<QString> failure = writeScratch(what, scratch)) return failure;
  try {
    RecordReader reader = checked(RecordReader::open(scratch.fileName().toStdString()));
    // The writers put their bytes directly into the descriptor of `out`, so the flush below has to
    // come before exportRows commits.
    Output output(out.handle(), out.fileName().toStdString());
    if (kind == ExportKind::xlsx) {
      exportXlsx(reader, output, false);
    } else {
      exportRecords(reader, output,
                    kind == ExportKind::json ? ExportFormat::json : ExportFormat::csv);
    }
    output.flush();
  } catch (const CliError& error) {
    // The companion's code reports by exception and exportRows by its return value; the error's
    // words pass from one to the other here.
    return QString::fromStdString(error.what());
  }
  return std::nullopt;
}

}  // namespace

std::optional<ExportKind> exportKindOf(const QString& path) {
  // Only what follows the last dot counts: "films.2020.CSV" gives csv, and a name without a dot
  // gives nothing.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("csv")) return ExportKind::csv;
  if (suffix == QLatin1String("json")) return ExportKind::json;
  if (suffix == QLatin1String("xlsx")) return ExportKind::xlsx;
  if (suffix == QLatin1String("pdf")) return ExportKind::pdf;
  return std::nullopt;
}

std::optional<QString> exportRows(const ExportedRows& what, const QString& path, ExportKind kind) {
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return out.errorString();
  if (kind == ExportKind::pdf) {
    // The PDF writer lives in this block alone, so it is finished with `out` before the commit.
    QPdfWriter pdf(&out);
    pdf.setTitle(what.title);
    pdf.setCreator(QStringLiteral("video-records-catalogue"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    if (!printTable({what.records, what.rows, what.title, what.totals}, pdf)) {
      out.cancelWriting();
      return QObject::tr("the PDF could not be written");
    }
  } else if (std::optional<QString> failure = writeWithCompanion(what, out, kind)) {
    out.cancelWriting();
    return failure;
  }
  // Until this call the bytes are under a temporary name; the commit moves them to `path`,
  // replacing what was there.
  if (!out.commit()) return out.errorString();
  return std::nullopt;
}
