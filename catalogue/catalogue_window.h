// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The catalogue: one record file as a table to search, sort, change and count. The window shows
// the open collection (collection_document.h), which holds the file, its changes and their undo,
// what the file watch finds and the videos chosen, and hands it the user's actions. Every change
// puts a new file in the file's place and keeps the one before as NAME~; Undo and Redo go back
// and forth through the session's changes as long as no other program has changed the file since.
// A change made by another program shows within a second, with the search and the selection
// kept; a file that went away or can no longer be read is said in a bar above the table.
//
// Its parts live by job: catalogue_window.cpp the window, its menus, its bars and what the file
// watch found; table_selection.cpp the search, the sort, the totals and the selection kept;
// file_actions.cpp open, new, import, export, print and the statistics; change_actions.cpp the
// changes, the repair, undo and redo.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

#include "catalogue/collection_document.h"
#include "catalogue/collection_export.h"
#include "catalogue/collection_file.h"

class Announcer;
class QAction;
class QActionGroup;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QMenu;
class QTableView;
class RecordTableModel;
class SearchBar;
class StatisticsWindow;

class CatalogueWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit CatalogueWindow(QWidget* parent = nullptr);

  // Shows the file; on failure says why in a message and keeps what was shown. Returns whether
  // it is shown.
  bool openFile(const QString& path);
  // The standard file dialog, then openFile().
  void askForFile();
  // What the window says to a screen reader, and the open collection it shows.
  Announcer* announcer() const { return announcer_; }
  CollectionDocument* document() const { return document_; }

  // Shows what importing `sheet` (a CSV or a workbook) would store, and stores it all, or
  // nothing, once the user says so: one change, which Undo takes back whole. Nothing on a
  // read-only file or none.
  void importFrom(const QString& sheet);
  // The standard file dialog for a sheet, then importFrom().
  void askForImport();
  // A save dialog for a new, empty record file, then newCollection().
  void askForNewCollection();
  // Makes `path` an empty record file and opens it; a file there already is opened as it is (and
  // refused in a message when it is no collection). Returns whether it is shown.
  bool newCollection(const QString& path);

  // Writes the videos shown, in their order (or, `whole`, every video in the file's order), to
  // `path` as its extension asks (else as `kind`); says what was done or why not. Returns
  // whether it was written.
  bool exportTo(const QString& path, bool whole, std::optional<ExportKind> kind = std::nullopt);
  // The standard save dialog with a filter for each kind, then exportTo().
  void askForExport();
  void print();
  void printPreview();
  // View > Statistics: the window of the numbers of the videos shown, made on first use.
  void showStatistics();

  // How many recent files Open Recent lists.
  static constexpr int kRecentFiles = 8;

 private:
  // catalogue_window.cpp: the window, its menus and bars.
  // Remembers the window's size, the columns' widths and the sort for the next start.
  void closeEvent(QCloseEvent* event) override;
  void restoreLayout();
  void about();
  void buildActions();
  void buildViewMenu();
  QWidget* buildMessageBar();
  // Shows `text` in the bar above the table and says it to a screen reader; empty hides the bar.
  void showMessage(const QString& text);
  void updateActions();
  // File > Reload, and what the file watch found (CollectionDocument::lookAgain), said in the bar.
  void reload();
  void checkFile();
  // The title and the read-only mark as the document is now.
  void showFileState();
  // A warning: `what` was not done, `why`.
  void fail(const QString& what, const QString& why);

  // table_selection.cpp: the search, the sort, the totals and the selection kept.
  void search();
  void sortBy(int column, Qt::SortOrder order);
  void sorted();
  // The file's name, and the search's text when there is one: what a print or an export is of.
  QString printTitle() const;
  void announceTotals();
  void showTotals();
  // The records selected in the table, in the file's order.
  std::vector<std::uint32_t> selectedRecords() const;
  // Hands the document the selection before the rows change, and shows it again after.
  void saveSelection();
  void restoreSelection();
  void selectRecords(const std::vector<std::uint32_t>& records,
                     std::optional<std::uint32_t> current);

  // file_actions.cpp: files in and out.
  void dragEnterEvent(QDragEnterEvent* event) override;
  // A collection dropped is opened; any other file is taken for a sheet to import.
  void dropEvent(QDropEvent* event) override;
  void rememberRecent(const QString& path);
  void fillRecentMenu();

  // change_actions.cpp: the changes.
  void changeCurrent();
  void deleteSelected();
  // Makes every damaged record whole by the least change (storage/rules/record_shape.h), as one
  // change that Undo takes back; a message names each record changed, with its texts before and
  // after.
  void repair();
  void addVideo();
  void undo();
  void redo();
  void goThroughHistory(bool forward);
  // Makes the change named `name` for the Edit menu and says `done` with the entry rules'
  // `notes`; a new video's (empty `name`) are named by its number once it is stored.
  // Gives the index of the first video added (the file's size when none was), or the failure's
  // words.
  struct Made {
    std::optional<std::uint32_t> firstAdded;
    QString failure;
    QString notice;  // what the entry rules changed, for a message of its own
  };
  Made change(const CollectionChange& change, const QString& name, QString done,
              const QString& notes);
  // For a dialog that stays open on a failure: the failure's words, or nothing once done (the
  // first video added then in lastAdded_, and what to tell in notice_ for tellNotice()).
  std::optional<QString> changeFromDialog(const CollectionChange& change, const QString& name,
                                          const QString& done, const QString& notes);
  void tellNotice();

  CollectionDocument* document_;
  RecordTableModel* model_;
  QTableView* table_;
  QFrame* messageBar_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* readOnly_ = nullptr;
  StatisticsWindow* statistics_ = nullptr;
  SearchBar* search_ = nullptr;
  QLabel* totals_;
  Announcer* announcer_;
  QMenu* recentMenu_ = nullptr;
  QAction *openAction_ = nullptr, *undoAction_ = nullptr, *redoAction_ = nullptr,
          *changeAction_ = nullptr, *deleteAction_ = nullptr, *addAction_ = nullptr,
          *findAction_ = nullptr, *reloadAction_ = nullptr, *importAction_ = nullptr,
          *exportAction_ = nullptr, *printAction_ = nullptr, *previewAction_ = nullptr,
          *descendingAction_ = nullptr, *repairAction_ = nullptr;
  QActionGroup* sortGroup_ = nullptr;
  QTimer announceTimer_;

  // The current row only stands in for the current video, which a search hides.
  bool standInCurrent_ = false;
  bool restoring_ = false;       // the selection is being put back, not changed by the user
  bool selectionSaved_ = false;  // kept before the records were replaced
  bool fromTheTop_ = false;      // a sort is under way
  bool fileTrouble_ = false;     // the bar says the file went or cannot be read
  QString notice_;
  std::uint32_t lastAdded_ = 0;
};
