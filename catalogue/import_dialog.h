// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The preview of an import: what the companion's import (cli/import/import_file.h) makes of a CSV
// or a workbook's sheet when it stores nothing (its dry run), as a person wants to see it: each
// column of the sheet and the field it becomes (another can be chosen, or the column left out),
// the first rows as they will be stored, every note and every bad row with its line and reason,
// the copies of videos already there; with the choices of an owner for every row, skipping bad
// rows, skipping copies, storing no lengths, the character set and the separator. Each choice runs
// the dry run again. Nothing is stored here: once accepted, records() are what the import stores,
// all of them or none.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "cli/import/import_options.h"
#include "storage/record/selection.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

class ImportDialog : public QDialog {
  Q_OBJECT

 public:
  // `sheet`: the file to import; `records`: the record file the rows go to. Runs the first dry
  // run; a sheet or a record file that cannot be read is said in the dialog, with nothing to
  // import.
  ImportDialog(const QString& sheet, const QString& records, QWidget* parent);

  // The records the import stores, as the last dry run found them.
  const std::vector<Selection>& records() const { return records_; }
  // "6 videos from sheet.csv": what Import names in the Edit menu.
  QString summary() const;

  // How many of the first rows the preview shows.
  static constexpr int kRowsShown = 50;

 private:
  // The import's options as the choices stand, for a dry run.
  ImportOptions options() const;
  // The sheet's header row, as the import's reader of its kind reads it; none when it cannot be
  // read (the dry run then says why).
  void readHeader();
  // The dry run again: the rows, the notes, the result, and whether Import may be pressed.
  void preview();

  QString sheet_, recordFile_;
  QLineEdit* owner_;
  QComboBox *separator_, *encoding_;
  QCheckBox *skipBad_, *skipCopies_, *noLength_;
  QTableWidget* columns_;
  QTableWidget* rows_;
  QListWidget* notes_;
  QLabel* result_;
  QPushButton* import_;
  std::vector<std::string> headers_;
  std::vector<Selection> records_;
};
