// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Files in and out of the window: open (also Open Recent and a file dropped), New Collection,
// Import, Export, Print and Print Preview, and the statistics of what is shown.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QUrl>
#include <algorithm>
#include <string>

#include "catalogue/catalogue_window.h"
#include "catalogue/import_dialog.h"
#include "catalogue/record_table_model.h"
#include "catalogue/statistics_window.h"
#include "catalogue/table_print.h"
#include "catalogue/videos_text.h"
#include "session/announcer.h"
#include "storage/rules/collection_stats.h"
#include "storage/rules/record_text.h"

namespace {

// Shared by rememberRecent, which writes the list, and fillRecentMenu, which reads it.
const char* const kRecentKey = "recentFiles";

}  // namespace

bool CatalogueWindow::openFile(const QString& path) {
  // Must be worked out before open(), after which path() may already be that of the new file. When
  // the same file is read again, the selection and the current row are not reset below.
  const bool sameFile = QFileInfo(path).absoluteFilePath() == document_->path();
  if (const std::optional<QString> failure = document_->open(path)) {
    QString why = *failure;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A sheet is a likely mistake here, so the failure also says how its rows can be brought in.
    // The suffix was put in lower case to match this list.
    if (QStringList{"csv", "tsv", "txt", "xlsx", "ods"}.contains(suffix)) {
      why +=
          tr(". To bring the rows of a sheet into a collection, open the collection and use "
             "File > Import.");
    }
    fail(tr("The file could not be opened."), why);
    return false;
  }
  // The selection refers to rows of the file shown before, which mean other videos in this one.
  if (!sameFile) table_->selectionModel()->clear();
  setWindowTitle(tr("%1 – Video Records Catalogue").arg(document_->fileName()));
  // Uses the document's own path, not the argument, so that one file opened by differently written
  // names need not fill several entries.
  rememberRecent(document_->path());
  showMessage({});
  showFileState();
  if (!sameFile && model_->rowCount() > 0) {
    table_->setCurrentIndex(model_->index(0, RecordTableModel::titleColumn));
  }
  table_->setFocus();
  return true;
}

void CatalogueWindow::askForNewCollection() {
  const QString& path = document_->path();
  const QString chosen = QFileDialog::getSaveFileName(
      this, tr("New Collection"),
      path.isEmpty() ? QStringLiteral("videos.dat")
                     : QFileInfo(path).absolutePath() + "/videos.dat",
      tr("Record files (*.dat);;All files (*)"), nullptr, QFileDialog::DontConfirmOverwrite);
  // The dialog was told not to ask about overwriting, so a name already in use also goes on to
  // newCollection.
  if (!chosen.isEmpty()) newCollection(chosen);
}

bool CatalogueWindow::newCollection(const QString& path) {
  if (const std::optional<QString> failure = CollectionDocument::makeEmpty(path)) {
    fail(tr("No collection was made."), *failure);
    return false;
  }
  // Opening it the usual way sets the title, the recent list and the rest. A false from here means
  // that the file was made but could not be opened.
  return openFile(path);
}

void CatalogueWindow::askForImport() {
  if (!document_->isOpen()) return;
  const QString chosen = QFileDialog::getOpenFileName(
      this, tr("Import Videos"), QFileInfo(document_->path()).absolutePath(),
      tr("Sheets (*.csv *.tsv *.txt *.xlsx *.ods);;All files (*)"));
  if (!chosen.isEmpty()) importFrom(chosen);
}

void CatalogueWindow::importFrom(const QString& sheet) {
  // Checked first, so that nobody goes through the preview for an import that could not be
  // written.
  if (!document_->isWritable()) return;
  ImportDialog preview(sheet, document_->path(), this);
  // Accepting a preview without records ends quietly, like cancelling it.
  if (preview.exec() != QDialog::Accepted || preview.records().empty()) return;
  CollectionChange addition;
  // The change has additions only, so no record already shown has to match, and the new ones go
  // after the others.
  addition.additions = preview.records();
  const QString what = preview.summary();
  const Made made = change(addition, tr("Import of %1").arg(what), tr("%1 imported").arg(what), {});
  // The index of the first record added is the sign of success; without it the reason is in
  // `failure`.
  if (!made.firstAdded) fail(tr("Nothing was imported."), made.failure);
}

void CatalogueWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only a single local file is accepted. Other drags are left unaccepted, and dropEvent makes the
  // same test again before it takes the file.
  if (urls.size() == 1 && urls.front().isLocalFile()) event->acceptProposedAction();
}

void CatalogueWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  const QString file = urls.front().toLocalFile();
  // A collection is opened, and another file is imported into the collection at hand. With none
  // open there is nothing to import into, so even a sheet goes to openFile, whose failure message
  // explains the import.
  if (CollectionDocument::isCollection(file) || !document_->isOpen()) {
    openFile(file);
  } else {
    importFrom(file);
  }
}

void CatalogueWindow::askForFile() {
  const QString& path = document_->path();
  const QString start = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
  const QString chosen = QFileDialog::getOpenFileName(this, tr("Open Record File"), start,
                                                      tr("Record files (*.dat);;All files (*)"));
  if (!chosen.isEmpty()) openFile(chosen);
}

void CatalogueWindow::rememberRecent(const QString& path) {
  QSettings settings;
  QStringList recent = settings.value(kRecentKey).toStringList();
  // Removing the path before putting it in front moves a known file to the top instead of listing
  // it twice. The oldest entries then fall off the end once there are more than kRecentFiles.
  recent.removeAll(path);
  recent.prepend(path);
  while (recent.size() > kRecentFiles) recent.removeLast();
  settings.setValue(kRecentKey, recent);
}

void CatalogueWindow::fillRecentMenu() {
  // The menu is built anew from the settings each time, so the old actions have to go first or
  // they would pile up.
  recentMenu_->clear();
  const QStringList recent = QSettings().value(kRecentKey).toStringList();
  for (int i = 0; i < recent.size(); ++i) {
    // A copy for the action to hold: it is triggered after this function, and the list with it, is
    // gone.
    const QString path = recent[i];
    // &1 to &8: each has a key of its own in the menu.
    recentMenu_->addAction(tr("&%1 %2").arg(i + 1).arg(path), this,
                           [this, path] { openFile(path); });
  }
  if (recent.isEmpty()) recentMenu_->addAction(tr("No recent files"))->setEnabled(false);
}

bool CatalogueWindow::exportTo(const QString& path, bool whole, std::optional<ExportKind> kind) {
  if (!document_->isOpen()) return false;
  // The extension wins over the caller's `kind`, which counts only when the name has no known one.
  // "list.csv" with xlsx asked for becomes CSV, while "list" becomes a workbook under that bare
  // name.
  if (const std::optional<ExportKind> named = exportKindOf(path)) kind = named;
  if (!kind) {
    fail(tr("Nothing was exported."),
         tr("%1: name it .csv, .json, .xlsx or .pdf").arg(QFileInfo(path).fileName()));
    return false;
  }
  const std::vector<Selection>& records = model_->records();
  std::vector<std::uint32_t> everyRecord;
  LengthTotal total = model_->shownTotal();
  // For the whole collection the rows are simply 0, 1, 2 and so on, the order of the file, and the
  // total is counted afresh, since the model's covers only what is shown.
  if (whole) {
    everyRecord.resize(records.size());
    total = {};
    for (std::size_t i = 0; i < everyRecord.size(); ++i) {
      everyRecord[i] = static_cast<std::uint32_t>(i);
      total.add(records[i]);
    }
  }
  const std::vector<std::uint32_t>& rows = whole ? everyRecord : model_->rows();
  const QString totals =
      tr("%1, total length %2")
          .arg(videosText(total.videos), QString::fromStdString(lengthInWords(total.seconds)));
  const QString title = whole ? document_->fileName() : printTitle();
  if (const std::optional<QString> failure =
          exportRows({records, rows, title, totals}, path, *kind)) {
    fail(tr("Nothing was exported."), tr("%1: %2").arg(path, *failure));
    return false;
  }
  const QString said =
      tr("%1 exported to %2").arg(videosText(rows.size()), QFileInfo(path).fileName());
  // Said twice, once for the eye in the status bar and once through the announcer.
  statusBar()->showMessage(said);
  announcer_->say(said);
  return true;
}

void CatalogueWindow::askForExport() {
  if (!document_->isOpen()) return;
  bool whole = true;
  const std::size_t shown = static_cast<std::size_t>(model_->rowCount());
  const std::size_t all = model_->records().size();
  // When nothing is hidden both answers would name the same videos, so the question is left out
  // and `whole` stays true.
  if (shown != all) {
    QMessageBox which(QMessageBox::Question, tr("Export"),
                      tr("Export the %1 shown or the whole collection of %2?")
                          .arg(videosText(shown), videosText(all)),
                      QMessageBox::Cancel, this);
    QPushButton* shownButton = which.addButton(tr("&Shown"), QMessageBox::AcceptRole);
    QPushButton* allButton = which.addButton(tr("&All"), QMessageBox::AcceptRole);
    which.setDefaultButton(shownButton);
    which.exec();
    // Cancel, Escape and closing the box all end here. The buttons themselves are compared because
    // exec() gives no standard value for buttons added this way.
    if (which.clickedButton() != shownButton && which.clickedButton() != allButton) return;
    whole = which.clickedButton() == allButton;
  }
  const QStringList filters = {tr("CSV (*.csv)"), tr("JSON (*.json)"),
                               tr("Excel workbook (*.xlsx)"), tr("PDF (*.pdf)")};
  // Must stay in the order of `filters`, as the position of the chosen filter picks the kind: the
  // third filter has index 2 and gives xlsx.
  const ExportKind kinds[] = {ExportKind::csv, ExportKind::json, ExportKind::xlsx, ExportKind::pdf};
  const QFileInfo file(document_->path());
  QString filter = filters.front();
  const QString chosen = QFileDialog::getSaveFileName(
      this, tr("Export Videos"),
      file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".csv"),
      filters.join(QStringLiteral(";;")), &filter);
  if (chosen.isEmpty()) return;
  // The dialog puts the chosen filter into `filter`. If that text is not in the list, indexOf
  // gives -1, which is raised to 0 and so means CSV; an extension in the name still comes first in
  // exportTo.
  exportTo(chosen, whole, kinds[std::max<qsizetype>(0, filters.indexOf(filter))]);
}

void CatalogueWindow::print() {
  if (!document_->isOpen()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(printTitle());
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The rows are fetched after the dialog is closed, so what is printed is what the table holds
  // then, with the totals as the window words them.
  if (!printTable({model_->records(), model_->rows(), printTitle(), totals_->text()}, printer)) {
    fail(tr("Nothing was printed."), tr("The printer could not be used."));
  }
}

void CatalogueWindow::printPreview() {
  if (!document_->isOpen()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(printTitle());
  QPrintPreviewDialog preview(&printer, this);
  // The rows as they are at each paint: the file may be read again while the preview is up.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* device) {
    printTable({model_->records(), model_->rows(), printTitle(), totals_->text()}, *device);
  });
  preview.exec();
}

void CatalogueWindow::showStatistics() {
  // Made at the first call and used again afterwards; this window is its parent and deletes it.
  if (statistics_ == nullptr) statistics_ = new StatisticsWindow(model_, this);
  // Set at each call, because the same window is kept while the file or what is shown of it
  // changes.
  statistics_->setWindowTitle(
      tr("Statistics of %1").arg(document_->isOpen() ? printTitle() : tr("no file")));
  statistics_->showCounted();
}
