// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/video_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <string>

#include "rules/record_text.h"

namespace {

// Builds the form for adding or changing one video and turns its texts into a record through the
// entry rules. The constructor fills a box for each field and remembers the text it put there.
// Pressing OK runs accept(), which either stores the record and its changes and closes the dialog,
// or hands the first refused field to refuse() and stays open. The boxes, the remembered texts and
// the texts read back share one index, the value of EntryField.
const char* labelOf(EntryField field) {
  switch (field) {
    case EntryField::title:
      return QT_TRANSLATE_NOOP("VideoDialog", "&Title:");
    case EntryField::owner:
      return QT_TRANSLATE_NOOP("VideoDialog", "&Owner:");
    case EntryField::year:
      return QT_TRANSLATE_NOOP("VideoDialog", "&Year made:");
    case EntryField::hours:
      return QT_TRANSLATE_NOOP("VideoDialog", "&Hours:");
    case EntryField::minutes:
      return QT_TRANSLATE_NOOP("VideoDialog", "&Minutes:");
    case EntryField::seconds:
      return QT_TRANSLATE_NOOP("VideoDialog", "&Seconds:");
  }
  return "";
}

// The order here must match the values of EntryField, since the constructor picks each box's text
// by that value.
std::array<std::string, kEntryFieldCount> textsOf(const Selection& record) {
  const RecordTexts texts = TextsOf(record, 0);
  return {texts.title, texts.owner, texts.year, texts.hours, texts.minutes, texts.seconds};
}

}  // namespace

VideoDialog::VideoDialog(QWidget* parent, const std::optional<Selection>& record, int number)
    : QDialog(parent), original_(record) {
  setWindowTitle(record ? tr("Change Video %1").arg(number) : tr("Add Video"));
  auto* form = new QFormLayout;
  const std::array<std::string, kEntryFieldCount> texts =
      record ? textsOf(*record) : std::array<std::string, kEntryFieldCount>{};
  for (const EntryField field : kEntryFields) {
    const auto at = static_cast<std::size_t>(field);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(nameOf(field)));
    shown_[at] = QString::fromStdString(texts[at]);
    edit->setText(shown_[at]);
    boxes_[at] = edit;
    auto* label = new QLabel(tr(labelOf(field)), this);
    // The buddy makes the label's mnemonic, the letter after the ampersand, move the focus to this
    // box.
    label->setBuddy(edit);
    form->addRow(label, edit);
  }
  for (const EntryField text : {EntryField::title, EntryField::owner}) {
    // Looser than the field's own limit: a mostBytes of 10 would let 40 UTF-16 units in. A text
    // that is too long can thus still reach the entry rules and be refused with a message instead
    // of being cut while typing.
    box(text)->setMaxLength(static_cast<int>(factsOf(text).mostBytes * 4));
  }

  fault_ = new QLabel(this);
  fault_->setObjectName(QStringLiteral("fault"));
  fault_->setWordWrap(true);
  fault_->setAccessibleName(tr("Fault"));
  fault_->hide();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(record ? tr("&Change") : tr("&Add"));
  // QDialog::accept is virtual, so the button reaches the override below and the entry rules run
  // before the dialog can close.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(fault_);
  layout->addWidget(buttons);
}

// Shows why a field was refused and takes the user to it with its text selected. The label loses
// its mnemonic mark, so "&Title:" leads the message as "Title:". The dialog stays open because
// accept() returns without calling the base class.
void VideoDialog::refuse(EntryField field, const std::string& message) {
  const QString text =
      tr("%1 %2").arg(tr(labelOf(field)).remove(QLatin1Char('&')), QString::fromStdString(message));
  fault_->setText(text);
  fault_->show();
  box(field)->setFocus();
  box(field)->selectAll();
  // Said to a screen reader as the box it is about gets the focus.
  box(field)->setAccessibleDescription(text);
}

void VideoDialog::accept() {
  std::array<std::string, kEntryFieldCount> texts;
  for (std::size_t i = 0; i < kEntryFieldCount; ++i) texts[i] = boxes_[i]->text().toStdString();
  // A new video has no earlier bytes to keep, so all six texts go through the rules together.
  if (!original_) {
    const EntryResult result =
        applyEntryRules({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
    if (result.error) return refuse(result.error->field, result.error->message);
    record_ = result.record;
    changes_ = result.changes;
    QDialog::accept();
    return;
  }
  // A box left as it began keeps its field's bytes (a text from another system stays as stored).
  Selection record = *original_;
  EntryChanges changes;
  for (const EntryField field : kEntryFields) {
    const auto at = static_cast<std::size_t>(field);
    if (boxes_[at]->text() == shown_[at]) continue;
    const FieldResult result = applyFieldRule(record, field, texts[at]);
    if (result.error) return refuse(field, result.error->message);
    changes.merge(result.changes);
  }
  // Reached once each changed field has passed, so a refusal never leaves a half-changed result
  // behind. With no box changed, the record equals the original and the dialog still closes as
  // accepted.
  record_ = record;
  changes_ = changes;
  QDialog::accept();
}
