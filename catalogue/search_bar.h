// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The catalogue's search bar above its table: Find (title or owner, ignoring case and accents),
// Years and Length (in minutes) from and to, an end at "any" left open; what they ask for as the
// collection's query (storage/rules/collection_query.h). Escape in Find clears it, Down leaves it
// for the table; the window decides where the focus goes then.
#pragma once

#include <QString>
#include <QWidget>

#include "storage/rules/collection_query.h"

class QLineEdit;
class QSpinBox;

class SearchBar : public QWidget {
  Q_OBJECT

 public:
  explicit SearchBar(QWidget* parent);

  // The videos the boxes ask for, by the rules of the companion's find.
  CollectionQuery query() const;
  // The text typed in Find, as typed.
  QString text() const;
  // Puts the focus in Find with its text selected, as a shortcut does.
  void focusFind();

 signals:
  // A box changed: the rows shown are to be chosen again by query().
  void changed();
  // Escape in Find cleared it (changed() came first).
  void cleared();
  // Down in Find, to go to the table.
  void down();

 private:
  QLineEdit* find_;
  QSpinBox *yearFrom_, *yearTo_, *lengthFrom_, *lengthTo_;
};
