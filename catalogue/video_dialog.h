// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The dialog for one video, to add it or to change it: the six boxes of the entry window, taken
// by the entry rules (rules/entry_rules.h). A text the rules refuse is said in the dialog,
// which stays open with the focus on that box. When changing a video, only the boxes the user
// changed go through the rules, so that the other fields keep their bytes.
#pragma once

#include <QDialog>
#include <optional>

#include "rules/entry_rules.h"
#include "storage/selection.h"

class QLabel;
class QLineEdit;

class VideoDialog : public QDialog {
  Q_OBJECT

 public:
  // `record` empty: a new video.
  VideoDialog(QWidget* parent, const std::optional<Selection>& record, int number = 0);

  // Once accepted: the record to store, and what the rules stored otherwise than typed.
  const Selection& record() const { return record_; }
  const EntryChanges& changes() const { return changes_; }

  void accept() override;

 private:
  QLineEdit* box(EntryField field) const { return boxes_[static_cast<std::size_t>(field)]; }
  void refuse(EntryField field, const std::string& message);

  std::optional<Selection> original_;
  QLineEdit* boxes_[kEntryFieldCount] = {};
  QString shown_[kEntryFieldCount];  // the texts the boxes began with
  QLabel* fault_ = nullptr;
  Selection record_;
  EntryChanges changes_;
};
