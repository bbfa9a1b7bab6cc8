// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The open collection without its window: the file and the table model of its records (held once,
// in the model), the file as it was last read, what a look at the file finds and what is done
// about it, the videos the user chose (by record, found again when the file is read anew), the
// changes and the session's undo and redo. The window shows it and hands it the user's actions;
// it needs no display.
//
// Every change, undo and redo puts a new file in the file's place (collection_file.h), keeping the
// one before as NAME~. An undo puts back the records as they were before its change, a redo as
// they were after it; each only while the file is still the one this document last wrote, so that
// a change another program made since is never undone or brought back. A file the user may not
// write is only looked at: its changes, undos and redos are refused before they are tried.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/collection_file.h"
#include "storage/rules/record_shape.h"

class RecordTableModel;

class CollectionDocument : public QObject {
  Q_OBJECT

 public:
  explicit CollectionDocument(QObject* parent = nullptr);

  RecordTableModel* model() const { return model_; }
  // The file open, absolute; empty while none is.
  const QString& path() const { return path_; }
  // Its name without the folder, as titles and messages name it.
  QString fileName() const;
  bool isOpen() const { return !path_.isEmpty(); }
  const std::vector<Selection>& records() const;
  // Whether the user may not write the file (or its folder), as found when it was last read.
  bool isReadOnly() const { return readOnly_; }
  // Open and not read-only: changes are offered.
  bool isWritable() const { return isOpen() && !readOnly_; }

  // Whether `path` opens as a collection (a record file the catalogue reads); reads no record.
  static bool isCollection(const QString& path);

  // Opens `path` (made absolute) in place of the file open; on failure the one open stays and
  // the words are returned. Opening another file forgets the undo and redo and the videos chosen
  // in the one before.
  std::optional<QString> open(const QString& path);
  // Makes `path` an empty record file, never in place of a file that is there (that one is left
  // for open() to judge); "PATH: the system's words" when it can be neither made nor found.
  static std::optional<QString> makeEmpty(const QString& path);
  // Reads the open file again; on failure the records shown stay and the words are returned.
  std::optional<QString> reload();

  // What a look at the file finds against the file as last read.
  enum class FileState { same, changed, gone };
  FileState look() const;

  // What a look at the file found, once the watcher's burst of events settled, and what was done:
  // the file as read last is there (also when it came back, renamed back, say); it went (the
  // records read last stay); another program changed or replaced it and it was read again; or it
  // was, and cannot be read (the records read last stay; `failure` says why).
  struct Look {
    enum Kind { same, gone, readAgain, unreadable } kind = same;
    QString failure;
  };
  // Looks at the file and reads it again when it is another than the one read last. Nothing is
  // done while no file is open (`same`).
  Look lookAgain();

  // The videos the user chose, by record: the selected ones in the file's order and the current
  // one. They are chosen again once the rows shown are others (a search, a sort) and once the file
  // was read anew, where each is found again by its bytes, nearest its old place first (a removal
  // before it moves it up, an addition down); one no longer in the file is dropped.
  struct Choice {
    std::vector<std::uint32_t> selected;
    std::optional<std::uint32_t> current;
  };
  // Keeps the choice before the rows change: `selected` (the records selected among the rows
  // shown) with those kept before that the rows shown hide, so that a search does not unselect
  // them; and `current` (the view's current video), or, when the view has none or `standsIn`
  // (its current row only stands in for a video the search hides), the one kept before while
  // the rows hide it.
  void keepChoice(std::vector<std::uint32_t> selected, std::optional<std::uint32_t> current,
                  bool standsIn);
  // The choice kept, found again in the records now, and kept so from then on.
  const Choice& choiceAgain();
  const Choice& choice() const { return chosen_; }

  struct Done {
    std::uint32_t firstAdded;  // the index of the first video added; the count when none was
    QString backup;            // where the file as it was is kept
  };
  // Makes `change`, named `name` for the Edit menu ("Change of Video 2"); on success it is the one
  // to undo, and the redo is forgotten. A failure with changeMade (the change is made, a step
  // after it failed) forgets the history; so does one of an undo or a redo. The file is read again
  // either way when the failure is that another program changed a record the change touches
  // (FileStep::changed), so that what is shown is the file as it is. Refused, trying nothing, on
  // a read-only file or none.
  FileResult<Done> change(const CollectionChange& change, const QString& name);

  // Names the change last made anew, once what it did is known.
  void nameLastChange(const QString& name);

  // Whether there is a step to undo or redo (on a read-only file it is refused all the same).
  bool canUndo() const { return isOpen() && !undo_.empty(); }
  bool canRedo() const { return isOpen() && !redo_.empty(); }
  // The names of what undo and redo would do; empty when nothing.
  QString undoName() const { return undo_.empty() ? QString() : undo_.back().name; }
  QString redoName() const { return redo_.empty() ? QString() : redo_.back().name; }
  // Take the last change back, or make the last one undone again; refused with the step left
  // where it was (FileStep::changed) when another program changed the file since, and on a
  // read-only file.
  FileResult<Done> undo();
  FileResult<Done> redo();

  // The change that makes the records `indices` (ascending), as the user saw them (`before`, one
  // each), into `after` (one each); a record whose bytes stay is not touched, so the change is
  // empty when none changed.
  static CollectionChange editOf(const std::vector<std::uint32_t>& indices,
                                 const std::vector<Selection>& before,
                                 const std::vector<Selection>& after);
  // The change that removes the records `indices` (each below records().size()), as they are now.
  CollectionChange removalOf(const std::vector<std::uint32_t>& indices) const;
  // Every damaged record read, mended by the least change (storage/rules/record_shape.h), as one
  // change, with each field it mends and the index of its record; no edit when none is damaged.
  struct Repairs {
    CollectionChange change;
    std::vector<std::pair<std::uint32_t, RepairedField>> fields;
  };
  Repairs repairs() const;

 signals:
  // The file at the name changed, was replaced or went (after a burst of such events settles).
  void fileTouched();
  // The undo or redo stack changed.
  void historyChanged();
  // The records are about to be replaced by the file as read anew (the model's reset follows):
  // the last moment to keep the choice made among them.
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
  FileResult<Done> refusedAsReadOnly() const;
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
  Choice chosen_;
  std::vector<Selection> chosenBytes_;  // of chosen_.selected, then of chosen_.current
};
