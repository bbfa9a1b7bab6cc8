// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/catalogue_window.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "catalogue/import_dialog.h"
#include "catalogue/record_table_model.h"
#include "catalogue/statistics_window.h"
#include "catalogue/table_print.h"
#include "catalogue/video_dialog.h"
#include "catalogue/videos_text.h"
#include "session/announcer.h"
#include "storage/file/record_reader.h"
#include "storage/rules/collection_stats.h"
#include "storage/rules/count_text.h"
#include "storage/rules/display_text.h"
#include "storage/rules/entry_change_notes.h"
#include "storage/rules/record_fields.h"
#include "storage/rules/record_shape.h"
#include "storage/rules/record_text.h"

namespace {

const char* const kRecentKey = "recentFiles";
const char* const kGeometryKey = "window/geometry";
const char* const kColumnsKey = "window/columns";
constexpr int kNamedInConfirmation = 10;
// The search waits for a pause in the typing before the totals are said.
constexpr int kAnnounceDelayMs = 700;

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

bool sameBytes(const Selection& a, const Selection& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A spin box that reads "any" at its lowest value, which leaves that end of a range open.
QSpinBox* rangeBox(QWidget* parent, int most, const QString& name) {
  auto* box = new QSpinBox(parent);
  box->setRange(0, most);
  box->setSpecialValueText(QObject::tr("any"));
  box->setAccessibleName(name);
  return box;
}

// A text box that a screen reader hears as it gets the focus by Tab or a shortcut. A line edit
// selects its text as that focus comes in, before the focus itself is announced; Orca then takes
// the selection for the move and says nothing of the box. So the text is selected after.
class SearchBox : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    const Qt::FocusReason reason = event->reason();
    QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason) {
      QTimer::singleShot(0, this, &QLineEdit::selectAll);
    }
  }
};

}  // namespace

CatalogueWindow::CatalogueWindow(QWidget* parent)
    : QMainWindow(parent),
      document_(new CollectionDocument(this)),
      model_(document_->model()),
      table_(new QTableView(this)),
      announcer_(new Announcer(this, [this] { return isVisible(); })) {
  setWindowTitle(tr("Video Records Catalogue"));
  setAcceptDrops(true);

  table_->setModel(model_);
  table_->setObjectName(QStringLiteral("videos"));
  table_->setAccessibleName(tr("Videos"));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  // Before the table's own sort: the rows put back after it are seen from the top.
  connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this] { fromTheTop_ = true; });
  table_->setSortingEnabled(true);
  connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          &CatalogueWindow::sorted);
  table_->sortByColumn(RecordTableModel::numberColumn, Qt::AscendingOrder);
  table_->verticalHeader()->hide();
  // Rows of one height: a large file is laid out without measuring each row.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  QHeaderView* header = table_->horizontalHeader();
  const int digit = table_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->resizeSection(RecordTableModel::numberColumn, digit * 8);
  header->resizeSection(RecordTableModel::titleColumn, digit * 30);
  header->resizeSection(RecordTableModel::ownerColumn, digit * 18);
  header->resizeSection(RecordTableModel::lengthColumn, digit * 9);
  header->resizeSection(RecordTableModel::yearColumn, digit * 7);
  header->setSectionResizeMode(RecordTableModel::titleColumn, QHeaderView::Stretch);
  connect(table_, &QTableView::doubleClicked, this, &CatalogueWindow::changeCurrent);
  // The selection is kept while the records are still the ones it was made in.
  connect(document_, &CollectionDocument::recordsAboutToBeReplaced, this, [this] {
    saveSelection();
    selectionSaved_ = true;
  });
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    if (!selectionSaved_) saveSelection();
  });
  connect(model_, &QAbstractItemModel::modelReset, this, &CatalogueWindow::restoreSelection);
  connect(model_, &RecordTableModel::rowsChosen, this, &CatalogueWindow::showTotals);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CatalogueWindow::updateActions);
  connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (!restoring_) standInCurrent_ = false;  // the user moved on
    updateActions();
  });

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(buildSearchBar());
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
  announceTimer_.setInterval(kAnnounceDelayMs);
  connect(&announceTimer_, &QTimer::timeout, this, &CatalogueWindow::announceTotals);
  connect(document_, &CollectionDocument::fileTouched, this, &CatalogueWindow::checkFile);
  connect(document_, &CollectionDocument::historyChanged, this, &CatalogueWindow::updateActions);

  showTotals();
  updateActions();
  resize(900, 600);
  restoreLayout();
}

void CatalogueWindow::restoreLayout() {
  const QSettings settings;
  restoreGeometry(settings.value(kGeometryKey).toByteArray());
  QHeaderView* header = table_->horizontalHeader();
  if (header->restoreState(settings.value(kColumnsKey).toByteArray())) {
    // The title column takes the room left over, whatever was remembered.
    header->setSectionResizeMode(RecordTableModel::titleColumn, QHeaderView::Stretch);
    table_->sortByColumn(header->sortIndicatorSection(), header->sortIndicatorOrder());
  }
}

void CatalogueWindow::closeEvent(QCloseEvent* event) {
  QSettings settings;
  settings.setValue(kGeometryKey, saveGeometry());
  settings.setValue(kColumnsKey, table_->horizontalHeader()->saveState());
  QMainWindow::closeEvent(event);
}

void CatalogueWindow::about() {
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

QWidget* CatalogueWindow::buildSearchBar() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  filter_ = new SearchBox(bar);
  filter_->setObjectName(QStringLiteral("find"));
  filter_->setPlaceholderText(tr("Title or owner"));
  filter_->setClearButtonEnabled(true);
  filter_->setAccessibleName(tr("Find"));
  filter_->setAccessibleDescription(
      tr("Shows the videos whose title or owner holds the text, ignoring case and accents"));
  // Alt+N: Alt+F opens the File menu.
  auto* findLabel = new QLabel(tr("Fi&nd:"), bar);
  findLabel->setBuddy(filter_);

  yearFrom_ = rangeBox(bar, 9999, tr("Years from"));
  yearFrom_->setObjectName(QStringLiteral("yearsFrom"));
  yearTo_ = rangeBox(bar, 9999, tr("Years to"));
  yearTo_->setObjectName(QStringLiteral("yearsTo"));
  constexpr int kMostMinutes = 24 * 60 - 1;
  lengthFrom_ = rangeBox(bar, kMostMinutes, tr("Length from, minutes"));
  lengthTo_ = rangeBox(bar, kMostMinutes, tr("Length to, minutes"));
  lengthFrom_->setObjectName(QStringLiteral("lengthFrom"));
  lengthTo_->setObjectName(QStringLiteral("lengthTo"));
  lengthFrom_->setSuffix(tr(" min"));
  lengthTo_->setSuffix(tr(" min"));
  auto* yearLabel = new QLabel(tr("&Years:"), bar);
  yearLabel->setBuddy(yearFrom_);
  auto* lengthLabel = new QLabel(tr("&Length:"), bar);
  lengthLabel->setBuddy(lengthFrom_);

  row->addWidget(findLabel);
  row->addWidget(filter_, 1);
  row->addWidget(yearLabel);
  row->addWidget(yearFrom_);
  row->addWidget(new QLabel(tr("to"), bar));
  row->addWidget(yearTo_);
  row->addWidget(lengthLabel);
  row->addWidget(lengthFrom_);
  row->addWidget(new QLabel(tr("to"), bar));
  row->addWidget(lengthTo_);

  connect(filter_, &QLineEdit::textChanged, this, &CatalogueWindow::search);
  for (QSpinBox* box : {yearFrom_, yearTo_, lengthFrom_, lengthTo_}) {
    connect(box, &QSpinBox::valueChanged, this, &CatalogueWindow::search);
  }
  return bar;
}

void CatalogueWindow::buildActions() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("&New Collection..."), this, &CatalogueWindow::askForNewCollection);
  openAction_ = file->addAction(tr("&Open..."), this, &CatalogueWindow::askForFile);
  openAction_->setShortcut(QKeySequence::Open);
  recentMenu_ = file->addMenu(tr("Open &Recent"));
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
  addAction_->setShortcut(QKeySequence::New);
  changeAction_ = edit->addAction(tr("&Change Video..."), this, &CatalogueWindow::changeCurrent);
  changeAction_->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  deleteAction_ = edit->addAction(tr("&Delete Videos..."), this, &CatalogueWindow::deleteSelected);
  deleteAction_->setShortcut(QKeySequence::Delete);
  // Return and Delete belong to the table: in the search box they edit the text.
  for (QAction* action : {changeAction_, deleteAction_}) {
    action->setShortcutContext(Qt::WidgetShortcut);
    table_->addAction(action);
  }
  edit->addSeparator();
  QAction* all = edit->addAction(tr("Select &All"), table_, &QTableView::selectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setShortcutContext(Qt::WidgetShortcut);
  table_->addAction(all);
  findAction_ =
      edit->addAction(tr("&Find"), this, [this] { filter_->setFocus(Qt::ShortcutFocusReason); });
  findAction_->setShortcut(QKeySequence::Find);
  // Escape in the search box shows every video again and goes back to the table; Down goes to
  // the table with the search kept; Escape in the table goes back to the search.
  auto* clear = new QAction(tr("Clear the search"), filter_);
  clear->setShortcut(QKeySequence::Cancel);
  clear->setShortcutContext(Qt::WidgetShortcut);
  connect(clear, &QAction::triggered, this, [this] {
    filter_->clear();
    table_->setFocus(Qt::ShortcutFocusReason);
  });
  filter_->addAction(clear);
  auto* down = new QAction(tr("To the videos"), filter_);
  down->setShortcut(Qt::Key_Down);
  down->setShortcutContext(Qt::WidgetShortcut);
  connect(down, &QAction::triggered, this, [this] {
    if (!table_->currentIndex().isValid() && model_->rowCount() > 0) {
      table_->setCurrentIndex(model_->index(0, RecordTableModel::titleColumn));
    }
    table_->setFocus(Qt::ShortcutFocusReason);
  });
  filter_->addAction(down);
  auto* back = new QAction(tr("Back to the search"), table_);
  back->setShortcut(QKeySequence::Cancel);
  back->setShortcutContext(Qt::WidgetShortcut);
  connect(back, &QAction::triggered, this, [this] { filter_->setFocus(Qt::ShortcutFocusReason); });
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
  const char* const names[] = {QT_TR_NOOP("&Number"), QT_TR_NOOP("&Title"), QT_TR_NOOP("&Owner"),
                               QT_TR_NOOP("&Length"), QT_TR_NOOP("&Year")};
  for (int column = 0; column < RecordTableModel::columnTotal; ++column) {
    QAction* by = sortMenu->addAction(tr(names[column]));
    by->setCheckable(true);
    by->setData(column);
    by->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + column)));
    sortGroup_->addAction(by);
    connect(by, &QAction::triggered, this, [this, column] {
      sortBy(column, descendingAction_->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
  }
  sortGroup_->actions().front()->setChecked(true);
  sortMenu->addSeparator();
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("&About Video Records Catalogue"), this, &CatalogueWindow::about);
  descendingAction_ = sortMenu->addAction(tr("&Descending"));
  descendingAction_->setCheckable(true);
  connect(descendingAction_, &QAction::triggered, this, [this](bool descending) {
    sortBy(table_->horizontalHeader()->sortIndicatorSection(),
           descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  });
}

void CatalogueWindow::showStatistics() {
  if (statistics_ == nullptr) statistics_ = new StatisticsWindow(model_, this);
  statistics_->setWindowTitle(
      tr("Statistics of %1").arg(document_->isOpen() ? printTitle() : tr("no file")));
  statistics_->recount();
  statistics_->show();
  statistics_->raise();
  statistics_->activateWindow();
}

void CatalogueWindow::sortBy(int column, Qt::SortOrder order) {
  table_->sortByColumn(column, order);
}

void CatalogueWindow::sorted() {
  // The menu says the order a header's click chose; the list is seen from its top, not from
  // the selected video (the newest first shows the newest).
  fromTheTop_ = false;
  if (sortGroup_ == nullptr) return;  // the first order, set before the menu is built
  const QHeaderView* header = table_->horizontalHeader();
  const int column = header->sortIndicatorSection();
  for (QAction* by : sortGroup_->actions()) by->setChecked(by->data().toInt() == column);
  descendingAction_->setChecked(header->sortIndicatorOrder() == Qt::DescendingOrder);
  table_->scrollToTop();
  // Again once the table has laid out its new rows, which scrolls to the current one.
  QTimer::singleShot(0, table_, &QTableView::scrollToTop);
}

QWidget* CatalogueWindow::buildMessageBar() {
  messageBar_ = new QFrame(this);
  messageBar_->setObjectName(QStringLiteral("messageBar"));
  messageBar_->setFrameShape(QFrame::StyledPanel);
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

void CatalogueWindow::showMessage(const QString& text) {
  fileTrouble_ = false;
  message_->setText(text);
  message_->setAccessibleName(text);
  messageBar_->setVisible(!text.isEmpty());
  if (!text.isEmpty()) announcer_->say(text);
}

bool CatalogueWindow::openFile(const QString& path) {
  const bool sameFile = QFileInfo(path).absoluteFilePath() == document_->path();
  if (const std::optional<QString> failure = document_->open(path)) {
    QString why = *failure;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (QStringList{"csv", "tsv", "txt", "xlsx", "ods"}.contains(suffix)) {
      why +=
          tr(". To bring the rows of a sheet into a collection, open the collection and use "
             "File > Import.");
    }
    fail(tr("The file could not be opened."), why);
    return false;
  }
  if (!sameFile) {
    table_->selectionModel()->clear();
    keptSelection_.clear();
    keptCurrent_.reset();
  }
  setWindowTitle(tr("%1 – Video Records Catalogue").arg(QFileInfo(document_->path()).fileName()));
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
  if (!chosen.isEmpty()) newCollection(chosen);
}

bool CatalogueWindow::newCollection(const QString& path) {
  // Never in place of a file that is there: that one is opened (and refused if no collection).
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno != EEXIST) {
    fail(tr("No collection was made."),
         tr("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
  }
  if (fd >= 0) ::close(fd);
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
  if (!document_->isOpen() || document_->isReadOnly()) return;
  ImportDialog preview(sheet, document_->path(), this);
  if (preview.exec() != QDialog::Accepted || preview.records().empty()) return;
  CollectionChange addition;
  addition.additions = preview.records();
  const QString what = preview.summary();
  const Made made = change(addition, tr("Import of %1").arg(what), tr("%1 imported").arg(what), {});
  if (!made.firstAdded) fail(tr("Nothing was imported."), made.failure);
}

void CatalogueWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() == 1 && urls.front().isLocalFile()) event->acceptProposedAction();
}

void CatalogueWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  const QString file = urls.front().toLocalFile();
  // A collection is opened; any other file is taken for a sheet to import.
  if (RecordReader::open(file.toStdString()) || !document_->isOpen()) {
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
  recent.removeAll(path);
  recent.prepend(path);
  while (recent.size() > kRecentFiles) recent.removeLast();
  settings.setValue(kRecentKey, recent);
}

void CatalogueWindow::fillRecentMenu() {
  recentMenu_->clear();
  const QStringList recent = QSettings().value(kRecentKey).toStringList();
  for (int i = 0; i < recent.size(); ++i) {
    const QString path = recent[i];
    // &1 to &8: each has a key of its own in the menu.
    recentMenu_->addAction(tr("&%1 %2").arg(i + 1).arg(path), this,
                           [this, path] { openFile(path); });
  }
  if (recent.isEmpty()) recentMenu_->addAction(tr("No recent files"))->setEnabled(false);
}

std::vector<std::uint32_t> CatalogueWindow::shownRows() const {
  std::vector<std::uint32_t> rows;
  rows.reserve(static_cast<std::size_t>(model_->rowCount()));
  for (int row = 0; row < model_->rowCount(); ++row) rows.push_back(model_->recordAt(row));
  return rows;
}

QString CatalogueWindow::printTitle() const {
  const QString name = QFileInfo(document_->path()).fileName();
  const QString text = filter_->text();
  return text.isEmpty() ? name : tr("%1, found by \u201C%2\u201D").arg(name, text);
}

bool CatalogueWindow::exportTo(const QString& path, bool whole, std::optional<ExportKind> kind) {
  if (!document_->isOpen()) return false;
  if (const std::optional<ExportKind> named = exportKindOf(path)) kind = named;
  if (!kind) {
    fail(tr("Nothing was exported."),
         tr("%1: name it .csv, .json, .xlsx or .pdf").arg(QFileInfo(path).fileName()));
    return false;
  }
  std::vector<std::uint32_t> rows;
  if (whole) {
    rows.resize(model_->records().size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint32_t>(i);
  } else {
    rows = shownRows();
  }
  LengthTotal total;
  for (const std::uint32_t row : rows) total.add(model_->records()[row]);
  const QString totals = tr("%1, total length %2")
                             .arg(videosText(total.videos), fromUtf8(lengthInWords(total.seconds)));
  const QString title = whole ? QFileInfo(document_->path()).fileName() : printTitle();
  if (const std::optional<QString> failure =
          exportRows({model_->records(), rows, title, totals}, path, *kind)) {
    fail(tr("Nothing was exported."), tr("%1: %2").arg(path, *failure));
    return false;
  }
  const QString said =
      tr("%1 exported to %2").arg(videosText(rows.size()), QFileInfo(path).fileName());
  statusBar()->showMessage(said);
  announcer_->say(said);
  return true;
}

void CatalogueWindow::askForExport() {
  if (!document_->isOpen()) return;
  bool whole = true;
  const std::size_t shown = static_cast<std::size_t>(model_->rowCount());
  const std::size_t all = model_->records().size();
  if (shown != all) {
    QMessageBox which(QMessageBox::Question, tr("Export"),
                      tr("Export the %1 shown or the whole collection of %2?")
                          .arg(videosText(shown), videosText(all)),
                      QMessageBox::Cancel, this);
    QPushButton* shownButton = which.addButton(tr("&Shown"), QMessageBox::AcceptRole);
    QPushButton* allButton = which.addButton(tr("&All"), QMessageBox::AcceptRole);
    which.setDefaultButton(shownButton);
    which.exec();
    if (which.clickedButton() != shownButton && which.clickedButton() != allButton) return;
    whole = which.clickedButton() == allButton;
  }
  const QStringList filters = {tr("CSV (*.csv)"), tr("JSON (*.json)"),
                               tr("Excel workbook (*.xlsx)"), tr("PDF (*.pdf)")};
  const ExportKind kinds[] = {ExportKind::csv, ExportKind::json, ExportKind::xlsx, ExportKind::pdf};
  const QFileInfo file(document_->path());
  QString filter = filters.front();
  const QString chosen = QFileDialog::getSaveFileName(
      this, tr("Export Videos"),
      file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".csv"),
      filters.join(QStringLiteral(";;")), &filter);
  if (chosen.isEmpty()) return;
  exportTo(chosen, whole, kinds[std::max<qsizetype>(0, filters.indexOf(filter))]);
}

void CatalogueWindow::print() {
  if (!document_->isOpen()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(printTitle());
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const std::vector<std::uint32_t> rows = shownRows();
  if (!printTable({model_->records(), rows, printTitle(), totals_->text()}, printer)) {
    fail(tr("Nothing was printed."), tr("The printer could not be used."));
  }
}

void CatalogueWindow::printPreview() {
  if (!document_->isOpen()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(printTitle());
  QPrintPreviewDialog preview(&printer, this);
  const std::vector<std::uint32_t> rows = shownRows();
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* device) {
    printTable({model_->records(), rows, printTitle(), totals_->text()}, *device);
  });
  preview.exec();
}

void CatalogueWindow::search() {
  CollectionQuery query;
  query.text = filter_->text().toStdString();
  if (yearFrom_->value() > 0) query.years.least = yearFrom_->value();
  if (yearTo_->value() > 0) query.years.most = yearTo_->value();
  const auto minutes = [](const QSpinBox* box) { return std::int64_t{box->value()} * 60; };
  if (lengthFrom_->value() > 0)
    query.lengths.least = lengthRangeLeast(minutes(lengthFrom_), LengthPrecision::minutes);
  if (lengthTo_->value() > 0)
    query.lengths.most = lengthRangeMost(minutes(lengthTo_), LengthPrecision::minutes);
  model_->setQuery(query);
  announceTimer_.start();
}

void CatalogueWindow::showTotals() {
  const LengthTotal& shown = model_->shownTotal();
  const std::size_t all = model_->records().size();
  QString text;
  if (!document_->isOpen()) {
    text = tr("No file open");
  } else if (shown.videos == all) {
    text = tr("%1, total length %2").arg(videosText(all), fromUtf8(lengthInWords(shown.seconds)));
  } else {
    text = tr("%1 of %2 shown, total length %3")
               .arg(videosText(shown.videos))
               .arg(all)
               .arg(fromUtf8(lengthInWords(shown.seconds)));
  }
  if (const std::size_t damaged = model_->damagedCount(); damaged > 0) {
    text += damaged == 1
                ? tr("; 1 damaged record, marked: File, Repair makes it whole")
                : tr("; %1 damaged records, marked: File, Repair makes them whole").arg(damaged);
  }
  totals_->setText(text);
  totals_->setAccessibleName(text);
}

void CatalogueWindow::announceTotals() {
  announcer_->say(totals_->text());
}

void CatalogueWindow::updateActions() {
  const bool open = document_->isOpen();
  // A collection the user may not write is looked at only: its changes are not offered.
  const bool writable = open && !document_->isReadOnly();
  const std::size_t selected = open ? table_->selectionModel()->selectedRows().size() : 0;
  addAction_->setEnabled(writable);
  importAction_->setEnabled(writable);
  reloadAction_->setEnabled(open);
  repairAction_->setEnabled(writable);
  for (QAction* out : {exportAction_, printAction_, previewAction_}) out->setEnabled(open);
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

std::vector<std::uint32_t> CatalogueWindow::selectedRecords() const {
  std::vector<std::uint32_t> records;
  for (const QModelIndex& row : table_->selectionModel()->selectedRows()) {
    records.push_back(model_->recordAt(row.row()));
  }
  std::sort(records.begin(), records.end());
  return records;
}

std::vector<std::uint32_t> CatalogueWindow::wantedSelection() const {
  // A video selected stays so while a search hides it, and is selected again when it shows.
  std::vector<std::uint32_t> wanted = selectedRecords();
  for (const std::uint32_t record : keptSelection_) {
    if (record < model_->records().size() && !model_->rowOf(record)) wanted.push_back(record);
  }
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  return wanted;
}

std::optional<std::uint32_t> CatalogueWindow::wantedCurrent() const {
  if (standInCurrent_) return keptCurrent_;
  const QModelIndex current = table_->currentIndex();
  if (current.isValid()) return model_->recordAt(current.row());
  return keptCurrent_ && *keptCurrent_ < model_->records().size() && !model_->rowOf(*keptCurrent_)
             ? keptCurrent_
             : std::nullopt;
}

void CatalogueWindow::saveSelection() {
  keptSelection_ = wantedSelection();
  keptCurrent_ = wantedCurrent();
  const std::vector<Selection>& records = model_->records();
  keptBytes_.clear();
  for (const std::uint32_t record : keptSelection_) keptBytes_.push_back(records[record]);
  if (keptCurrent_) keptBytes_.push_back(records[*keptCurrent_]);
}

void CatalogueWindow::restoreSelection() {
  selectionSaved_ = false;
  // The records may be the file read anew: each kept one is found again by its bytes, nearest
  // first (a removal before it moves it up, an addition down).
  const std::vector<Selection>& now = model_->records();
  const auto find = [&](std::uint32_t old, const Selection& bytes) -> std::optional<std::uint32_t> {
    if (old < now.size() && sameBytes(now[old], bytes)) return old;
    const std::size_t farthest = std::max<std::size_t>(old, now.size());
    for (std::size_t step = 1; step <= farthest; ++step) {
      if (old >= step && old - step < now.size() && sameBytes(now[old - step], bytes)) {
        return static_cast<std::uint32_t>(old - step);
      }
      if (old + step < now.size() && sameBytes(now[old + step], bytes)) {
        return static_cast<std::uint32_t>(old + step);
      }
    }
    return std::nullopt;
  };
  std::vector<std::uint32_t> keep;
  std::size_t at = 0;
  for (const std::uint32_t old : keptSelection_) {
    if (const auto found = find(old, keptBytes_[at++])) keep.push_back(*found);
  }
  const std::optional<std::uint32_t> current =
      keptCurrent_ ? find(*keptCurrent_, keptBytes_[at]) : std::nullopt;
  keptSelection_ = keep;
  keptCurrent_ = current;
  selectRecords(keep, current);
}

void CatalogueWindow::selectRecords(const std::vector<std::uint32_t>& records,
                                    std::optional<std::uint32_t> current) {
  std::vector<int> rows;
  for (const std::uint32_t record : records) {
    if (const std::optional<int> row = model_->rowOf(record)) rows.push_back(*row);
  }
  std::sort(rows.begin(), rows.end());
  // One range per run of rows next to each other: a whole table selected is one range.
  QItemSelection selection;
  const int last = RecordTableModel::columnTotal - 1;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t end = i;
    while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1) ++end;
    selection.select(model_->index(rows[i], 0), model_->index(rows[end], last));
    i = end + 1;
  }
  QItemSelectionModel* model = table_->selectionModel();
  const std::optional<int> shown = current ? model_->rowOf(*current) : std::nullopt;
  // Somewhere to start from with the arrow keys, while the current video is hidden; it is the
  // current one again once it shows.
  int currentRow = shown.value_or(-1);
  if (currentRow < 0 && model_->rowCount() > 0) currentRow = rows.empty() ? 0 : rows.front();
  restoring_ = true;
  if (currentRow >= 0) {
    model->setCurrentIndex(model_->index(currentRow, RecordTableModel::titleColumn),
                           QItemSelectionModel::NoUpdate);
    if (!fromTheTop_) table_->scrollTo(model->currentIndex());
  }
  model->select(selection, QItemSelectionModel::ClearAndSelect);
  restoring_ = false;
  standInCurrent_ = current.has_value() && !shown;
  updateActions();
}

void CatalogueWindow::changeCurrent() {
  const QModelIndex current = table_->currentIndex();
  if (!document_->isOpen() || document_->isReadOnly()) return;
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
    CollectionChange edit;
    for (std::size_t i = 0; i < indices.size(); ++i) {
      if (!sameBytes(typed.records()[i], before[i])) {
        edit.edits.push_back({{indices[i], before[i]}, typed.records()[i]});
      }
    }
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
  if (!document_->isOpen() || document_->isReadOnly() || records.empty()) return;
  // As the user is asked about them: the file may be read again while the question is up.
  CollectionChange deletion;
  for (const std::uint32_t index : records) {
    deletion.removals.push_back({index, model_->records()[index]});
  }
  QStringList named;
  for (std::size_t i = 0; i < records.size() && i < kNamedInConfirmation; ++i) {
    named << videoText(model_->records()[records[i]], records[i]);
  }
  if (records.size() > kNamedInConfirmation) {
    named << tr("and %1 more").arg(records.size() - kNamedInConfirmation);
  }
  QMessageBox confirm(QMessageBox::Question, tr("Delete Videos"),
                      tr("Delete %1 from %2?")
                          .arg(videosText(records.size()), QFileInfo(document_->path()).fileName()),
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
  if (!document_->isOpen() || document_->isReadOnly()) return;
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
  if (!document_->isOpen() || document_->isReadOnly()) return;
  // Each damaged record as shown, mended by the least change, as the companion's repair does.
  CollectionChange mending;
  QStringList changed;
  const std::vector<Selection>& records = model_->records();
  for (std::uint32_t index = 0; index < records.size(); ++index) {
    if (!isDamaged(records[index])) continue;
    Selection mended = records[index];
    for (const RepairedField& field : repairRecord(mended)) {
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
    mending.edits.push_back({{index, records[index]}, mended});
  }
  if (mending.edits.empty()) {
    const QString said = tr("No damaged record in %1: nothing to repair")
                             .arg(QFileInfo(document_->path()).fileName());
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
  if (document_->isReadOnly() || !(forward ? document_->canRedo() : document_->canUndo())) return;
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

void CatalogueWindow::reload() {
  if (const std::optional<QString> failure = document_->reload()) {
    showMessage(tr("%1 could not be read again: %2. The videos shown are as they were read "
                   "last.")
                    .arg(QFileInfo(document_->path()).fileName(), *failure));
    fileTrouble_ = true;
    return;
  }
  showFileState();
}

void CatalogueWindow::checkFile() {
  if (!document_->isOpen()) return;
  switch (document_->look()) {
    case CollectionDocument::FileState::same:
      // The very file read last is back (renamed back, say).
      if (fileTrouble_) showMessage({});
      return;
    case CollectionDocument::FileState::gone:
      showMessage(tr("%1 is no longer there: it was moved, renamed or deleted. The videos shown "
                     "are as they were read last.")
                      .arg(document_->path()));
      fileTrouble_ = true;
      return;
    case CollectionDocument::FileState::changed:
      break;
  }
  if (const std::optional<QString> failure = document_->reload()) {
    showMessage(tr("%1 was replaced or changed and can no longer be read: %2. The videos shown "
                   "are as they were read last.")
                    .arg(QFileInfo(document_->path()).fileName(), *failure));
    fileTrouble_ = true;
    return;
  }
  if (fileTrouble_) showMessage({});  // it is back
  showFileState();
  announcer_->say(tr("The file was changed by another program. %1").arg(totals_->text()));
}

void CatalogueWindow::showFileState() {
  const bool readOnly = document_->isReadOnly();
  if (readOnly && readOnly_->isHidden()) {
    showMessage(tr("%1 is read-only: its videos can be searched and shown, not changed.")
                    .arg(QFileInfo(document_->path()).fileName()));
  }
  readOnly_->setVisible(readOnly);
  const QString name = QFileInfo(document_->path()).fileName();
  setWindowTitle(readOnly ? tr("%1 (read-only) – Video Records Catalogue").arg(name)
                          : tr("%1 – Video Records Catalogue").arg(name));
  updateActions();
}

void CatalogueWindow::fail(const QString& what, const QString& why) {
  QMessageBox box(QMessageBox::Warning, tr("Video Records Catalogue"), what, QMessageBox::Ok, this);
  box.setInformativeText(why);
  box.exec();
}
