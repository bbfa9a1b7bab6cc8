// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/search_bar.h"

#include <QAction>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <cstdint>

namespace {

// A spin box that reads "any" at its lowest value, which leaves that end of a range open.
QSpinBox* rangeBox(QWidget* parent, int most, const QString& name) {
  auto* box = new QSpinBox(parent);
  box->setRange(0, most);
  box->setSpecialValueText(QObject::tr("any"));
  box->setAccessibleName(name);
  return box;
}

// A text box that a screen reader hears as it gets the focus by Tab or a shortcut. A line edit
// selects its text as that focus comes in, before the focus itself is announced; Orca then takes
// the selection for the move and says nothing of the box. So the text is selected after.
class SearchBox : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    const Qt::FocusReason reason = event->reason();
    QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason) {
      QTimer::singleShot(0, this, &QLineEdit::selectAll);
    }
  }
};

}  // namespace

SearchBar::SearchBar(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  find_ = new SearchBox(this);
  find_->setObjectName(QStringLiteral("find"));
  find_->setPlaceholderText(tr("Title or owner"));
  find_->setClearButtonEnabled(true);
  find_->setAccessibleName(tr("Find"));
  find_->setAccessibleDescription(
      tr("Shows the videos whose title or owner holds the text, ignoring case and accents"));
  // Alt+N: Alt+F opens the File menu.
  auto* findLabel = new QLabel(tr("Fi&nd:"), this);
  findLabel->setBuddy(find_);

  yearFrom_ = rangeBox(this, 9999, tr("Years from"));
  yearFrom_->setObjectName(QStringLiteral("yearsFrom"));
  yearTo_ = rangeBox(this, 9999, tr("Years to"));
  yearTo_->setObjectName(QStringLiteral("yearsTo"));
  constexpr int kMostMinutes = 24 * 60 - 1;
  lengthFrom_ = rangeBox(this, kMostMinutes, tr("Length from, minutes"));
  lengthTo_ = rangeBox(this, kMostMinutes, tr("Length to, minutes"));
  lengthFrom_->setObjectName(QStringLiteral("lengthFrom"));
  lengthTo_->setObjectName(QStringLiteral("lengthTo"));
  lengthFrom_->setSuffix(tr(" min"));
  lengthTo_->setSuffix(tr(" min"));
  auto* yearLabel = new QLabel(tr("&Years:"), this);
  yearLabel->setBuddy(yearFrom_);
  auto* lengthLabel = new QLabel(tr("&Length:"), this);
  lengthLabel->setBuddy(lengthFrom_);

  row->addWidget(findLabel);
  row->addWidget(find_, 1);
  row->addWidget(yearLabel);
  row->addWidget(yearFrom_);
  row->addWidget(new QLabel(tr("to"), this));
  row->addWidget(yearTo_);
  row->addWidget(lengthLabel);
  row->addWidget(lengthFrom_);
  row->addWidget(new QLabel(tr("to"), this));
  row->addWidget(lengthTo_);

  connect(find_, &QLineEdit::textChanged, this, &SearchBar::changed);
  for (QSpinBox* box : {yearFrom_, yearTo_, lengthFrom_, lengthTo_}) {
    connect(box, &QSpinBox::valueChanged, this, &SearchBar::changed);
  }
  // Escape shows every video again; Down keeps the search. Either leaves for the table.
  auto* clear = new QAction(tr("Clear the search"), find_);
  clear->setShortcut(QKeySequence::Cancel);
  clear->setShortcutContext(Qt::WidgetShortcut);
  connect(clear, &QAction::triggered, this, [this] {
    find_->clear();
    emit cleared();
  });
  find_->addAction(clear);
  auto* toVideos = new QAction(tr("To the videos"), find_);
  toVideos->setShortcut(Qt::Key_Down);
  toVideos->setShortcutContext(Qt::WidgetShortcut);
  connect(toVideos, &QAction::triggered, this, &SearchBar::down);
  find_->addAction(toVideos);
}

CollectionQuery SearchBar::query() const {
  CollectionQuery query;
  query.text = find_->text().toStdString();
  if (yearFrom_->value() > 0) query.years.least = yearFrom_->value();
  if (yearTo_->value() > 0) query.years.most = yearTo_->value();
  const auto minutes = [](const QSpinBox* box) { return std::int64_t{box->value()} * 60; };
  if (lengthFrom_->value() > 0)
    query.lengths.least = lengthRangeLeast(minutes(lengthFrom_), LengthPrecision::minutes);
  if (lengthTo_->value() > 0)
    query.lengths.most = lengthRangeMost(minutes(lengthTo_), LengthPrecision::minutes);
  return query;
}

QString SearchBar::text() const {
  return find_->text();
}

void SearchBar::focusFind() {
  find_->setFocus(Qt::ShortcutFocusReason);
}
