// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/catalogue_window.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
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
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <string>

#include "catalogue/announcer.h"
#include "catalogue/record_table_model.h"
#include "catalogue/video_dialog.h"
#include "rules/collection_stats.h"
#include "rules/display_text.h"
#include "rules/entry_change_notes.h"
#include "rules/record_text.h"

namespace {

const char* const kRecentKey = "recentFiles";
constexpr int kNamedInConfirmation = 10;
// The search waits for a pause in the typing before the totals are said.
constexpr int kAnnounceDelayMs = 700;
// Changes to a file come in bursts (a rewrite renames, an import appends many times).
constexpr int kCheckDelayMs = 250;

QString fromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

QString videosText(std::uint64_t count) {
  return count == 1 ? QObject::tr("1 video") : QObject::tr("%1 videos").arg(count);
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
      model_(new RecordTableModel(this)),
      table_(new QTableView(this)),
      announcer_(new Announcer(this)) {
  setWindowTitle(tr("Video Records Catalogue"));

  table_->setModel(model_);
  table_->setObjectName(QStringLiteral("videos"));
  table_->setAccessibleName(tr("Videos"));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  table_->setSortingEnabled(true);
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
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &CatalogueWindow::saveSelection);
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
  layout->addWidget(table_);
  setCentralWidget(central);

  totals_ = new QLabel(this);
  totals_->setObjectName(QStringLiteral("totals"));
  statusBar()->addPermanentWidget(totals_, 1);
  buildActions();

  announceTimer_.setSingleShot(true);
  announceTimer_.setInterval(kAnnounceDelayMs);
  connect(&announceTimer_, &QTimer::timeout, this, &CatalogueWindow::announceTotals);
  checkTimer_.setSingleShot(true);
  checkTimer_.setInterval(kCheckDelayMs);
  connect(&checkTimer_, &QTimer::timeout, this, &CatalogueWindow::checkFile);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { checkTimer_.start(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { checkTimer_.start(); });

  showTotals();
  updateActions();
  resize(900, 600);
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
  openAction_ = file->addAction(tr("&Open..."), this, &CatalogueWindow::askForFile);
  openAction_->setShortcut(QKeySequence::Open);
  recentMenu_ = file->addMenu(tr("Open &Recent"));
  connect(recentMenu_, &QMenu::aboutToShow, this, &CatalogueWindow::fillRecentMenu);
  reloadAction_ = file->addAction(tr("Re&load"), this, &CatalogueWindow::reload);
  reloadAction_->setShortcut(QKeySequence::Refresh);
  file->addSeparator();
  QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  undoAction_ = edit->addAction(tr("&Undo"), this, &CatalogueWindow::undo);
  undoAction_->setShortcut(QKeySequence::Undo);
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
  // Escape in the search box shows every video again and goes back to the table.
  auto* clear = new QAction(tr("Clear the search"), filter_);
  clear->setShortcut(QKeySequence::Cancel);
  clear->setShortcutContext(Qt::WidgetShortcut);
  connect(clear, &QAction::triggered, this, [this] {
    filter_->clear();
    table_->setFocus(Qt::ShortcutFocusReason);
  });
  filter_->addAction(clear);
}

bool CatalogueWindow::openFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  FileResult<LoadedCollection> opened = loadCollection(absolute.toStdString());
  if (!opened) {
    fail(tr("The file could not be opened."), fromUtf8(failureText(opened.failure())));
    return false;
  }
  LoadedCollection& loaded = *opened;
  const bool sameFile = absolute == path_;
  path_ = absolute;
  identity_ = loaded.identity;
  if (!sameFile) {
    undoable_.reset();
    table_->selectionModel()->clear();
    keptSelection_.clear();
    keptCurrent_.reset();
  }
  model_->setRecords(std::move(loaded.records));
  setWindowTitle(tr("%1 – Video Records Catalogue").arg(QFileInfo(path_).fileName()));
  rememberRecent(path_);
  watchFile();
  updateActions();
  if (!sameFile && model_->rowCount() > 0) {
    table_->setCurrentIndex(model_->index(0, RecordTableModel::titleColumn));
  }
  table_->setFocus();
  return true;
}

void CatalogueWindow::askForFile() {
  const QString start = path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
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

void CatalogueWindow::search() {
  CollectionQuery query;
  query.text = filter_->text().toStdString();
  if (yearFrom_->value() > 0) query.years.least = yearFrom_->value();
  if (yearTo_->value() > 0) query.years.most = yearTo_->value();
  if (lengthFrom_->value() > 0) query.lengths.least = std::int64_t{lengthFrom_->value()} * 60;
  // Up to the end of that minute: "to 90 min" takes 1:30:59.
  if (lengthTo_->value() > 0) query.lengths.most = std::int64_t{lengthTo_->value()} * 60 + 59;
  model_->setQuery(query);
  announceTimer_.start();
}

void CatalogueWindow::showTotals() {
  const LengthTotal& shown = model_->shownTotal();
  const std::size_t all = model_->records().size();
  QString text;
  if (path_.isEmpty()) {
    text = tr("No file open");
  } else if (shown.videos == all) {
    text = tr("%1, total length %2").arg(videosText(all), fromUtf8(lengthInWords(shown.seconds)));
  } else {
    text = tr("%1 of %2 shown, total length %3")
               .arg(videosText(shown.videos))
               .arg(all)
               .arg(fromUtf8(lengthInWords(shown.seconds)));
  }
  totals_->setText(text);
  totals_->setAccessibleName(text);
}

void CatalogueWindow::announceTotals() {
  announcer_->say(totals_->text());
}

void CatalogueWindow::updateActions() {
  const bool open = !path_.isEmpty();
  const bool selected = open && table_->selectionModel()->hasSelection();
  addAction_->setEnabled(open);
  reloadAction_->setEnabled(open);
  changeAction_->setEnabled(open && table_->currentIndex().isValid());
  deleteAction_->setEnabled(selected);
  undoAction_->setEnabled(open && undoable_.has_value());
  undoAction_->setText(undoable_ ? tr("&Undo %1").arg(undoText_) : tr("&Undo"));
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
    if (!model_->rowOf(record)) wanted.push_back(record);
  }
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  return wanted;
}

std::optional<std::uint32_t> CatalogueWindow::wantedCurrent() const {
  if (standInCurrent_) return keptCurrent_;
  const QModelIndex current = table_->currentIndex();
  if (current.isValid()) return model_->recordAt(current.row());
  return keptCurrent_ && !model_->rowOf(*keptCurrent_) ? keptCurrent_ : std::nullopt;
}

void CatalogueWindow::saveSelection() {
  keptSelection_ = wantedSelection();
  keptCurrent_ = wantedCurrent();
}

void CatalogueWindow::restoreSelection() {
  selectRecords(keptSelection_, keptCurrent_);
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
    table_->scrollTo(model->currentIndex());
  }
  model->select(selection, QItemSelectionModel::ClearAndSelect);
  restoring_ = false;
  standInCurrent_ = current.has_value() && !shown;
  updateActions();
}

void CatalogueWindow::changeCurrent() {
  const QModelIndex current = table_->currentIndex();
  if (path_.isEmpty() || !current.isValid()) return;
  const std::uint32_t index = model_->recordAt(current.row());
  const Selection before = model_->records()[index];
  VideoDialog dialog(this, before, static_cast<int>(index + 1));
  if (dialog.exec() != QDialog::Accepted) return;
  if (sameBytes(dialog.record(), before)) return;
  CollectionChange edit;
  edit.edits.push_back({{index, before}, dialog.record()});
  const QString number = QString::number(index + std::uint64_t{1});
  if (change(edit, tr("Video %1 changed").arg(number), notesText(dialog.changes()))) {
    undoText_ = tr("Change of Video %1").arg(number);
    updateActions();
  }
}

void CatalogueWindow::deleteSelected() {
  const std::vector<std::uint32_t> records = selectedRecords();
  if (path_.isEmpty() || records.empty()) return;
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
  QMessageBox confirm(
      QMessageBox::Question, tr("Delete Videos"),
      tr("Delete %1 from %2?").arg(videosText(records.size()), QFileInfo(path_).fileName()),
      QMessageBox::NoButton, this);
  confirm.setInformativeText(named.join(QLatin1Char('\n')));
  QPushButton* remove = confirm.addButton(tr("&Delete"), QMessageBox::DestructiveRole);
  confirm.addButton(QMessageBox::Cancel);
  confirm.setDefaultButton(remove);
  confirm.exec();
  if (confirm.clickedButton() != remove) return;
  if (change(deletion, tr("%1 deleted").arg(videosText(records.size())), QString())) {
    undoText_ = tr("Delete of %1").arg(videosText(records.size()));
    updateActions();
  }
}

void CatalogueWindow::addVideo() {
  if (path_.isEmpty()) return;
  VideoDialog dialog(this, std::nullopt);
  if (dialog.exec() != QDialog::Accepted) return;
  CollectionChange addition;
  addition.additions.push_back(dialog.record());
  // Its number is known once it is stored: another program may have stored videos meanwhile.
  const std::optional<std::uint32_t> index =
      change(addition, tr("Video added"), notesText(dialog.changes()));
  if (!index) return;
  undoText_ = tr("Add of Video %1").arg(*index + std::uint64_t{1});
  updateActions();
  // The new video in view, if the search shows it.
  selectRecords({*index}, *index);
}

std::optional<std::uint32_t> CatalogueWindow::change(const CollectionChange& change, QString done,
                                                     const QString& notes) {
  const FileResult<ChangeDone> changed = applyChange(path_.toStdString(), change);
  if (changed) {
    const ChangeDone& made = *changed;
    undoable_ = made.seen;
    reload();
    const auto records = static_cast<std::uint64_t>(made.seen.file.size) / sizeof(Selection);
    const auto firstAdded = static_cast<std::uint32_t>(records - change.additions.size());
    if (!change.additions.empty()) {
      done = tr("Video %1 added").arg(firstAdded + std::uint64_t{1});
    }
    const QString said = tr("%1%2; the file before is kept as %3")
                             .arg(done, notes.isEmpty() ? QString() : tr(" (%1)").arg(notes),
                                  QFileInfo(fromUtf8(made.backup)).fileName());
    statusBar()->showMessage(said);
    if (notes.isEmpty()) {
      announcer_->say(said);
    } else {
      QMessageBox::information(
          this, tr("Video Records Catalogue"),
          tr("%1. The entry rules changed what was typed: %2.").arg(done, notes));
    }
    return firstAdded;
  }
  const QString why = fromUtf8(failureText(changed.failure()));
  if (changed.failure().changeMade) {
    undoable_.reset();
    reload();
    fail(tr("The change is made, but not every step after it."), why);
  } else if (changed.failure().step == FileStep::changed) {
    reload();
    fail(tr("Nothing was changed."), why + tr(". It is shown again as it is now."));
  } else {
    fail(tr("Nothing was changed."), why);
  }
  return std::nullopt;
}

void CatalogueWindow::undo() {
  if (path_.isEmpty() || !undoable_) return;
  if (const FileResult<RestoredBackup> restored =
          restoreBackup(path_.toStdString().c_str(), undoable_);
      !restored && !restored.failure().changeMade) {
    fail(tr("The last change could not be undone; nothing was changed."),
         fromUtf8(failureText(restored.failure())));
  } else if (!restored) {
    undoable_.reset();
    reload();
    fail(tr("The last change is undone, but not every step after it."),
         fromUtf8(failureText(restored.failure())));
  } else {
    undoable_.reset();
    reload();
    const QString said = tr("%1 undone").arg(undoText_);
    statusBar()->showMessage(said);
    announcer_->say(said);
  }
  updateActions();
}

void CatalogueWindow::reload() {
  if (path_.isEmpty()) return;
  // The selected videos are found again by their bytes: the numbers move when records are
  // removed before them.
  const std::vector<std::uint32_t> selected = wantedSelection();
  const std::optional<std::uint32_t> wanted = wantedCurrent();
  const bool hasCurrent = wanted.has_value();
  const std::uint32_t current = wanted.value_or(0);
  const std::vector<Selection> before = model_->records();
  FileResult<LoadedCollection> read = loadCollection(path_.toStdString());
  if (!read) {
    statusBar()->showMessage(
        tr("The file could not be read again: %1").arg(fromUtf8(failureText(read.failure()))));
    return;
  }
  LoadedCollection& loaded = *read;
  identity_ = loaded.identity;
  const auto find = [&](std::uint32_t old) -> std::optional<std::uint32_t> {
    const std::vector<Selection>& now = loaded.records;
    if (old < now.size() && sameBytes(now[old], before[old])) return old;
    // Nearest first: a removal before it moves it up, an insertion down.
    const std::size_t farthest = std::max<std::size_t>(old, now.size());
    for (std::size_t step = 1; step <= farthest; ++step) {
      if (old >= step && old - step < now.size() && sameBytes(now[old - step], before[old])) {
        return static_cast<std::uint32_t>(old - step);
      }
      if (old + step < now.size() && sameBytes(now[old + step], before[old])) {
        return static_cast<std::uint32_t>(old + step);
      }
    }
    return std::nullopt;
  };
  std::vector<std::uint32_t> keep;
  for (const std::uint32_t old : selected) {
    if (const auto now = find(old)) keep.push_back(*now);
  }
  const std::optional<std::uint32_t> keptCurrent = hasCurrent ? find(current) : std::nullopt;
  model_->setRecords(std::move(loaded.records));
  keptSelection_ = keep;
  keptCurrent_ = keptCurrent;
  selectRecords(keep, keptCurrent);
  watchFile();
}

void CatalogueWindow::watchFile() {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  // The folder too: a rewrite puts another file at the name, and the watch of the old one ends.
  watcher_.addPath(path_);
  watcher_.addPath(QFileInfo(path_).absolutePath());
}

void CatalogueWindow::checkFile() {
  if (path_.isEmpty()) return;
  const std::optional<RecordFileIdentity> now = identityOfFile(path_.toStdString().c_str());
  if (now && *now == identity_) return;
  if (!now) {
    statusBar()->showMessage(tr("%1 is no longer there").arg(path_));
    return;
  }
  reload();
  announcer_->say(tr("The file was changed by another program. %1").arg(totals_->text()));
}

void CatalogueWindow::fail(const QString& what, const QString& why) {
  QMessageBox box(QMessageBox::Warning, tr("Video Records Catalogue"), what, QMessageBox::Ok, this);
  box.setInformativeText(why);
  box.exec();
}
