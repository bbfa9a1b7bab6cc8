// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The three windows on desktops other than the one they were designed on: shrunk by the user,
// typed at with chords meant for another window, painted by a dark theme.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <map>

#include "tests/support/gui_test.h"
#include "ui/displayf.h"
#include "ui/getf.h"
#include "ui/mainf.h"

namespace {

using vrtest::Click;
using vrtest::Find;

class Desktop : public testing::Test {
 protected:
  void SetUp() override {
    Application->CreateForm(MainForm);
    Application->CreateForm(GetSelectionF);
    Application->CreateForm(DisplayAllF);
  }
};

TEST_F(Desktop, NoWindowShrinksBelowItsDesignedClientArea) {
  const struct {
    TForm* form;
    QSize client;
    QRect statusBar;
  } windows[] = {{MainForm, {359, 151}, {0, 132, 359, 19}},
                 {GetSelectionF, {423, 229}, {0, 192, 423, 37}},
                 {DisplayAllF, {563, 270}, {0, 237, 563, 33}}};
  for (const auto& window : windows) {
    ASSERT_TRUE(vrtest::ShowActive(window.form));
    QWidget* widget = window.form->widget();
    EXPECT_EQ(widget->minimumSize(), window.client) << window.form->Name();
    widget->resize(100, 60);
    EXPECT_EQ(widget->size(), window.client) << window.form->Name();
    EXPECT_EQ(Find(window.form, "ErrorsSB")->geometry(), window.statusBar) << window.form->Name();
    window.form->Close();
  }
}

TEST_F(Desktop, AnAltOrCtrlChordNeverTypesItsLetterIntoTheEntryWindow) {
  ASSERT_TRUE(vrtest::ShowActive(GetSelectionF));
  for (const char* name : {"titleEdit", "yearEdit", "countEdit"}) {
    QWidget* edit = Find(GetSelectionF, name);
    vrtest::Type(edit, "ab");
    // D and Q are the main window's accelerators; none of them is this window's.
    for (Qt::Key key : {Qt::Key_D, Qt::Key_Q, Qt::Key_S, Qt::Key_G}) {
      QTest::keyClick(edit, key, Qt::AltModifier);
      QTest::keyClick(edit, key, Qt::ControlModifier | Qt::AltModifier);
    }
    EXPECT_EQ(Find<QLineEdit>(GetSelectionF, name)->text(), "ab") << name;
  }
  EXPECT_TRUE(GetSelectionF->widget()->isVisible());
}

// WCAG 2 contrast ratio of two colours, 1 to 21.
double Contrast(QColor a, QColor b) {
  auto luminance = [](QColor c) {
    auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a control looks like on screen: the colour most of its inside shows (its background),
// and whether any pixel there has the text colour.
struct Look {
  QColor background;
  bool showsText;
};

Look LookOf(TForm* form, const char* name, QColor text) {
  QWidget* control = Find(form, name);
  const QImage image = form->widget()
                           ->grab(control->geometry().adjusted(3, 3, -3, -3))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](auto& a, auto& b) { return a.second < b.second; });
  return {QColor(most->first), counts.count(text.rgb()) > 0};
}

QPalette DarkTheme() {
  QPalette dark(QColor(0x35, 0x35, 0x35));  // a dark button and window face
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(role, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
  return dark;
}

// The two windows with fixed text colours, each showing every one of them.
struct ColouredWindows {
  TGetSelectionF* entry = nullptr;
  TDisplayAllF* browse = nullptr;
};

ColouredWindows ShowColoured() {
  ColouredWindows windows;
  Application->CreateForm(windows.entry);
  Application->CreateForm(windows.browse);
  EXPECT_TRUE(vrtest::ShowActive(windows.entry));
  Click(Find(windows.entry, "Button1"));  // SUBMIT with nothing typed: a message
  windows.entry->Close();
  EXPECT_TRUE(vrtest::ShowActive(windows.browse));
  Click(Find(windows.browse, "openBTN"));  // no name bound: a message, and the boxes appear
  for (const char* name : {"titleEdit", "ownerEdit", "yearEdit", "hourEdit", "minuteEdit"})
    vrtest::Type(Find(windows.browse, name), "88");
  EXPECT_TRUE(vrtest::ShowActive(windows.entry));
  return windows;
}

TEST_F(Desktop, FixedTextColoursKeepTheirLightThemeContrastOnADarkTheme) {
  const QColor blue(0, 0, 255), red(255, 0, 0), aqua(0, 255, 255), lime(0, 255, 0);
  const struct {
    bool inBrowse;
    const char* control;
    QColor text;
  } coloured[] = {{true, "titleEdit", blue}, {true, "ownerEdit", blue}, {true, "yearEdit", red},
                  {true, "hourEdit", red},   {true, "minuteEdit", red}, {true, "ErrorsSB", aqua},
                  {false, "ErrorsSB", lime}};
  // Each row's contrast in the windows on screen, after checking that its text shows at all.
  auto contrasts = [&](const ColouredWindows& windows) {
    std::vector<double> figures;
    for (const auto& c : coloured) {
      TForm* form = c.inBrowse ? static_cast<TForm*>(windows.browse) : windows.entry;
      const Look look = LookOf(form, c.control, c.text);
      EXPECT_TRUE(look.showsText) << form->Name() << "." << c.control;
      figures.push_back(Contrast(c.text, look.background));
    }
    return figures;
  };

  const std::vector<double> light = contrasts(ShowColoured());
  // The design's colours on the light theme: on an edit's white, on the window's face.
  EXPECT_NEAR(light[0], 8.59, 0.01);
  EXPECT_NEAR(light[2], 4.00, 0.01);
  EXPECT_NEAR(light[6], 1.19, 0.01);

  // A desktop with a dark theme from the start.
  QApplication::setPalette(DarkTheme());
  const ColouredWindows onDark = ShowColoured();
  const std::vector<double> dark = contrasts(onDark);
  for (std::size_t i = 0; i < std::size(coloured); ++i) {
    EXPECT_GE(dark[i], light[i] - 0.01) << coloured[i].control;
    std::printf("%s %s: %.2f:1 on the light theme, %.2f:1 on a dark one\n",
                coloured[i].inBrowse ? "browse" : "entry", coloured[i].control, light[i], dark[i]);
  }
  // What has no colour of its own follows the theme.
  EXPECT_EQ(LookOf(onDark.entry, "titleEdit", Qt::white).background, QColor(0x2a, 0x2a, 0x2a));
}

}  // namespace
