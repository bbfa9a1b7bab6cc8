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
#include <utility>

#include "storage/rules/record_text.h"

namespace {

// Builds one form for adding a video, changing one or changing several, and turns the boxes back
// into records. The constructor picks the mode from the number of records in originals_ and keeps
// each box's first text in shown_. accept() runs takeBoxes(), which fills records_ and changes_ or
// shows a refusal, and then the store callback if one is set; the dialog closes only when neither
// objects. Boxes, first texts and typed texts are all indexed by the value of EntryField.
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

// The order must be that of EntryField's values, because the constructor picks a box's text by its
// field's number; a swap would show one field's text in another's box.
std::array<std::string, kEntryFieldCount> textsOf(const Selection& record) {
  const RecordTexts texts = TextsOf(record, 0);
  return {texts.title, texts.owner, texts.year, texts.hours, texts.minutes, texts.seconds};
}

}  // namespace

VideoDialog::VideoDialog(QWidget* parent, std::vector<Selection> records, int number)
    : QDialog(parent), originals_(std::move(records)) {
  const std::size_t count = originals_.size();
  if (count == 0) {
    setWindowTitle(tr("Add Video"));
  } else if (count == 1) {
    setWindowTitle(tr("Change Video %1").arg(number));
  } else {
    setWindowTitle(tr("Change %1 Videos").arg(count));
  }
  auto* form = new QFormLayout;
  // Only a single video gives the boxes their texts. For a new video, and for several whose values
  // may differ, they start empty.
  const std::array<std::string, kEntryFieldCount> texts =
      count == 1 ? textsOf(originals_.front()) : std::array<std::string, kEntryFieldCount>{};
  for (const EntryField field : kEntryFields) {
    const auto at = static_cast<std::size_t>(field);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(nameOf(field)));
    // Kept so that takeBoxes() can tell a box the user changed from one left alone.
    shown_[at] = QString::fromStdString(texts[at]);
    edit->setText(shown_[at]);
    if (count > 1) {
      edit->setPlaceholderText(tr("as it is"));
      edit->setAccessibleDescription(tr("Left empty, each video keeps its own"));
    }
    boxes_[at] = edit;
    auto* label = new QLabel(tr(labelOf(field)), this);
    // The buddy makes the letter after "&" in the label a shortcut to the box.
    label->setBuddy(edit);
    form->addRow(label, edit);
  }
  for (const EntryField text : {EntryField::title, EntryField::owner}) {
    // A box counts UTF-16 units, the limit bytes. A limit of 30 bytes lets 120 units in, so a text
    // over the limit can still be typed and is left to the entry rules to judge.
    box(text)->setMaxLength(static_cast<int>(factsOf(text).mostBytes * 4));
  }

  fault_ = new QLabel(this);
  fault_->setObjectName(QStringLiteral("fault"));
  fault_->setWordWrap(true);
  fault_->setAccessibleName(tr("Fault"));
  fault_->hide();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Only the wording changes; the button keeps its accept role.
  buttons->button(QDialogButtonBox::Ok)->setText(count > 0 ? tr("&Change") : tr("&Add"));
  // accept() is virtual, so this reaches VideoDialog::accept() and its checks although the base
  // class is named.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  if (count > 1) {
    auto* about = new QLabel(tr("Fill in the fields to set on all %1 videos.").arg(count), this);
    about->setWordWrap(true);
    layout->addWidget(about);
  }
  layout->addLayout(form);
  layout->addWidget(fault_);
  layout->addWidget(buttons);
}

void VideoDialog::say(const QString& text) {
  fault_->setText(text);
  fault_->show();
}

void VideoDialog::refuse(EntryField field, const std::string& message) {
  // The label without its shortcut mark opens the message: "&Title:" becomes "Title:" followed by
  // the reason.
  const QString text =
      tr("%1 %2").arg(tr(labelOf(field)).remove(QLatin1Char('&')), QString::fromStdString(message));
  say(text);
  box(field)->setFocus();
  box(field)->selectAll();
  // Said to a screen reader as the box it is about gets the focus.
  box(field)->setAccessibleDescription(text);
}

bool VideoDialog::takeBoxes() {
  std::array<std::string, kEntryFieldCount> texts;
  for (std::size_t i = 0; i < kEntryFieldCount; ++i) texts[i] = boxes_[i]->text().toStdString();
  // Each attempt starts afresh. A refusal can leave records_ partly changed, so records() and
  // changes() are meant to be read only after this method returned true.
  records_.clear();
  changes_ = {};
  if (originals_.empty()) {
    const EntryResult result =
        applyEntryRules({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
    if (result.error) {
      refuse(result.error->field, result.error->message);
      return false;
    }
    records_.push_back(result.record);
    changes_ = result.changes;
    return true;
  }
  // A box left as it began keeps its field's bytes (a text from another system stays as stored).
  records_ = originals_;
  for (const EntryField field : kEntryFields) {
    const auto at = static_cast<std::size_t>(field);
    // For several videos the first text is empty, so an empty box changes nothing. For one video a
    // box the user cleared does differ, and its empty text goes through the rule.
    if (boxes_[at]->text() == shown_[at]) continue;
    // Fields outside, records inside: a refusal names the first refused box in the form's order,
    // whichever video caused it.
    for (Selection& record : records_) {
      const FieldResult result = applyFieldRule(record, field, texts[at]);
      if (result.error) {
        refuse(field, result.error->message);
        return false;
      }
      changes_.merge(result.changes);
    }
  }
  return true;
}

void VideoDialog::accept() {
  if (!takeBoxes()) return;
  // The callback is handed this dialog and reads records() from it, so it has to run after
  // takeBoxes(). Without a callback the dialog just closes, and its owner reads the records
  // afterwards.
  if (store_) {
    if (const std::optional<QString> failure = store_(*this)) {
      say(*failure);
      return;
    }
  }
  QDialog::accept();
}
