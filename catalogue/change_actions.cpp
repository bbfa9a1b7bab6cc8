// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The changes the user makes from the window: Change Video (one or several), Add Video, Delete
// Videos, Repair, Undo and Redo, each made by the document (CollectionDocument::change) and said
// in the status bar, to a screen reader, or in a message when it failed.
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <string>
#include <utility>

#include "catalogue/catalogue_window.h"
#include "catalogue/record_table_model.h"
#include "catalogue/video_dialog.h"
#include "catalogue/videos_text.h"
#include "session/announcer.h"
#include "storage/rules/count_text.h"
#include "storage/rules/display_text.h"
#include "storage/rules/entry_change_notes.h"
#include "storage/rules/record_fields.h"
#include "storage/rules/record_shape.h"
#include "storage/rules/record_text.h"

namespace {

constexpr int kNamedInConfirmation = 10;

QString fromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

// "3 ALIEN (ANNA, 1979, 1:57:00)": a video as a confirmation or a report names it.
QString videoText(const Selection& record, std::uint32_t index) {
  return QObject::tr("%1 %2 (%3, %4, %5)")
      .arg(index + std::uint64_t{1})
      .arg(fromUtf8(displayText(record.titleText())), fromUtf8(displayText(record.ownerText())))
      .arg(record.getYear())
      .arg(fromUtf8(lengthText(record.getLength())));
}

// What the entry rules stored otherwise than typed, as one phrase; empty when nothing.
QString notesText(const EntryChanges& changes) {
  QStringList notes;
  for (const std::string& note : entryChangeNotes(changes)) notes << fromUtf8(note);
  return notes.join(QObject::tr(", "));
}

}  // namespace

void CatalogueWindow::changeCurrent() {
  const QModelIndex current = table_->currentIndex();
  if (!document_->isWritable()) return;
  std::vector<std::uint32_t> indices = selectedRecords();
  if (indices.size() <= 1) {
    if (!current.isValid()) return;
    indices = {model_->recordAt(current.row())};
  }
  // As the user saw them: the file may be read again while the dialog is up.
  std::vector<Selection> before;
  for (const std::uint32_t index : indices) before.push_back(model_->records()[index]);
  VideoDialog dialog(this, before, static_cast<int>(indices.front() + 1));
  const QString number = QString::number(indices.front() + std::uint64_t{1});
  const bool many = indices.size() > 1;
  dialog.setStore([&](const VideoDialog& typed) -> std::optional<QString> {
    const CollectionChange edit = CollectionDocument::editOf(indices, before, typed.records());
    if (edit.edits.empty()) return std::nullopt;  // nothing to store
    const QString done = many ? tr("%1 changed").arg(videosText(edit.edits.size()))
                              : tr("Video %1 changed").arg(number);
    const QString name = many ? tr("Change of %1").arg(videosText(edit.edits.size()))
                              : tr("Change of Video %1").arg(number);
    return changeFromDialog(edit, name, done, notesText(typed.changes()));
  });
  dialog.exec();
  tellNotice();
}

void CatalogueWindow::deleteSelected() {
  const std::vector<std::uint32_t> records = selectedRecords();
  if (!document_->isWritable() || records.empty()) return;
  // As the user is asked about them: the file may be read again while the question is up.
  const CollectionChange deletion = document_->removalOf(records);
  QStringList named;
  for (std::size_t i = 0; i < records.size() && i < kNamedInConfirmation; ++i) {
    named << videoText(model_->records()[records[i]], records[i]);
  }
  if (records.size() > kNamedInConfirmation) {
    named << tr("and %1 more").arg(records.size() - kNamedInConfirmation);
  }
  QMessageBox confirm(
      QMessageBox::Question, tr("Delete Videos"),
      tr("Delete %1 from %2?").arg(videosText(records.size()), document_->fileName()),
      QMessageBox::NoButton, this);
  confirm.setInformativeText(named.join(QLatin1Char('\n')));
  QPushButton* remove = confirm.addButton(tr("&Delete"), QMessageBox::DestructiveRole);
  confirm.addButton(QMessageBox::Cancel);
  confirm.setDefaultButton(remove);
  confirm.exec();
  if (confirm.clickedButton() != remove) return;
  const Made made = change(deletion, tr("Delete of %1").arg(videosText(records.size())),
                           tr("%1 deleted").arg(videosText(records.size())), QString());
  if (!made.firstAdded) fail(tr("Nothing was changed."), made.failure);
}

void CatalogueWindow::addVideo() {
  if (!document_->isWritable()) return;
  VideoDialog dialog(this, {});
  std::optional<std::uint32_t> added;
  dialog.setStore([&](const VideoDialog& typed) -> std::optional<QString> {
    CollectionChange addition;
    addition.additions.push_back(typed.record());
    const std::optional<QString> failure =
        changeFromDialog(addition, QString(), tr("Video added"), notesText(typed.changes()));
    if (!failure) added = lastAdded_;
    return failure;
  });
  const bool stored = dialog.exec() == QDialog::Accepted && added;
  tellNotice();
  if (!stored) return;
  // The new video in view, if the search shows it.
  selectRecords({*added}, *added);
}

std::optional<QString> CatalogueWindow::changeFromDialog(const CollectionChange& change,
                                                         const QString& name, const QString& done,
                                                         const QString& notes) {
  const Made made = this->change(change, name, done, notes);
  if (made.firstAdded) {
    lastAdded_ = *made.firstAdded;
    notice_ = made.notice;
    return std::nullopt;
  }
  return tr("Nothing was changed: %1").arg(made.failure);
}

void CatalogueWindow::tellNotice() {
  // Once the dialog is closed: a window on top of it would stand between the user and it.
  if (notice_.isEmpty()) return;
  QMessageBox::information(this, tr("Video Records Catalogue"), std::exchange(notice_, {}));
}

CatalogueWindow::Made CatalogueWindow::change(const CollectionChange& change, const QString& name,
                                              QString done, const QString& notes) {
  const FileResult<CollectionDocument::Done> changed = document_->change(change, name);
  if (!changed && changed.failure().changeMade) {
    // In place all the same: nothing is left to retry, and the file is shown as it is now.
    fail(tr("The change is made, but not every step after it."),
         fromUtf8(failureText(changed.failure())));
    return {static_cast<std::uint32_t>(model_->records().size() - change.additions.size()),
            QString(), QString()};
  }
  if (!changed) {
    QString why = fromUtf8(failureText(changed.failure()));
    if (changed.failure().step == FileStep::changed) why += tr(". It is shown again as it is now.");
    return {std::nullopt, why, QString()};
  }
  const CollectionDocument::Done& made = *changed;
  if (name.isEmpty()) {
    // A new video's number is known once it is stored: another program may have stored videos
    // meanwhile.
    const QString number = QString::number(made.firstAdded + std::uint64_t{1});
    done = tr("Video %1 added").arg(number);
    document_->nameLastChange(tr("Add of Video %1").arg(number));
  }
  const QString said = tr("%1%2; the file before is kept as %3")
                           .arg(done, notes.isEmpty() ? QString() : tr(" (%1)").arg(notes),
                                QFileInfo(made.backup).fileName());
  statusBar()->showMessage(said);
  if (notes.isEmpty()) {
    announcer_->say(said);
    return {made.firstAdded, QString(), QString()};
  }
  return {made.firstAdded, QString(),
          tr("%1. The entry rules changed what was typed: %2.").arg(done, notes)};
}

void CatalogueWindow::repair() {
  if (!document_->isWritable()) return;
  // Each damaged record as shown, mended by the least change, as the companion's repair does.
  const CollectionDocument::Repairs repairs = document_->repairs();
  QStringList changed;
  for (const auto& [index, field] : repairs.fields) {
    const QString before = fromUtf8(displayText(field.before));
    const QString what = QString::fromLatin1(nameOf(field.field));
    changed << (field.before == field.after
                    ? tr("Video %1: the %2 \"%3\" kept, the end of its block made zero bytes")
                          .arg(index + std::uint64_t{1})
                          .arg(what, before)
                    : tr("Video %1: the %2 \"%3\" is now \"%4\"")
                          .arg(index + std::uint64_t{1})
                          .arg(what, before, fromUtf8(displayText(field.after))));
  }
  const CollectionChange& mending = repairs.change;
  if (mending.edits.empty()) {
    const QString said =
        tr("No damaged record in %1: nothing to repair").arg(document_->fileName());
    statusBar()->showMessage(said);
    announcer_->say(said);
    return;
  }
  const std::size_t count = mending.edits.size();
  const QString what =
      QString::fromStdString(countText(count, "damaged record", "damaged records"));
  const Made made = change(mending, tr("Repair"), tr("%1 repaired").arg(what), QString());
  if (!made.firstAdded) {
    fail(tr("Nothing was repaired."), made.failure);
    return;
  }
  // Every record changed, with its text before and after, as the companion's repair names them.
  QMessageBox box(QMessageBox::Information, tr("Video Records Catalogue"),
                  statusBar()->currentMessage() + tr("."), QMessageBox::Ok, this);
  box.setInformativeText(changed.join(QLatin1Char('\n')));
  box.exec();
}

void CatalogueWindow::undo() {
  goThroughHistory(false);
}

void CatalogueWindow::redo() {
  goThroughHistory(true);
}

void CatalogueWindow::goThroughHistory(bool forward) {
  if (!document_->isWritable() || !(forward ? document_->canRedo() : document_->canUndo())) return;
  const QString name = forward ? document_->redoName() : document_->undoName();
  const auto done = forward ? document_->redo() : document_->undo();
  if (!done && done.failure().changeMade) {
    fail((forward ? tr("%1 is made again, but not every step after it.")
                  : tr("%1 is undone, but not every step after it."))
             .arg(name),
         fromUtf8(failureText(done.failure())));
  } else if (!done) {
    fail((forward ? tr("%1 could not be made again; nothing was changed.")
                  : tr("%1 could not be undone; nothing was changed."))
             .arg(name),
         fromUtf8(failureText(done.failure())));
  } else {
    const QString said = forward ? tr("%1 made again").arg(name) : tr("%1 undone").arg(name);
    statusBar()->showMessage(said);
    announcer_->say(said);
  }
  updateActions();
}
