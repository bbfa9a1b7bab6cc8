// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The open collection without its window: the file and the table model of its records (held once,
// in the model), the file as it was last read, what a look at the file finds, the changes and the
// session's undo and redo. The window shows it and hands it the user's actions; it needs no
// display.
//
// Every change, undo and redo puts a new file in the file's place (collection_file.h), keeping the
// one before as NAME~. An undo puts back the records as they were before its change, a redo as
// they were after it; each only while the file is still the one this document last wrote, so that
// a change another program made since is never undone or brought back.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

#include "catalogue/collection_file.h"

class RecordTableModel;

class CollectionDocument : public QObject {
  Q_OBJECT

 public:
  explicit CollectionDocument(QObject* parent = nullptr);

  RecordTableModel* model() const { return model_; }
  const QString& path() const { return path_; }
  bool isOpen() const { return !path_.isEmpty(); }
  const std::vector<Selection>& records() const;
  // Whether the user may not write the file: its changes are refused before they are tried.
  bool isReadOnly() const { return readOnly_; }

  // Opens `path` (made absolute) in place of the file open; on failure the one open stays and
  // the words are returned. Opening another file forgets the undo and redo of the one before.
  std::optional<QString> open(const QString& path);
  // Reads the open file again; on failure the records shown stay and the words are returned.
  std::optional<QString> reload();

  // What a look at the file finds against the file as last read.
  enum class FileState { same, changed, gone };
  FileState look() const;

  struct Done {
    std::uint32_t firstAdded;  // the index of the first video added; the count when none was
    QString backup;            // where the file as it was is kept
  };
  // Makes `change`, named `name` for the Edit menu ("Change of Video 2"); on success it is the one
  // to undo, and the redo is forgotten. A failure with changeMade (the change is made, a step
  // after it failed) forgets the history; so does one of an undo or a redo. The file is read again
  // either way when the failure is that another program changed a record the change touches.
  FileResult<Done> change(const CollectionChange& change, const QString& name);

  // Names the change last made anew, once what it did is known.
  void nameLastChange(const QString& name);

  bool canUndo() const { return isOpen() && !undo_.empty(); }
  bool canRedo() const { return isOpen() && !redo_.empty(); }
  // The names of what undo and redo would do; empty when nothing.
  QString undoName() const { return undo_.empty() ? QString() : undo_.back().name; }
  QString redoName() const { return redo_.empty() ? QString() : redo_.back().name; }
  // Take the last change back, or make the last one undone again; refused with the step left
  // where it was (FileStep::changed) when another program changed the file since.
  FileResult<Done> undo();
  FileResult<Done> redo();

 signals:
  // The file at the name changed, was replaced or went (after a burst of such events settles).
  void fileTouched();
  // The undo or redo stack changed.
  void historyChanged();
  // The records are about to be replaced by the file as read anew (the model's reset follows).
  void recordsAboutToBeReplaced();

 private:
  struct Step {
    CollectionChange change;
    QString name;
  };
  // Undoes (`forward` false) or redoes the last step of `from`, which then goes to `to`.
  FileResult<Done> takeStep(std::vector<Step>& from, std::vector<Step>& to, bool forward);
  // Reads `path` (absolute) and shows it; the failure's words, or nothing.
  std::optional<QString> read(const QString& path);
  FileResult<Done> refusedAsChanged() const;
  // A change made, though a step after it failed, leaves a file of unknown identity: the history
  // no longer holds.
  void forgetHistory();
  void watch();
  void updateReadOnly();

  RecordTableModel* model_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  QString path_;
  RecordFileIdentity identity_;  // the file as it was last read
  bool readOnly_ = false;
  // The steps hold while the file is the one this document last wrote: each step's records are
  // found in the file by their places, which another program's change moves.
  std::vector<Step> undo_, redo_;
  std::optional<RecordFileIdentity> written_;
};
