// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The statistics of the videos the catalogue shows (storage/rules/collection_stats.h): how many and
// how long, the longest and the shortest, and the count and total length per decade and per owner,
// as bar charts to read at a glance and, beside them, the same numbers as text and as a table
// that a screen reader reads. It follows the table while it is shown: a search or a change shows
// at once; hidden, it counts nothing until it is shown again.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <vector>

#include "storage/rules/collection_stats.h"

class QLabel;
class QTableWidget;
class RecordTableModel;

// Horizontal bars, one a group, each as long as its share of the largest, with its name on the
// left and its numbers on the right.
class BarChart : public QWidget {
  Q_OBJECT

 public:
  struct Bar {
    QString name;
    double value;
    QString said;  // the numbers written beside the bar
  };
  BarChart(const QString& title, QWidget* parent);
  void setBars(std::vector<Bar> bars);
  const std::vector<Bar>& bars() const { return bars_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  std::vector<Bar> bars_;
};

class StatisticsWindow : public QDialog {
  Q_OBJECT

 public:
  // Counts nothing until it is first shown (showCounted()).
  StatisticsWindow(const RecordTableModel* model, QWidget* parent);

  // Shows the window, raised and active, with the numbers of the rows the model shows: counted
  // anew only when those rows changed while it was hidden.
  void showCounted();
  // The numbers again, from the rows the model shows.
  void recount();
  const CollectionStats& stats() const { return stats_; }

 private:
  const RecordTableModel* model_;
  bool stale_ = true;  // the rows shown changed since the last count
  CollectionStats stats_;
  QLabel* summary_;
  BarChart *decades_, *owners_;
  QTableWidget* table_;
};
