// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/record_table_model.h"

#include <QApplication>
#include <QBrush>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "storage/rules/display_text.h"
#include "storage/rules/record_shape.h"
#include "storage/rules/record_text.h"

namespace {

QString fromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

QString fieldText(std::string_view field) {
  return fromUtf8(displayText(field));
}

// Any column not named here, the number column and a negative one included, sorts by the record's
// number, which is the file's order.
SortColumn sortColumnOf(int column) {
  switch (column) {
    case RecordTableModel::titleColumn:
      return SortColumn::title;
    case RecordTableModel::ownerColumn:
      return SortColumn::owner;
    case RecordTableModel::lengthColumn:
      return SortColumn::length;
    case RecordTableModel::yearColumn:
      return SortColumn::year;
    default:
      return SortColumn::number;
  }
}

}  // namespace

RecordTableModel::RecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// A valid parent is a cell, and cells of a table have no children, so Qt expects 0 for it.
int RecordTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columnTotal;
}

// Alignment is answered first, alike for sound and damaged records. A damaged record then answers
// the roles that mark it, and whatever is left falls through to the ordinary cell text.
QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::uint32_t at = recordAt(index.row());
  const Selection& record = records_[at];
  if (role == Qt::TextAlignmentRole) {
    const bool number = index.column() != titleColumn && index.column() != ownerColumn;
    return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
  }
  if (isDamaged(record)) {
    if (role == Qt::DecorationRole && index.column() == numberColumn) {
      return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    if (role == Qt::BackgroundRole) {
      return QBrush(QApplication::palette().color(QPalette::ToolTipBase));
    }
    // Only the number cell has words of its own for a screen reader; for the other cells Qt falls
    // back to the displayed text.
    if (role == Qt::AccessibleTextRole && index.column() == numberColumn) {
      return tr("%1, damaged").arg(at + std::uint64_t{1});
    }
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
      QString words;
      for (const std::string& damage : damageOf(record)) {
        words += (words.isEmpty() ? QString() : QStringLiteral("; ")) + fromUtf8(damage);
      }
      return tr("Damaged: %1. File, Repair makes it whole.").arg(words);
    }
  }
  // For an undamaged record the tool tip repeats the cell's text, so a title cut off by a narrow
  // column can still be read.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case numberColumn:
      // Numbers count from 1 while indices count from 0. Widening to 64 bits before adding keeps
      // the highest 32-bit index from wrapping to 0.
      return QString::number(at + std::uint64_t{1});
    case titleColumn:
      return fieldText(record.titleText());
    case ownerColumn:
      return fieldText(record.ownerText());
    case lengthColumn:
      return fromUtf8(lengthText(record.getLength()));
    case yearColumn:
      return QString::number(record.getYear());
  }
  return {};
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kHeaders[columnTotal] = {"No.", "Title", "Owner", "Length", "Year"};
  return section >= 0 && section < columnTotal ? tr(kHeaders[section]) : QVariant();
}

// Reorders the rows already found without searching again, so the totals hold and rowsFound is not
// emitted. The column and direction are kept for choose(), and the reset begun here is ended by
// show().
void RecordTableModel::sort(int column, Qt::SortOrder order) {
  sort_ = sortColumnOf(column);
  descending_ = order == Qt::DescendingOrder;
  beginResetModel();
  order_.sort(rows_, sort_, descending_);
  show();
}

void RecordTableModel::setRecords(std::vector<Selection> records) {
  records_ = std::move(records);
  keys_.clear();
  // A first pass adds up the bytes of text, so that the keys can reserve their room once before
  // the second pass fills them.
  std::size_t textBytes = 0;
  damaged_ = 0;
  for (const Selection& record : records_) {
    textBytes += record.titleText().size() + record.ownerText().size();
    damaged_ += isDamaged(record);
  }
  keys_.reserve(records_.size(), textBytes);
  seconds_.clear();
  seconds_.reserve(records_.size());
  for (const Selection& record : records_) {
    keys_.add(record.titleText(), record.ownerText());
    seconds_.push_back(secondsOf(record.getLength()));
  }
  keys_.shrinkToFit();
  // The order is reset only once the keys are complete, and before choose(), which may sort by it
  // straight away.
  order_.reset(records_, keys_);
  choose();
}

void RecordTableModel::setQuery(const CollectionQuery& query) {
  query_ = query;
  choose();
}

std::optional<int> RecordTableModel::rowOf(std::uint32_t record) const {
  if (record >= rowOfRecord_.size() || rowOfRecord_[record] < 0) return std::nullopt;
  return rowOfRecord_[record];
}

void RecordTableModel::choose() {
  beginResetModel();
  rows_.clear();
  RecordMatcher(query_).findIn(records_, keys_, rows_);
  // Added up in the file's order, which reads the lengths in order.
  shown_ = {};
  shown_.videos = rows_.size();
  for (const std::uint32_t i : rows_) shown_.seconds += seconds_[i];
  // The search leaves the rows in the file's order, so ascending by number needs no sort.
  if (sort_ != SortColumn::number || descending_) order_.sort(rows_, sort_, descending_);
  show();
  emit rowsFound();
}

// Ends the reset its caller must have begun. The map from record to row is rebuilt first, so that
// whoever hears the signals finds rowOf() in step with rows_. With five records and rows_ {4, 0,
// 2}, it becomes {1, -1, 2, -1, 0}.
void RecordTableModel::show() {
  rowOfRecord_.assign(records_.size(), -1);
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    rowOfRecord_[rows_[row]] = static_cast<std::int32_t>(row);
  }
  endResetModel();
  emit rowsChosen();
}
