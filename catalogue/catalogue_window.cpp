// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The window itself: its table, bars and menus, its layout kept for the next start, and what the
// file watch found, said in the bar above the table.
#include "catalogue/catalogue_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/record_table_model.h"
#include "catalogue/search_bar.h"
#include "session/announcer.h"

namespace {

// The names under which closeEvent writes the layout and restoreLayout reads it. After a change of
// name the next start finds no value, and the sizes set in the constructor stay.
const char* const kGeometryKey = "window/geometry";
const char* const kColumnsKey = "window/columns";
// The search waits for a pause in the typing before the totals are said.
constexpr int kAnnounceDelayMs = 700;

}  // namespace

// The order of the steps matters. model_ is asked of document_, so the class has to declare
// document_ first, as members are initialised in the order of their declaration. The table, the
// search bar and the labels have to exist before buildActions and buildViewMenu connect to them,
// and every action before the first updateActions, which uses them all without asking whether they
// are there.
CatalogueWindow::CatalogueWindow(QWidget* parent)
    : QMainWindow(parent),
      document_(new CollectionDocument(this)),
      model_(document_->model()),
      table_(new QTableView(this)),
      announcer_(new Announcer(this, [this] { return isVisible(); })) {
  setWindowTitle(tr("Video Records Catalogue"));
  setAcceptDrops(true);

  // Comes before everything that concerns columns or the selection: the header has no sections to
  // size without a model, and setModel gives the table a new selection model, so connections made
  // to an earlier one would not follow.
  table_->setModel(model_);
  table_->setObjectName(QStringLiteral("videos"));
  table_->setAccessibleName(tr("Videos"));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // No editing in the cells, so a double click is free to call changeCurrent, connected below.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  // Before the table's own sort: the rows put back after it are seen from the top.
  connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this] { fromTheTop_ = true; });
  // From here on the table sorts at the header's signal too. Slots run in the order they were
  // connected, so one click on a header first sets fromTheTop_, then sorts the rows, then calls
  // sorted(), which finds them in their new order.
  table_->setSortingEnabled(true);
  connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          &CatalogueWindow::sorted);
  table_->sortByColumn(RecordTableModel::numberColumn, Qt::AscendingOrder);
  table_->verticalHeader()->hide();
  // Rows of one height: a large file is laid out without measuring each row.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  QHeaderView* header = table_->horizontalHeader();
  // Widths are counted in digits of the table's font, so they grow with it: with a digit 8 pixels
  // wide the number column gets 64 and the owner column 144.
  const int digit = table_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->resizeSection(RecordTableModel::numberColumn, digit * 8);
  header->resizeSection(RecordTableModel::titleColumn, digit * 30);
  header->resizeSection(RecordTableModel::ownerColumn, digit * 18);
  header->resizeSection(RecordTableModel::lengthColumn, digit * 9);
  header->resizeSection(RecordTableModel::yearColumn, digit * 7);
  // Comes after the general Interactive mode, which would undo it. A stretched section takes the
  // room the others leave, so the 30 digits above do not fix the title's width.
  header->setSectionResizeMode(RecordTableModel::titleColumn, QHeaderView::Stretch);
  connect(table_, &QTableView::doubleClicked, this, &CatalogueWindow::changeCurrent);
  // The selection is kept while the records are still the ones it was made in.
  connect(document_, &CollectionDocument::recordsAboutToBeReplaced, this, [this] {
    // Saved now, while the model still holds the old records. The flag keeps the handler of
    // modelAboutToBeReset below from saving a second time, over this selection, when the same
    // replacement resets the model.
    saveSelection();
    selectionSaved_ = true;
  });
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    // A reset that the document did not announce, so nothing has been saved for it yet.
    if (!selectionSaved_) saveSelection();
  });
  // Connected after setModel, so the table and its selection model have handled the reset first.
  // They drop their selection at a reset, and one put back before that would be lost.
  connect(model_, &QAbstractItemModel::modelReset, this, &CatalogueWindow::restoreSelection);
  connect(model_, &RecordTableModel::rowsChosen, this, &CatalogueWindow::showTotals);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CatalogueWindow::updateActions);
  connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    // Changes of the current cell made while restoring_ is set are the window's own and leave the
    // flag alone.
    if (!restoring_) standInCurrent_ = false;  // the user moved on
    updateActions();
  });

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  search_ = new SearchBar(this);
  connect(search_, &SearchBar::changed, this, &CatalogueWindow::search);
  layout->addWidget(search_);
  layout->addWidget(buildMessageBar());
  layout->addWidget(table_);
  setCentralWidget(central);

  // The totals on the right, so that a message of the status bar has room on the left.
  totals_ = new QLabel(this);
  totals_->setObjectName(QStringLiteral("totals"));
  readOnly_ = new QLabel(tr("Read-only"), this);
  readOnly_->setObjectName(QStringLiteral("readOnly"));
  readOnly_->hide();
  statusBar()->addPermanentWidget(readOnly_);
  statusBar()->addPermanentWidget(totals_);
  buildActions();
  buildViewMenu();

  announceTimer_.setSingleShot(true);
  // Starting a running timer begins its interval anew: starts at 0 and at 500 ms give a single
  // timeout, at 1200 ms.
  announceTimer_.setInterval(kAnnounceDelayMs);
  connect(&announceTimer_, &QTimer::timeout, this, &CatalogueWindow::announceTotals);
  connect(document_, &CollectionDocument::fileTouched, this, &CatalogueWindow::checkFile);
  connect(document_, &CollectionDocument::historyChanged, this, &CatalogueWindow::updateActions);

  showTotals();
  updateActions();
  resize(900, 600);
  // Last, so that a remembered size replaces the 900 by 600 above, and so that the sort it may
  // cause finds the menus and labels built.
  restoreLayout();
}

// On a first start both values are empty: restoreGeometry and restoreState then refuse them and
// change nothing, so the constructor's size, widths and sort by number remain.
void CatalogueWindow::restoreLayout() {
  const QSettings settings;
  restoreGeometry(settings.value(kGeometryKey).toByteArray());
  QHeaderView* header = table_->horizontalHeader();
  if (header->restoreState(settings.value(kColumnsKey).toByteArray())) {
    // The title column takes the room left over, whatever was remembered.
    header->setSectionResizeMode(RecordTableModel::titleColumn, QHeaderView::Stretch);
    // The rows are sorted by the column and order that the restored header shows, so that its
    // arrow and the rows agree.
    table_->sortByColumn(header->sortIndicatorSection(), header->sortIndicatorOrder());
  }
}

void CatalogueWindow::closeEvent(QCloseEvent* event) {
  QSettings settings;
  settings.setValue(kGeometryKey, saveGeometry());
  // The header's state holds the sort column and order besides the widths, which is how
  // restoreLayout can sort as before.
  settings.setValue(kColumnsKey, table_->horizontalHeader()->saveState());
  QMainWindow::closeEvent(event);
}

void CatalogueWindow::about() {
  // The text is shown as HTML, hence the escaping of the version: a "<" in it would otherwise be
  // read as the start of a tag.
  QMessageBox::about(
      this, tr("About Video Records Catalogue"),
      tr("<p><b>Video Records Catalogue</b> %1</p>"
         "<p>The videos of a record file as a table to search, sort, change, import, export, "
         "print and count.</p>"
         "<p>Free software under the MIT licence. Copyright: The Video Records authors.</p>"
         "<p>The manual: <tt>man video-records-catalogue</tt>, and the README of Video "
         "Records.</p>")
          .arg(QCoreApplication::applicationVersion().toHtmlEscaped()));
}

void CatalogueWindow::buildActions() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("&New Collection..."), this, &CatalogueWindow::askForNewCollection);
  openAction_ = file->addAction(tr("&Open..."), this, &CatalogueWindow::askForFile);
  openAction_->setShortcut(QKeySequence::Open);
  recentMenu_ = file->addMenu(tr("Open &Recent"));
  // Filled each time just before it opens, so the entries need no upkeep in between.
  connect(recentMenu_, &QMenu::aboutToShow, this, &CatalogueWindow::fillRecentMenu);
  reloadAction_ = file->addAction(tr("Re&load"), this, &CatalogueWindow::reload);
  reloadAction_->setShortcut(QKeySequence::Refresh);
  file->addSeparator();
  importAction_ = file->addAction(tr("&Import..."), this, &CatalogueWindow::askForImport);
  importAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  exportAction_ = file->addAction(tr("&Export..."), this, &CatalogueWindow::askForExport);
  exportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  printAction_ = file->addAction(tr("&Print..."), this, &CatalogueWindow::print);
  printAction_->setShortcut(QKeySequence::Print);
  previewAction_ = file->addAction(tr("Print Pre&view..."), this, &CatalogueWindow::printPreview);
  // The damaged collection's repair goes here, between the files' ways out and Quit.
  file->addSeparator();
  repairAction_ = file->addAction(tr("Rep&air"), this, &CatalogueWindow::repair);
  file->addSeparator();
  // Goes through close(), and so through closeEvent, which saves the layout.
  QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  undoAction_ = edit->addAction(tr("&Undo"), this, &CatalogueWindow::undo);
  undoAction_->setShortcut(QKeySequence::Undo);
  redoAction_ = edit->addAction(tr("&Redo"), this, &CatalogueWindow::redo);
  redoAction_->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  edit->addSeparator();
  addAction_ = edit->addAction(tr("&Add Video..."), this, &CatalogueWindow::addVideo);
  // Ctrl+N adds a video, the more frequent task, so New Collection has no shortcut: two enabled
  // actions with the same keys would be ambiguous and neither would run.
  addAction_->setShortcut(QKeySequence::New);
  changeAction_ = edit->addAction(tr("&Change Video..."), this, &CatalogueWindow::changeCurrent);
  // Return and the Enter of the number pad are two different keys to Qt.
  changeAction_->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  deleteAction_ = edit->addAction(tr("&Delete Videos..."), this, &CatalogueWindow::deleteSelected);
  deleteAction_->setShortcut(QKeySequence::Delete);
  // Return and Delete belong to the table: in the search box they edit the text.
  for (QAction* action : {changeAction_, deleteAction_}) {
    action->setShortcutContext(Qt::WidgetShortcut);
    // With the widget context a shortcut works only while a widget that holds the action has the
    // focus, so being in the menu is not enough: the table has to hold it as well.
    table_->addAction(action);
  }
  edit->addSeparator();
  QAction* all = edit->addAction(tr("Select &All"), table_, &QTableView::selectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setShortcutContext(Qt::WidgetShortcut);
  table_->addAction(all);
  findAction_ = edit->addAction(tr("&Find"), search_, &SearchBar::focusFind);
  findAction_->setShortcut(QKeySequence::Find);
  // Escape in the search box shows every video again and goes back to the table; Down goes to
  // the table with the search kept; Escape in the table goes back to the search.
  connect(search_, &SearchBar::cleared, this,
          [this] { table_->setFocus(Qt::ShortcutFocusReason); });
  connect(search_, &SearchBar::down, this, [this] {
    // A table without a current cell would take the focus with no row to start from, so the first
    // row becomes current. An existing current cell is kept, and with no rows only the focus
    // moves.
    if (!table_->currentIndex().isValid() && model_->rowCount() > 0) {
      table_->setCurrentIndex(model_->index(0, RecordTableModel::titleColumn));
    }
    table_->setFocus(Qt::ShortcutFocusReason);
  });
  auto* back = new QAction(tr("Back to the search"), table_);
  back->setShortcut(QKeySequence::Cancel);
  back->setShortcutContext(Qt::WidgetShortcut);
  connect(back, &QAction::triggered, search_, &SearchBar::focusFind);
  table_->addAction(back);
}

void CatalogueWindow::buildViewMenu() {
  QMenu* view = menuBar()->addMenu(tr("&View"));
  QAction* statistics =
      view->addAction(tr("S&tatistics..."), this, &CatalogueWindow::showStatistics);
  statistics->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  view->addSeparator();
  QMenu* sortMenu = view->addMenu(tr("&Sort by"));
  sortGroup_ = new QActionGroup(this);
  // In the order of the model's columns, with at least columnTotal entries, as the loop takes the
  // name by column number. QT_TR_NOOP only marks the texts for translation; tr() in the loop looks
  // them up.
  const char* const names[] = {QT_TR_NOOP("&Number"), QT_TR_NOOP("&Title"), QT_TR_NOOP("&Owner"),
                               QT_TR_NOOP("&Length"), QT_TR_NOOP("&Year")};
  // The digit keys have consecutive codes, so column 0 gets Ctrl+1 and column 4 gets Ctrl+5. This
  // holds for nine columns at most.
  for (int column = 0; column < RecordTableModel::columnTotal; ++column) {
    QAction* by = sortMenu->addAction(tr(names[column]));
    by->setCheckable(true);
    by->setData(column);
    by->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + column)));
    // The group is exclusive, as is the default: checking one column unchecks the one before.
    sortGroup_->addAction(by);
    // descendingAction_ is created only after this loop. That works because the lambda holds the
    // window and reads the member when the entry is chosen; the column is copied, as the loop
    // variable is gone by then.
    connect(by, &QAction::triggered, this, [this, column] {
      sortBy(column, descendingAction_->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
  }
  // setChecked does not emit triggered, so this sets the mark without sorting.
  sortGroup_->actions().front()->setChecked(true);
  sortMenu->addSeparator();
  // Menus stand in the bar in the order they are added, so Help, added after View, comes last.
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("&About Video Records Catalogue"), this, &CatalogueWindow::about);
  descendingAction_ = sortMenu->addAction(tr("&Descending"));
  descendingAction_->setCheckable(true);
  // triggered hands over the new state of the check mark. The column stays the one the header
  // shows.
  connect(descendingAction_, &QAction::triggered, this, [this](bool descending) {
    sortBy(table_->horizontalHeader()->sortIndicatorSection(),
           descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  });
}

QWidget* CatalogueWindow::buildMessageBar() {
  messageBar_ = new QFrame(this);
  messageBar_->setObjectName(QStringLiteral("messageBar"));
  messageBar_->setFrameShape(QFrame::StyledPanel);
  // Without this a child widget does not paint its own background, and the tooltip colour set
  // below would not show.
  messageBar_->setAutoFillBackground(true);
  QPalette colours = messageBar_->palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
  colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
  messageBar_->setPalette(colours);
  auto* row = new QHBoxLayout(messageBar_);
  message_ = new QLabel(messageBar_);
  message_->setObjectName(QStringLiteral("message"));
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // After the interaction flags, since setting those changes the label's focus policy too. Tab
  // then reaches the message, so that it can be read and copied without a mouse.
  message_->setFocusPolicy(Qt::TabFocus);
  auto* close = new QToolButton(messageBar_);
  close->setText(tr("&Dismiss"));
  close->setAccessibleName(tr("Dismiss the message"));
  connect(close, &QToolButton::clicked, this, [this] { showMessage({}); });
  row->addWidget(message_, 1);
  row->addWidget(close);
  messageBar_->hide();
  return messageBar_;
}

// An empty text hides the bar and is not announced. Every call clears fileTrouble_, so a caller
// reporting trouble with the file sets the flag after the call; set before, it would be lost.
void CatalogueWindow::showMessage(const QString& text) {
  fileTrouble_ = false;
  message_->setText(text);
  message_->setAccessibleName(text);
  messageBar_->setVisible(!text.isEmpty());
  if (!text.isEmpty()) announcer_->say(text);
}

void CatalogueWindow::updateActions() {
  const bool open = document_->isOpen();
  // A collection the user may not write is looked at only: its changes are not offered.
  const bool writable = document_->isWritable();
  // Whole rows are selected, so this is the number of videos, not of cells.
  const std::size_t selected = open ? table_->selectionModel()->selectedRows().size() : 0;
  addAction_->setEnabled(writable);
  importAction_->setEnabled(writable);
  reloadAction_->setEnabled(open);
  repairAction_->setEnabled(writable);
  for (QAction* out : {exportAction_, printAction_, previewAction_}) out->setEnabled(open);
  // The current row is enough for a change, while Delete below needs a real selection: with a
  // current cell and nothing selected, Change is offered and Delete is not. Three selected rows
  // make the text "Change 3 Videos...".
  changeAction_->setEnabled(writable && (selected > 0 || table_->currentIndex().isValid()));
  changeAction_->setText(selected > 1 ? tr("&Change %1 Videos...").arg(selected)
                                      : tr("&Change Video..."));
  deleteAction_->setEnabled(writable && selected > 0);
  undoAction_->setEnabled(writable && document_->canUndo());
  undoAction_->setText(document_->canUndo() ? tr("&Undo %1").arg(document_->undoName())
                                            : tr("&Undo"));
  redoAction_->setEnabled(writable && document_->canRedo());
  redoAction_->setText(document_->canRedo() ? tr("&Redo %1").arg(document_->redoName())
                                            : tr("&Redo"));
}

void CatalogueWindow::reload() {
  // A value means failure and holds the reason. The title and the actions are then left as they
  // were, since showFileState is not reached.
  if (const std::optional<QString> failure = document_->reload()) {
    showMessage(tr("%1 could not be read again: %2. The videos shown are as they were read "
                   "last.")
                    .arg(document_->fileName(), *failure));
    fileTrouble_ = true;
    return;
  }
  showFileState();
}

// Runs when the document reports its file touched. fileTrouble_ tells whether the bar holds a
// message about a missing or unreadable file: only such a message is taken away here once the file
// is back, and others stay until dismissed or replaced.
void CatalogueWindow::checkFile() {
  const CollectionDocument::Look found = document_->lookAgain();
  switch (found.kind) {
    case CollectionDocument::Look::same:
      // The very file read last is back (renamed back, say).
      if (fileTrouble_) showMessage({});
      return;
    case CollectionDocument::Look::gone:
      showMessage(tr("%1 is no longer there: it was moved, renamed or deleted. The videos shown "
                     "are as they were read last.")
                      .arg(document_->path()));
      fileTrouble_ = true;
      return;
    case CollectionDocument::Look::unreadable:
      showMessage(tr("%1 was replaced or changed and can no longer be read: %2. The videos shown "
                     "are as they were read last.")
                      .arg(document_->fileName(), found.failure));
      fileTrouble_ = true;
      return;
    case CollectionDocument::Look::readAgain:
      break;
  }
  // Before showFileState, which may put its own read-only message in the bar; clearing afterwards
  // would wipe that out.
  if (fileTrouble_) showMessage({});  // it is back
  showFileState();
  // Only spoken, not shown in the bar. The totals are taken from the label in the status bar.
  announcer_->say(tr("The file was changed by another program. %1").arg(totals_->text()));
}

void CatalogueWindow::showFileState() {
  const bool readOnly = document_->isReadOnly();
  // The label still shows the state before this call, so the message appears only when the file
  // turns read-only, not at each later read. isHidden is used because isVisible would also be
  // false while the window itself is not shown. The label must therefore be updated after this
  // test.
  if (readOnly && readOnly_->isHidden()) {
    showMessage(tr("%1 is read-only: its videos can be searched and shown, not changed.")
                    .arg(document_->fileName()));
  }
  readOnly_->setVisible(readOnly);
  const QString name = document_->fileName();
  setWindowTitle(readOnly ? tr("%1 (read-only) – Video Records Catalogue").arg(name)
                          : tr("%1 – Video Records Catalogue").arg(name));
  // Whether the file may be written can have changed with this read, and most actions depend on
  // it.
  updateActions();
}

// Returns only when the user has closed the box. Until then exec handles events itself, so timers
// and the file watch can still call this window's slots.
void CatalogueWindow::fail(const QString& what, const QString& why) {
  QMessageBox box(QMessageBox::Warning, tr("Video Records Catalogue"), what, QMessageBox::Ok, this);
  box.setInformativeText(why);
  box.exec();
}
