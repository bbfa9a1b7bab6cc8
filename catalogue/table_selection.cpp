// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The table as the user narrows and orders it: the search, the sort, the totals of what is
// shown, and the selection, kept by record (CollectionDocument::keepChoice) over every change of
// the rows shown.
#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "catalogue/catalogue_window.h"
#include "catalogue/record_table_model.h"
#include "catalogue/search_bar.h"
#include "catalogue/videos_text.h"
#include "session/announcer.h"
#include "storage/rules/record_text.h"

void CatalogueWindow::search() {
  model_->setQuery(search_->query());
  announceTimer_.start();
}

void CatalogueWindow::showTotals() {
  const LengthTotal& shown = model_->shownTotal();
  const std::size_t all = model_->records().size();
  QString text;
  if (!document_->isOpen()) {
    text = tr("No file open");
  } else if (shown.videos == all) {
    text = tr("%1, total length %2")
               .arg(videosText(all), QString::fromStdString(lengthInWords(shown.seconds)));
  } else {
    text = tr("%1 of %2 shown, total length %3")
               .arg(videosText(shown.videos))
               .arg(all)
               .arg(QString::fromStdString(lengthInWords(shown.seconds)));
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

QString CatalogueWindow::printTitle() const {
  const QString name = document_->fileName();
  const QString text = search_->text();
  return text.isEmpty() ? name : tr("%1, found by \u201C%2\u201D").arg(name, text);
}

std::vector<std::uint32_t> CatalogueWindow::selectedRecords() const {
  std::vector<std::uint32_t> records;
  for (const QModelIndex& row : table_->selectionModel()->selectedRows()) {
    records.push_back(model_->recordAt(row.row()));
  }
  std::sort(records.begin(), records.end());
  return records;
}

void CatalogueWindow::saveSelection() {
  const QModelIndex current = table_->currentIndex();
  document_->keepChoice(
      selectedRecords(),
      current.isValid() ? std::optional(model_->recordAt(current.row())) : std::nullopt,
      standInCurrent_);
}

void CatalogueWindow::restoreSelection() {
  selectionSaved_ = false;
  const CollectionDocument::Choice& again = document_->choiceAgain();
  selectRecords(again.selected, again.current);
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
