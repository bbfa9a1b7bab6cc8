// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The start-up baseline with the program's work and none of its layer: the main window's
// controls built directly in Qt Widgets, with the same fonts, places and texts (a label, an
// edit, the four buttons of which two stay hidden, a status line), shown, and ended when it is
// closed.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

QFont Font(const char* family, int pixels, bool bold = false) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QPushButton* Button(QWidget* window, const char* text, QRect place, const QFont& font) {
  auto* button = new QPushButton(QString::fromLatin1(text), window);
  button->setGeometry(place);
  button->setFont(font);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Plain Qt window");
  window.setGeometry(321, 135, 359, 151);
  window.setFont(Font("MS Sans Serif", 11));

  auto* label = new QLabel("Enter File Name:", &window);
  label->setGeometry(16, 8, 141, 23);
  label->setFont(Font("Tahoma", 19));
  auto* edit = new QLineEdit(&window);
  edit->setGeometry(16, 32, 177, 26);
  edit->setFont(Font("Arial", 16));
  label->setBuddy(edit);
  Button(&window, "&Set File Name", {200, 32, 150, 33}, Font("MS Sans Serif", 16, true));
  Button(&window, "&Get Selection", {16, 72, 110, 41}, Font("MS Sans Serif", 13, true))->hide();
  Button(&window, "&Display all", {128, 72, 110, 41}, Font("Times New Roman", 16, true))->hide();
  Button(&window, "&Quit", {240, 72, 110, 41}, Font("Times New Roman", 16, true));
  auto* status = new QLabel("Student * COMP 1010 * Exercise 5 * 12 May 2003 * Instructor", &window);
  status->setGeometry(0, 132, 359, 19);
  status->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  status->setIndent(2);

  window.show();
  edit->setFocus();
  return QApplication::exec();
}
