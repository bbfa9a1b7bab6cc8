// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The collection as a table: number (the one the companion's edit and delete take), title,
// owner, length as H:MM:SS and year. The records are held once, as read; the rows shown are a
// list of indices into them, chosen by the search and ordered by the sort column (the
// collection's rules, storage/rules/collection_query.h and storage/rules/collection_order.h), so
// that a large file costs its own size and a few bytes a row. The folded keys of the titles and
// owners are made once when a file is read, and each column's order the first time it is sorted by,
// so that a key typed or a click on a header costs a look at each record, not a folding or a sort.
// A damaged record (storage/rules/record_shape.h) is shown as far as it can be read, its row
// marked: a warning sign by its number, the damage in words as its tool tip, and "damaged" in what
// a screen reader reads of its number.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <vector>

#include "storage/record/selection.h"
#include "storage/rules/collection_order.h"
#include "storage/rules/collection_query.h"
#include "storage/rules/collection_stats.h"

class RecordTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { numberColumn, titleColumn, ownerColumn, lengthColumn, yearColumn, columnTotal };

  explicit RecordTableModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  // Orders the rows shown by `column` (numberColumn to yearColumn); the first sort by a column
  // since the file was read makes its keys, the others reuse them. Resets the model.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // Holds the whole file anew (its keys made once, here); the search and the order stay, and the
  // model is reset.
  void setRecords(std::vector<Selection> records);
  const std::vector<Selection>& records() const { return records_; }
  // Shows the records `query` finds (rules of storage/rules/collection_query.h), in the order
  // of the sort; resets the model.
  void setQuery(const CollectionQuery& query);

  // The records the rows show (indices into records()), top to bottom.
  const std::vector<std::uint32_t>& rows() const { return rows_; }
  // The record a row shows (its index in the file; `row` must be below rowCount()), and the row
  // that shows a record (nothing for one the search hides or past the file's end).
  std::uint32_t recordAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  std::optional<int> rowOf(std::uint32_t record) const;

  // The totals of the videos shown.
  const LengthTotal& shownTotal() const { return shown_; }
  // How many of all the records are damaged.
  std::size_t damagedCount() const { return damaged_; }

 signals:
  // The rows shown are others (search, sort or a new file): the view's selection is gone.
  void rowsChosen();
  // After rowsChosen, when the videos shown are others, not only in another order (a search or
  // a new file).
  void rowsFound();

 private:
  // Searches every record, sorts what it found and shows it.
  void choose();
  // Shows rows_ as they are now.
  void show();

  std::vector<Selection> records_;
  CollectionKeys keys_;                // made once a file is read
  std::vector<std::int64_t> seconds_;  // each record's length, for the totals shown
  CollectionOrder order_;
  std::vector<std::uint32_t> rows_;
  std::vector<std::int32_t> rowOfRecord_;  // -1 for a record not shown
  CollectionQuery query_;
  SortColumn sort_ = SortColumn::number;
  bool descending_ = false;
  LengthTotal shown_;
  std::size_t damaged_ = 0;
};
