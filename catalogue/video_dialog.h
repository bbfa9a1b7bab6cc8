// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The dialog for videos, to add one, change one or change several at once: the six boxes of the
// entry window, taken by the entry rules (storage/rules/entry_rules.h). A text the rules refuse is
// said in the dialog, which stays open with the focus on that box. When changing, only the boxes
// the user changed go through the rules, so that the other fields keep their bytes; for several
// videos the boxes start empty, and each one filled in sets its field on every one of them.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "storage/record/selection.h"
#include "storage/rules/entry_rules.h"

class QLabel;
class QLineEdit;

class VideoDialog : public QDialog {
  Q_OBJECT

 public:
  // `records` empty: a new video; one: that video, numbered `number`; more: those videos.
  VideoDialog(QWidget* parent, std::vector<Selection> records, int number = 0);

  // Once the rules took the boxes: the records to store, in the order given (one for a new
  // video), and what the rules stored otherwise than typed.
  const std::vector<Selection>& records() const { return records_; }
  const Selection& record() const { return records_.front(); }
  const EntryChanges& changes() const { return changes_; }

  // Called once the rules took the boxes; returns why the records could not be stored, or
  // nothing when they were. On a failure the dialog stays open with what was typed and says why.
  using Store = std::function<std::optional<QString>(const VideoDialog&)>;
  void setStore(Store store) { store_ = std::move(store); }

  // Takes the boxes by the entry rules, then stores; closes only once both succeeded, else says
  // why and stays open with what was typed.
  void accept() override;

 private:
  QLineEdit* box(EntryField field) const { return boxes_[static_cast<std::size_t>(field)]; }
  // Says the rules' refusal of `field` and puts the focus on its box, its text selected.
  void refuse(EntryField field, const std::string& message);
  void say(const QString& text);
  // records() and changes() from the boxes; false, with the refusal said, when a rule refuses one.
  bool takeBoxes();

  std::vector<Selection> originals_;
  QLineEdit* boxes_[kEntryFieldCount] = {};
  QString shown_[kEntryFieldCount];  // the texts the boxes began with
  QLabel* fault_ = nullptr;
  std::vector<Selection> records_;
  EntryChanges changes_;
  Store store_;
};
