// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "catalogue/table_print.h"
#include "catalogue/videos_text.h"
#include "cli/import/import_columns.h"
#include "cli/import/import_file.h"
#include "cli/import/row_source.h"
#include "cli/sheets/csv_reader.h"
#include "cli/sheets/sheet_reader.h"
#include "cli/sheets/text_encoding.h"
#include "cli/terminal/cli_error.h"
#include "storage/rules/display_text.h"
#include "storage/rules/record_text.h"

namespace {

// The fields a column can feed, as the column choice names them; the first entry keeps the
// column to the import's own finding by its header.
constexpr std::array<ImportField, kImportFieldCount> kFields = {
    ImportField::title, ImportField::owner,   ImportField::year,   ImportField::length,
    ImportField::hours, ImportField::minutes, ImportField::seconds};

// The column choice's last entry, after the fields: the column is left out.
constexpr int kLeftOut = static_cast<int>(kFields.size()) + 1;

}  // namespace

// Builds every widget first, then reads the header row, runs the first dry run and only then
// connects the signals. The order matters: options() reads the boxes and the columns table, and
// preview() writes to the rows, notes, result and Import button, so all of them must exist before
// either call. Connecting last keeps the filling of the boxes from starting dry runs of its own.
ImportDialog::ImportDialog(const QString& sheet, const QString& records, QWidget* parent)
    : QDialog(parent), sheet_(sheet), recordFile_(records) {
  setWindowTitle(tr("Import %1").arg(QFileInfo(sheet).fileName()));
  setObjectName(QStringLiteral("import"));

  owner_ = new QLineEdit(this);
  owner_->setObjectName(QStringLiteral("owner"));
  owner_->setPlaceholderText(tr("from the sheet"));
  separator_ = new QComboBox(this);
  separator_->setObjectName(QStringLiteral("separator"));
  // Each choice's words, and the option's value (none: the import finds it).
  for (const auto& [words, value] : {std::pair{tr("as the header line has it"), QString()},
                                     {tr("comma ,"), QStringLiteral(",")},
                                     {tr("semicolon ;"), QStringLiteral(";")},
                                     {tr("tab"), QStringLiteral("tab")}}) {
    // The value goes in as the item's data, which options() reads back through currentData(). The
    // first entry is current from the start, so an untouched box gives an empty value and the
    // option stays unset.
    separator_->addItem(words, value);
  }
  encoding_ = new QComboBox(this);
  encoding_->setObjectName(QStringLiteral("encoding"));
  for (const auto& [words, value] :
       {std::pair{tr("UTF-8, else Windows-1252"), QString()},
        {QStringLiteral("UTF-8"), QStringLiteral("utf-8")},
        {QStringLiteral("Windows-1252"), QStringLiteral("windows-1252")},
        {QStringLiteral("Latin-1"), QStringLiteral("latin-1")}}) {
    encoding_->addItem(words, value);
  }
  skipBad_ = new QCheckBox(tr("Skip &bad rows (store the others)"), this);
  skipBad_->setObjectName(QStringLiteral("skipBad"));
  skipCopies_ = new QCheckBox(tr("Skip &copies of videos already there"), this);
  skipCopies_->setObjectName(QStringLiteral("skipCopies"));
  // For a sheet whose length column is left out or not wanted.
  noLength_ = new QCheckBox(tr("Store no &lengths (0:00:00 for every row)"), this);
  noLength_->setObjectName(QStringLiteral("noLength"));
  const bool workbook = isWorkbook(sheet.toStdString());
  // For a workbook these two boxes stay disabled at their first entry, so options() passes neither
  // a separator nor a character set.
  separator_->setEnabled(!workbook);
  encoding_->setEnabled(!workbook);

  auto* form = new QFormLayout;
  auto* ownerLabel = new QLabel(tr("&Owner of every row:"), this);
  ownerLabel->setBuddy(owner_);
  form->addRow(ownerLabel, owner_);
  auto* separatorLabel = new QLabel(tr("&Separator:"), this);
  separatorLabel->setBuddy(separator_);
  form->addRow(separatorLabel, separator_);
  auto* encodingLabel = new QLabel(tr("Character s&et:"), this);
  encodingLabel->setBuddy(encoding_);
  form->addRow(encodingLabel, encoding_);
  form->addRow(skipBad_);
  form->addRow(skipCopies_);
  form->addRow(noLength_);

  // The first column holds the header's name as an item, the second a combo box as a cell widget.
  // options() looks for that widget in column 1, so the two columns can't be swapped here alone.
  columns_ = new QTableWidget(0, 2, this);
  columns_->setObjectName(QStringLiteral("columns"));
  columns_->setAccessibleName(tr("Columns"));
  columns_->setHorizontalHeaderLabels({tr("Column"), tr("Becomes")});
  columns_->verticalHeader()->hide();
  columns_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  columns_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  // The five columns stand in the order of the cells recordCells() gives; preview() copies them
  // across by position.
  rows_ = new QTableWidget(0, 5, this);
  rows_->setObjectName(QStringLiteral("rows"));
  rows_->setAccessibleName(tr("The first rows as they will be stored"));
  rows_->setHorizontalHeaderLabels({tr("No."), tr("Title"), tr("Owner"), tr("Length"), tr("Year")});
  rows_->verticalHeader()->hide();
  rows_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  notes_ = new QListWidget(this);
  notes_->setObjectName(QStringLiteral("notes"));
  notes_->setAccessibleName(tr("Notes, bad rows and copies"));
  notes_->setWordWrap(true);

  result_ = new QLabel(this);
  result_->setObjectName(QStringLiteral("result"));
  result_->setWordWrap(true);
  result_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  // This must follow the text interaction flags: setting TextSelectableByKeyboard makes Qt give
  // the label a click-only focus policy, and Tab would then pass over the result.
  result_->setFocusPolicy(Qt::StrongFocus);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  import_ = buttons->addButton(tr("&Import"), QDialogButtonBox::AcceptRole);
  import_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addLayout(form, 1);
  top->addWidget(columns_, 1);
  auto* rowsLabel = new QLabel(tr("&Rows as they will be stored:"), this);
  rowsLabel->setBuddy(rows_);
  auto* notesLabel = new QLabel(tr("N&otes:"), this);
  notesLabel->setBuddy(notes_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(result_);
  layout->addLayout(top);
  layout->addWidget(rowsLabel);
  layout->addWidget(rows_, 2);
  layout->addWidget(notesLabel);
  layout->addWidget(notes_, 1);
  layout->addWidget(buttons);
  resize(900, 700);

  readHeader();
  preview();
  // What the import would do is the first thing read out.
  result_->setFocus();
  // editingFinished comes on Enter or when the focus leaves the box, so the sheet isn't read again
  // for each letter of an owner's name.
  connect(owner_, &QLineEdit::editingFinished, this, &ImportDialog::preview);
  // Another separator splits the header line into other columns, so the columns table is built
  // anew before the dry run. The new column choices all start at "as its name says".
  connect(separator_, &QComboBox::currentIndexChanged, this, [this] {
    readHeader();
    preview();
  });
  // Only the dry run is repeated here; the columns table and the fields chosen in it stay as they
  // are.
  connect(encoding_, &QComboBox::currentIndexChanged, this, &ImportDialog::preview);
  connect(skipBad_, &QCheckBox::toggled, this, &ImportDialog::preview);
  connect(skipCopies_, &QCheckBox::toggled, this, &ImportDialog::preview);
  connect(noLength_, &QCheckBox::toggled, this, &ImportDialog::preview);
}

QString ImportDialog::summary() const {
  return tr("%1 from %2").arg(videosText(records_.size()), QFileInfo(sheet_).fileName());
}

// Collects the choices from the widgets at each call and keeps nothing between calls. Both
// readHeader() and preview() use it, so the header is split by the same separator as the rows.
ImportOptions ImportDialog::options() const {
  ImportOptions options;
  // Trimming serves only the test: a box of blanks counts as no owner, while any other text is
  // passed on as typed, outer spaces included.
  if (!owner_->text().trimmed().isEmpty()) options.owner = owner_->text().toStdString();
  if (const QString separator = separator_->currentData().toString(); !separator.isEmpty()) {
    options.delimiter = delimiterNamed(separator.toStdString());
  }
  if (const QString encoding = encoding_->currentData().toString(); !encoding.isEmpty()) {
    options.encoding = encodingNamed(encoding.toStdString());
  }
  options.skipBadRows = skipBad_->isChecked();
  options.skipDuplicates = skipCopies_->isChecked();
  options.noLength = noLength_->isChecked();
  // Set whatever the boxes say, because the dialog runs the import only to look at what it would
  // store.
  options.dryRun = true;
  for (int row = 0; row < columns_->rowCount(); ++row) {
    const auto* field = qobject_cast<QComboBox*>(columns_->cellWidget(row, 1));
    // Entry 0 is "as its name says": the column is not mentioned in the options at all, and the
    // import finds its field by the header.
    if (field == nullptr || field->currentIndex() <= 0) continue;
    // With the seven fields of kFields, the entries are 0 for the header's own name, 1 to 7 for
    // the fields and 8, kLeftOut, for a column left out.
    if (field->currentIndex() == kLeftOut) {
      options.skipColumns.push_back(headers_[static_cast<std::size_t>(row)]);
      continue;
    }
    // The fields start at entry 1, hence the minus one: entry 1 is kFields[0], the title, and
    // entry 7 is kFields[6], the seconds.
    options.columns.push_back({kFields[static_cast<std::size_t>(field->currentIndex() - 1)],
                               headers_[static_cast<std::size_t>(row)]});
  }
  return options;
}

void ImportDialog::readHeader() {
  // The header's names as the sheet holds them, for the user to choose the fields of.
  headers_.clear();
  const std::string name = sheet_.toStdString();
  // Called with the first row, it copies the fields into strings of the dialog's own, since a
  // string_view only points at text held elsewhere. Returning false ends the reading there,
  // however long the sheet is.
  const auto take = [this](const SheetRow& row) {
    for (const std::string_view field : row.fields) headers_.emplace_back(field);
    return false;  // the header is all that is wanted
  };
  try {
    // Through the import's own choice of reader, so that every kind it takes shows its columns.
    RowSource(name, options(), {}).readWhile(take, [](std::uint64_t) {});
  } catch (const CliError&) {
    // Said by the dry run, which reads the same file.
  }
  // When no header could be read this leaves the table without rows, and options() then names no
  // columns.
  columns_->setRowCount(static_cast<int>(headers_.size()));
  for (std::size_t i = 0; i < headers_.size(); ++i) {
    const int row = static_cast<int>(i);
    // A header not in UTF-8 is shown as Windows-1252 would read it, and is named so to the
    // import, which compares the header as it has read it.
    std::string shown;
    if (!appendDecoded(shown, headers_[i], TextEncoding::utf8)) {
      // appendDecoded() adds to the string it is given, so anything the UTF-8 attempt put there
      // must go before the second attempt. A lone byte E9, for example, is not valid UTF-8 but
      // reads as é in Windows-1252.
      shown.clear();
      appendDecoded(shown, headers_[i], TextEncoding::windows1252);
    }
    headers_[i] = shown;
    const QString header = QString::fromStdString(shown);
    columns_->setItem(row, 0, new QTableWidgetItem(header));
    auto* field = new QComboBox(columns_);
    field->setAccessibleName(tr("Field of the column %1").arg(header));
    field->addItem(tr("as its name says"));
    // The entries must follow the order of kFields, because options() turns an entry's position
    // back into a field.
    for (const ImportField each : kFields) field->addItem(QString::fromLatin1(fieldName(each)));
    field->addItem(tr("left out"));
    // Connected after the entries are added: the first addItem() on an empty combo box changes its
    // current index from -1 to 0, which would otherwise run the import once for each column.
    connect(field, &QComboBox::currentIndexChanged, this, &ImportDialog::preview);
    // The table takes ownership of the box and deletes the one that stood in the cell before.
    columns_->setCellWidget(row, 1, field);
  }
}

// Starts from nothing each time, so a failed run leaves no records of an earlier one behind. Notes
// reach the list while the import runs; the rows, the result line and the Import button are set
// once it has ended.
void ImportDialog::preview() {
  notes_->clear();
  records_.clear();
  const QString prefix = sheet_ + QStringLiteral(": ");
  const ImportNote note = [this, &prefix](const std::string& text) {
    QString line = QString::fromStdString(text);
    if (line.startsWith(prefix)) line.remove(0, prefix.size());
    notes_->addItem(line);
  };
  QString failure;
  ImportResult result;
  try {
    // The import can fail in two ways, by a failure in the returned result or by a thrown
    // CliError. Both end up as words in `failure`, and an empty `failure` means success from here
    // on.
    FileResult<ImportResult> done =
        importFile(sheet_.toStdString(), recordFile_.toStdString(), options(), note);
    if (done) {
      result = std::move(*done);
    } else {
      failure = QString::fromStdString(fileError(done.failure()).what());
    }
  } catch (const CliError& error) {
    failure = QString::fromStdString(error.what());
  }
  // Only the records are moved out; the counts of bad rows and duplicates stay in `result` for the
  // text below.
  if (failure.isEmpty()) records_ = std::move(result.records);

  // Limits the table alone: records_ keeps every record, and the counts in the text and in
  // summary() are taken from it.
  const int shown = std::min(static_cast<int>(records_.size()), kRowsShown);
  rows_->setRowCount(shown);
  for (int row = 0; row < shown; ++row) {
    const Selection& record = records_[static_cast<std::size_t>(row)];
    const std::array<QString, 5> cells = recordCells(record, static_cast<std::uint64_t>(row));
    for (int column = 0; column < 5; ++column) {
      rows_->setItem(row, column, new QTableWidgetItem(cells[static_cast<std::size_t>(column)]));
    }
  }
  QString text;
  if (!failure.isEmpty()) {
    text = tr("Nothing can be imported as it is: %1").arg(failure);
  } else {
    text = tr("%1 will be stored in %2.")
               .arg(videosText(records_.size()), QFileInfo(recordFile_).fileName());
    // Each sentence is added only when it has something to count. With 60 records and 2 bad rows,
    // the text gives 60 as the number stored, then 2 bad rows skipped, then that the first 50 are
    // shown.
    if (result.badRows > 0) text += tr(" %1 bad rows are skipped.").arg(result.badRows);
    if (result.duplicates > 0) {
      text += skipCopies_->isChecked()
                  ? tr(" %1 copies of videos already there are left out.").arg(result.duplicates)
                  : tr(" %1 of them are copies of videos already there.").arg(result.duplicates);
    }
    if (records_.size() > static_cast<std::size_t>(shown)) {
      text += tr(" The first %1 are shown.").arg(shown);
    }
  }
  result_->setText(text);
  result_->setAccessibleName(text);
  // A run that succeeds but finds no record also disables Import, so the dialog can't be accepted
  // by that button with nothing to store.
  import_->setEnabled(failure.isEmpty() && !records_.empty());
}
