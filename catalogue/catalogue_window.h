// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The catalogue: one record file as a table to search, sort, change and count. Every change
// puts a new file in the file's place and keeps the one before as NAME~, which Undo brings back
// as long as no other program has changed the file since. A change made by another program
// shows within a second, with the search and the selection kept.
#pragma once

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

#include "catalogue/collection_file.h"
#include "storage/backup_restore.h"

class Announcer;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTableView;
class RecordTableModel;

class CatalogueWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit CatalogueWindow(QWidget* parent = nullptr);

  // Shows the file; on failure says why in a message and keeps what was shown.
  bool openFile(const QString& path);
  // The standard file dialog, then openFile().
  void askForFile();
  const QString& fileName() const { return path_; }
  Announcer* announcer() const { return announcer_; }

  // How many recent files Open Recent lists.
  static constexpr int kRecentFiles = 8;

 private:
  void buildActions();
  QWidget* buildSearchBar();
  void rememberRecent(const QString& path);
  void fillRecentMenu();

  void search();
  void announceTotals();
  void showTotals();
  void updateActions();

  std::vector<std::uint32_t> selectedRecords() const;
  // What the user selected, with the selected videos a search hides; the current video.
  std::vector<std::uint32_t> wantedSelection() const;
  std::optional<std::uint32_t> wantedCurrent() const;
  void saveSelection();
  void restoreSelection();
  void selectRecords(const std::vector<std::uint32_t>& records,
                     std::optional<std::uint32_t> current);

  void changeCurrent();
  void deleteSelected();
  void addVideo();
  void undo();
  // Makes the change, says `done` ("Video N added" for new videos) with the entry rules'
  // `notes`; on failure says why. Returns the index of the first video added (the file's size
  // when none was), or nothing when the change failed.
  std::optional<std::uint32_t> change(const CollectionChange& change, QString done,
                                      const QString& notes);
  void reload();
  void watchFile();
  void checkFile();
  void fail(const QString& what, const QString& why);

  RecordTableModel* model_;
  QTableView* table_;
  QLineEdit* filter_;
  QSpinBox *yearFrom_, *yearTo_, *lengthFrom_, *lengthTo_;
  QLabel* totals_;
  Announcer* announcer_;
  QMenu* recentMenu_ = nullptr;
  QAction *openAction_ = nullptr, *undoAction_ = nullptr, *changeAction_ = nullptr,
          *deleteAction_ = nullptr, *addAction_ = nullptr, *findAction_ = nullptr,
          *reloadAction_ = nullptr;
  QTimer announceTimer_, checkTimer_;
  QFileSystemWatcher watcher_;

  QString path_;
  RecordFileIdentity identity_;  // the file as it was last read
  // The file the last change of this window put in place and the one it kept as backup, while
  // Undo may bring back the one before it (both names still hold those files), with what the
  // change was.
  std::optional<ChangeSeen> undoable_;
  QString undoText_;
  // Kept over a reset of the table's rows: the records selected and the current one.
  std::vector<std::uint32_t> keptSelection_;
  std::optional<std::uint32_t> keptCurrent_;
  // The current row only stands in for the current video, which a search hides.
  bool standInCurrent_ = false;
  bool restoring_ = false;  // the selection is being put back, not changed by the user
};
