// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The layer's windows driven as a user would, on the offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <stdexcept>

#include "tests/support/gui_test.h"
#include "vcl/vcl.h"

namespace {

using vrtest::Click;
using vrtest::Find;
using vrtest::Shown;
using vrtest::Type;

// What a screen reader or any other accessibility client does to "activate" a button.
void PressByAccessibility(QWidget* button) {
  // A failed ASSERT leaves just this helper: the test that called it records the failure and runs
  // on. The press goes through the button's action interface, with no key or mouse event, so it
  // can also aim at a button that is hidden or blocked.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// A small window of every kind of control, wired like the program's windows.
class TSampleForm : public TForm {
 public:
  // Each control is created with the form as its owner, so the form frees it and no destructor is
  // needed here. The Name strings repeat the member names because the tests look the widgets up by
  // those strings.
  TLabel* NameLBL;
  TEdit* NameEDT;
  TButton* GoBTN;
  TButton* CloseBTN;
  TStatusBar* ErrorsSB;
  int goClicks = 0;
  // Empty unless a test sets it. It lets one test throw from inside a click and another open a
  // modal form there, without a new form class.
  std::function<void()> onGo;

  // Counts before calling onGo, so a click is counted even when onGo throws, and is already
  // counted while a ShowModal inside onGo is still running.
  void GoBTNClick(TObject*) {
    ++goClicks;
    if (onGo) onGo();
  }
  void CloseBTNClick(TObject*) { Close(); }

  explicit TSampleForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Sample";
    Left = 40;
    Top = 30;
    ClientWidth = 300;
    ClientHeight = 120;
    NameLBL = new TLabel(this);
    NameLBL->Name = "NameLBL";
    NameLBL->SetBounds(8, 8, 100, 20);
    NameLBL->Caption = "Enter Name:";
    NameEDT = new TEdit(this);
    NameEDT->Name = "NameEDT";
    NameEDT->SetBounds(8, 30, 150, 24);
    // Far from a default font on purpose: the tests read back 19 as the pixel size, bold, and
    // clBlue as QColor(0, 0, 255).
    NameEDT->Font = TFont{"Times New Roman", 19, fsBold, clBlue};
    NameEDT->TabOrder = 0;
    // This link, not the label's place above the box, gives the edit its accessible name; the form
    // sets no AccessibleName of its own.
    NameLBL->FocusControl = NameEDT;
    GoBTN = new TButton(this);
    GoBTN->Name = "GoBTN";
    GoBTN->SetBounds(170, 30, 100, 30);
    GoBTN->Caption = "&Go";
    GoBTN->TabOrder = 1;
    GoBTN->OnClick = TNotifyEvent(this, &TSampleForm::GoBTNClick);
    CloseBTN = new TButton(this);
    CloseBTN->Name = "CloseBTN";
    CloseBTN->SetBounds(170, 64, 100, 30);
    CloseBTN->Caption = "&Close";
    CloseBTN->TabOrder = 2;
    CloseBTN->OnClick = TNotifyEvent(this, &TSampleForm::CloseBTNClick);
    ErrorsSB = new TStatusBar(this);
    ErrorsSB->Name = "ErrorsSB";
    // 101 + 19 = 120, the client height, so the bar starts out flush with the bottom edge.
    ErrorsSB->SetBounds(0, 101, 300, 19);
    AfterConstruction();
  }
};

TEST(Form, HasTheClientAreaPositionAndFontsItWasGiven) {
  TSampleForm form(nullptr);
  ASSERT_TRUE(vrtest::ShowActive(&form));
  QWidget* window = form.widget();
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(window->windowTitle(), "Sample");
  EXPECT_EQ(window->size(), QSize(300, 120));
  EXPECT_EQ(window->pos(), QPoint(40, 30));
  // At the smallest height the bar begins at 120 - 19 = 101, while the lowest button, CloseBTN,
  // ends at 64 + 30 = 94. A window allowed to shrink further could slide the bar over it.
  EXPECT_EQ(window->minimumSize(), QSize(300, 120)) << "the status bar never covers a control";

  auto* edit = Find<QLineEdit>(&form, "NameEDT");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->geometry(), QRect(8, 30, 150, 24));
  EXPECT_EQ(edit->font().family(), "Times New Roman");
  EXPECT_EQ(edit->font().pixelSize(), 19);
  EXPECT_TRUE(edit->font().bold());
  EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(0, 0, 255));
  // QLineEdit stops at 32767 characters by default, so this holds only if the layer lifts the
  // limit.
  EXPECT_EQ(edit->maxLength(), std::numeric_limits<int>::max());

  // The first control in tab order has the focus; Tab walks the order.
  EXPECT_EQ(QApplication::focusWidget(), edit);
  // From TabOrder 0, the edit, to TabOrder 1, the Go button. The label has no TabOrder and is
  // passed over.
  vrtest::Press(edit, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>(&form, "GoBTN"));
}

TEST(Form, ScreenReadersNameAnEditByItsLabel) {
  TSampleForm form(nullptr);
  auto* edit = Find<QLineEdit>(&form, "NameEDT");
  ASSERT_NE(edit, nullptr);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), "Enter Name:");
  for (const char* name : {"NameLBL", "GoBTN", "CloseBTN", "ErrorsSB"})
    EXPECT_NE(Find<QWidget>(&form, name), nullptr) << name;
}

TEST(Control, AControlOwnedByAnotherIsDestroyedOnceWithIt) {
  TSampleForm form(nullptr);
  auto* button = new TButton(&form);
  auto* label = new TLabel(button);  // its widget is a child of the button's
  // A QPointer turns null when its object is destroyed, so the label's end can be checked below
  // without touching freed memory.
  QPointer<QWidget> labelWidget = label->widget();
  EXPECT_EQ(labelWidget->parentWidget(), button->widget());
  // The button goes before its owner. When the form is destroyed at the end of the test it must no
  // longer hold the button, or it would delete it a second time.
  delete button;
  EXPECT_TRUE(labelWidget.isNull());
  // Nothing here keeps or deletes these two: the form owns the button and the button owns the
  // label, so the form's destruction has to take down the whole chain.
  new TLabel(new TButton(&form));  // and once more when the form goes
}

TEST(Font, TheWindowTextColourFollowsTheThemeAgainAfterAFixedOne) {
  TSampleForm form(nullptr);
  auto* edit = Find<QLineEdit>(&form, "NameEDT");
  // The application's palette for this kind of widget, untouched by the blue set on this one edit.
  const QPalette theme = QApplication::palette(edit);
  // A precondition: if the theme's own text were blue too, the comparison after the change would
  // pass without proving anything.
  ASSERT_NE(edit->palette().color(QPalette::Text), theme.color(QPalette::Text));
  form.NameEDT->Font = TFont{"Times New Roman", 19, fsBold, clWindowText};
  EXPECT_EQ(edit->palette().color(QPalette::Text), theme.color(QPalette::Text));
  EXPECT_EQ(edit->palette().color(QPalette::Base), theme.color(QPalette::Base));
  EXPECT_FALSE(edit->autoFillBackground());
}

TEST(Label, GrowsToShowItsWholeCaptionUnlessAutoSizeIsOff) {
  TSampleForm form(nullptr);
  // 10 by 5 pixels cannot hold "Enter Name:", so the label has to grow once it is shown.
  form.NameLBL->SetBounds(8, 8, 10, 5);  // laid out for a narrower font than the one shown
  auto* label = Find<QLabel>(&form, "NameLBL");
  ASSERT_TRUE(vrtest::ShowActive(&form));
  const QSize whole = label->sizeHint();
  EXPECT_GE(label->width(), whole.width());
  EXPECT_GE(label->height(), whole.height());
  // Growth goes to the right and downwards; the top left corner stays where the layout put it.
  EXPECT_EQ(label->pos(), QPoint(8, 8));

  form.NameLBL->SetBounds(8, 8, 10, 5);  // once shown, at once
  EXPECT_GE(label->width(), whole.width());

  form.NameLBL->AutoSize = false;
  // With AutoSize off the same call is taken literally, even though the caption no longer fits.
  form.NameLBL->SetBounds(8, 8, 10, 5);
  EXPECT_EQ(label->geometry(), QRect(8, 8, 10, 5));
}

TEST(Edit, TextIsUtf8AndForeignBytesShowAsLatin1) {
  TSampleForm form(nullptr);
  auto* edit = Find<QLineEdit>(&form, "NameEDT");
  // The two bytes C3 A9 are one character, é, on screen, and must come back as the same two bytes.
  form.NameEDT->Text = "Caf\xC3\xA9";  // valid UTF-8
  EXPECT_EQ(edit->text(), QString::fromUtf8("Café"));
  EXPECT_EQ(form.NameEDT->Text(), "Caf\xC3\xA9");

  // C9 opens a two-byte UTF-8 sequence, but the T after it cannot continue one, so the string is
  // not UTF-8. All of it is then read as Latin-1, one character per byte: C9 becomes É and 80
  // becomes U+0080.
  form.NameEDT->Text = "\xC9T\xC9 \x80";  // Latin-1 bytes from another system
  EXPECT_EQ(edit->text(), QString::fromLatin1("\xC9T\xC9 \x80"));
  // A replacement character would mean that the bytes had been forced through UTF-8 and the
  // original value lost.
  EXPECT_FALSE(edit->text().contains(QChar::ReplacementCharacter));
}

TEST(Edit, TypedTextIsReadBackAsTyped) {
  TSampleForm form(nullptr);
  ASSERT_TRUE(vrtest::ShowActive(&form));
  Type(Find<QWidget>(&form, "NameEDT"), "  two blanks, é ");
  EXPECT_EQ(form.NameEDT->Text(), "  two blanks, \xC3\xA9 ");
  form.NameEDT->Text = "";
  EXPECT_TRUE(AnsiString(form.NameEDT->Text).IsEmpty());
}

TEST(StatusBar, ShowsItsSimpleTextOnlyInSimplePanelMode) {
  TSampleForm form(nullptr);
  ASSERT_TRUE(vrtest::ShowActive(&form));
  EXPECT_EQ(Shown(form.ErrorsSB), "");
  form.ErrorsSB->SimpleText = "Default file error!";
  EXPECT_EQ(Shown(form.ErrorsSB), "") << "the text waits for SimplePanel";
  form.ErrorsSB->SimplePanel = true;
  EXPECT_EQ(Shown(form.ErrorsSB), "Default file error!");
  form.ErrorsSB->SimplePanel = false;
  EXPECT_EQ(Shown(form.ErrorsSB), "");
  EXPECT_EQ(form.ErrorsSB->SimpleText(), "Default file error!") << "kept while blank";
  form.ErrorsSB->SimplePanel = true;
  EXPECT_EQ(Shown(form.ErrorsSB), "Default file error!");

  // Docked along the bottom edge when the window is resized.
  form.widget()->resize(400, 200);
  // The new top is 200 - 19 = 181 and the width follows the window; only the height of 19 is left
  // from SetBounds.
  EXPECT_EQ(form.ErrorsSB->widget()->geometry(), QRect(0, 181, 400, 19));
}

TEST(Handler, AnEscapingExceptionReachesTheDefaultDisplayAndTheLoopGoesOn) {
  // Declared before the clicks so that it is in place to collect each message the default display
  // is given.
  vrtest::ShownExceptions shown;
  TSampleForm form(nullptr);
  ASSERT_TRUE(vrtest::ShowActive(&form));
  int step = 0;
  form.onGo = [&] {
    // The step advances before its case runs, so a case that throws is not repeated: clicks one to
    // three throw, and the fourth reaches default.
    switch (step++) {
      case 0:
        StrToInt("12a");
        break;
      case 1:
        throw std::runtime_error("out of memory");
      case 2:
        throw 42;  // not even an exception class
      default:
        form.ErrorsSB->SimpleText = "still running";
        form.ErrorsSB->SimplePanel = true;
    }
  };
  for (int i = 0; i < 4; ++i) Click(Find<QWidget>(&form, "GoBTN"));
  ASSERT_EQ(shown.Messages().size(), 3);
  EXPECT_TRUE(shown.Messages()[0].contains("'12a'")) << shown.Messages()[0].toStdString();
  EXPECT_EQ(shown.Messages()[1], "out of memory");
  // An int carries no message, so the test asks only that some text is shown.
  EXPECT_FALSE(shown.Messages()[2].isEmpty());
  // Four, not one: the three clicks that threw were counted before onGo ran.
  EXPECT_EQ(form.goClicks, 4);
  EXPECT_EQ(Shown(form.ErrorsSB), "still running");
  EXPECT_TRUE(form.widget()->isVisible());
}

TEST(Button, EnterAndEscapeInAnEditPressNothingAndCloseNothing) {
  TSampleForm owner(nullptr);
  TSampleForm modal(nullptr);
  owner.onGo = [&] { modal.ShowModal(); };
  ASSERT_TRUE(vrtest::ShowActive(&owner));
  // The click does not return until ShowModal does, so the callback runs while the modal window is
  // up and must close it before it ends.
  vrtest::ClickThenInModal(Find<QWidget>(&owner, "GoBTN"), [&](QWidget* window) {
    EXPECT_EQ(window, modal.widget());
    QWidget* edit = Find<QWidget>(&modal, "NameEDT");
    // Neither form sets Default or Cancel on a button, so these keys have nothing to press. Escape
    // matters most here, since a plain QDialog would close on it.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(edit, key);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(modal.goClicks, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), window);
    Click(Find<QWidget>(&modal, "CloseBTN"));
  });
  EXPECT_FALSE(modal.widget()->isVisible());
}

// Return presses the Default button and Escape the Cancel button from every control of the
// window, a focused button that is neither included, and only while that button shows; Space
// still presses the focused one; chords with a modifier press nothing.
TEST(Button, ReturnPressesTheDefaultAndEscapeTheCancelButtonWhileTheyShow) {
  TSampleForm form(nullptr);
  form.GoBTN->Default = true;
  form.CloseBTN->Cancel = true;
  int closes = 0;
  // Replaces the handler set in the constructor: Escape now adds to a count instead of closing the
  // window, so all the cases can run on one open form.
  form.CloseBTN->OnClick = TNotifyEvent([&](TObject*) { ++closes; });
  ASSERT_TRUE(vrtest::ShowActive(&form));
  EXPECT_TRUE(Find<QPushButton>(&form, "GoBTN")->isDefault()) << "drawn as the default";
  QWidget* edit = Find<QWidget>(&form, "NameEDT");
  QWidget* go = Find<QWidget>(&form, "GoBTN");
  QWidget* close = Find<QWidget>(&form, "CloseBTN");
  // One row is one key press: where the focus is, what is pressed, and how many clicks each button
  // must have received afterwards. The keypad row carries KeypadModifier, which Qt sets for keypad
  // keys and which must not count as a chord.
  struct Case {
    const char* what;
    QWidget* focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int goClicks, closes;
  } cases[] = {
      {"Return in the edit", edit, Qt::Key_Return, Qt::NoModifier, 1, 0},
      {"Enter of the keypad", edit, Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
      {"Return on the default button itself, once", go, Qt::Key_Return, Qt::NoModifier, 1, 0},
      {"Return on the other button", close, Qt::Key_Return, Qt::NoModifier, 1, 0},
      {"Space on the other button", close, Qt::Key_Space, Qt::NoModifier, 0, 1},
      {"Escape in the edit", edit, Qt::Key_Escape, Qt::NoModifier, 0, 1},
      {"Ctrl+Return", edit, Qt::Key_Return, Qt::ControlModifier, 0, 0},
      {"Shift+Escape", edit, Qt::Key_Escape, Qt::ShiftModifier, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both counts start from zero for each row, so a row's numbers are its own. A 1 also rules out
    // a double press, as when Return reaches a focused button that is the default as well.
    form.goClicks = closes = 0;
    c.focus->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(c.focus, c.key, c.modifiers);
    EXPECT_EQ(form.goClicks, c.goClicks);
    EXPECT_EQ(closes, c.closes);
  }
  form.goClicks = closes = 0;
  form.GoBTN->Visible = false;
  form.CloseBTN->Visible = false;
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) QTest::keyClick(edit, key);
  EXPECT_EQ(form.goClicks, 0);
  EXPECT_EQ(closes, 0);
}

TEST(Button, TheAcceleratorPressesItOnlyWhileVisible) {
  TSampleForm form(nullptr);
  ASSERT_TRUE(vrtest::ShowActive(&form));
  auto* button = Find<QPushButton>(&form, "GoBTN");
  EXPECT_EQ(button->text(), "&Go");
  QWidget* edit = Find<QWidget>(&form, "NameEDT");
  // An accelerator presses the button down at once and releases it (the click) a moment later.
  QTest::keyClick(edit, Qt::Key_G, Qt::AltModifier);
  // Pressed but not yet clicked, hence the wait on the count in the next line instead of a direct
  // comparison.
  EXPECT_TRUE(button->isDown());
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.goClicks == 1; }));

  form.GoBTN->Visible = false;
  EXPECT_FALSE(form.GoBTN->Visible);
  QTest::keyClick(edit, Qt::Key_G, Qt::AltModifier);
  // Checked straight after the key: a button that took the accelerator would be down by now, as it
  // was above.
  EXPECT_FALSE(button->isDown());
  QApplication::processEvents();
  EXPECT_EQ(form.goClicks, 1);
  form.GoBTN->Visible = true;
  EXPECT_TRUE(button->isVisible());

  // Nor does an accessibility action press a hidden button, or a button of a hidden window; the
  // last press here comes a moment after the others.
  form.GoBTN->Visible = false;
  PressByAccessibility(button);
  PressByAccessibility(Find<QWidget>(&form, "CloseBTN"));
  // CloseBTN was pressed after the hidden GoBTN, so once its click has closed the window, a click
  // from the earlier press would have come too. The window is now hidden, which sets up the next
  // case.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.widget()->isVisible(); }));
  // Visible again in its own right, but inside a closed window: this time it is the window's state
  // that must stop the press.
  form.GoBTN->Visible = true;
  PressByAccessibility(button);
  // A second, visible form serves as the clock: when its later press has come through, the earlier
  // press on the hidden window has had its time.
  TSampleForm other(nullptr);
  ASSERT_TRUE(vrtest::ShowActive(&other));
  PressByAccessibility(Find<QWidget>(&other, "GoBTN"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return other.goClicks == 1; }));
  // Still the single click from the first Alt+G.
  EXPECT_EQ(form.goClicks, 1);
}

TEST(Edit, ALetterTypedWithAltOrCtrlIsNeverText) {
  TSampleForm form(nullptr);
  ASSERT_TRUE(vrtest::ShowActive(&form));
  QWidget* edit = Find<QWidget>(&form, "NameEDT");
  Type(edit, "ab");
  // No button answers X: the chord is dropped. Alt+G still presses Go.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } chords[] = {{Qt::Key_X, Qt::AltModifier},
                {Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier},
                {Qt::Key_X, Qt::ControlModifier},
                {Qt::Key_X, Qt::ControlModifier | Qt::AltModifier},
                {Qt::Key_G, Qt::AltModifier}};
  // The four X chords must leave no text behind, and the last chord, Alt+G, must press the button
  // without typing a g.
  for (const auto& chord : chords) QTest::keyClick(edit, chord.key, chord.modifiers);
  EXPECT_EQ(form.NameEDT->Text(), "ab");
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.goClicks == 1; }));
  // Editing commands are chords too, and keep working.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  // Ctrl+A selects "ab" and Delete removes the selection. If Ctrl chords were dropped wholesale,
  // the text would not end up empty.
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(form.NameEDT->Text(), "");
}

TEST(Control, VisibleIsTheControlsOwnStateEvenInAHiddenWindow) {
  TSampleForm form(nullptr);  // never shown
  // For the form, Visible tells whether it is showing; for the button, it is the button's own
  // setting. QWidget::isVisible would say false for both, since a child of a hidden window is not
  // visible.
  EXPECT_FALSE(form.Visible);
  EXPECT_TRUE(form.GoBTN->Visible);
  form.GoBTN->Visible = false;
  EXPECT_FALSE(form.GoBTN->Visible);
  ASSERT_TRUE(vrtest::ShowActive(&form));
  // The value set before the first showing survives it: showing the window does not bring the
  // button back.
  EXPECT_FALSE(Find<QWidget>(&form, "GoBTN")->isVisible());
  EXPECT_TRUE(Find<QWidget>(&form, "CloseBTN")->isVisible());
}

TEST(ShowModal, ReturnsWhenClosedAndTheFormKeepsItsContents) {
  TSampleForm owner(nullptr);
  TSampleForm modal(nullptr);
  int returned = 0;
  // The count goes up only after ShowModal has returned, so 0 inside the callback and 1 after it
  // show that the call blocks for as long as the window is open.
  owner.onGo = [&] {
    modal.ShowModal();
    ++returned;
  };
  ASSERT_TRUE(vrtest::ShowActive(&owner));
  QWidget* go = Find<QWidget>(&owner, "GoBTN");

  vrtest::ClickThenInModal(go, [&](QWidget* window) {
    EXPECT_EQ(returned, 0) << "ShowModal is still running";
    EXPECT_TRUE(window->isModal());
    Type(Find<QWidget>(&modal, "NameEDT"), "kept");
    Click(Find<QWidget>(&modal, "CloseBTN"));
  });
  EXPECT_EQ(returned, 1);
  EXPECT_FALSE(modal.widget()->isVisible());

  // The frame's close box ends the showing the same way; the contents are still there.
  vrtest::ClickThenInModal(go, [&](QWidget* window) {
    // Typed during the first showing. Closing only hides the form, so the same object with the
    // same text comes back.
    EXPECT_EQ(Find<QLineEdit>(&modal, "NameEDT")->text(), "kept");
    window->close();
  });
  EXPECT_EQ(returned, 2);
  EXPECT_FALSE(modal.widget()->isVisible());
  EXPECT_TRUE(owner.widget()->isVisible()) << "closing a modal form leaves the others alone";
  EXPECT_FALSE(Application->Terminated());
}

TEST(ShowModal, NothingFromOutsidePressesAButtonOfAWindowItBlocks) {
  TSampleForm owner(nullptr);
  TSampleForm modal(nullptr);
  owner.onGo = [&] { modal.ShowModal(); };
  ASSERT_TRUE(vrtest::ShowActive(&owner));
  QWidget* go = Find<QWidget>(&owner, "GoBTN");
  // Read after ShowActive, because a widget has no window handle until its native window has been
  // created.
  QWindow* ownerWindow = owner.widget()->windowHandle();

  vrtest::ClickThenInModal(go, [&](QWidget* window) {
    EXPECT_EQ(window->windowHandle()->transientParent(), ownerWindow) << "kept above its opener";
    PressByAccessibility(go);
    // Sent to the window and not to the button widget, so that it takes the path of a real click,
    // where Qt holds back input to a window blocked by a modal one. The point is 5 pixels inside
    // the button.
    QTest::mouseClick(ownerWindow, Qt::LeftButton, {}, go->mapTo(owner.widget(), QPoint(5, 5)));
    // The modal window's own button answers the same action, and a moment later than the first.
    PressByAccessibility(Find<QWidget>(&modal, "GoBTN"));
    // This press is made after the two aimed at the owner, so when it has arrived, theirs would
    // have arrived as well. That makes the owner's count on the next line conclusive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return modal.goClicks == 1; }));
    EXPECT_EQ(owner.goClicks, 1) << "only the click that opened the modal window";
    EXPECT_TRUE(owner.widget()->isVisible());
    Click(Find<QWidget>(&modal, "CloseBTN"));
  });
  // Once the modal window is gone, the same action presses the button again.
  owner.onGo = nullptr;
  PressByAccessibility(go);
  // One click from opening the modal window and one from this press; the blocked attempts add
  // nothing.
  EXPECT_TRUE(QTest::qWaitFor([&] { return owner.goClicks == 2; }));
}

// Start-up: an exception from a form's OnCreate reaches whoever called CreateForm (the program's
// entry point, which shows it and ends with 0).
class TFailingForm : public TForm {
 public:
  explicit TFailingForm(TComponent* Owner) : TForm(Owner) {
    // The constructor only installs the handler. The exception comes when OnCreate is called,
    // after construction has finished, so a complete form exists by then.
    OnCreate = TNotifyEvent([](TObject*) { throw Exception("cannot start"); });
  }
};

TEST(Application, AnExceptionFromOnCreateReachesTheCreator) {
  TFailingForm* failing = nullptr;
  try {
    Application->CreateForm(failing);
    // Reached only if CreateForm returns normally, which would otherwise let the test pass without
    // its catch block.
    ADD_FAILURE() << "nothing thrown";
  } catch (Exception& e) {
    vrtest::ShownExceptions shown;
    Application->ShowException(&e);
    EXPECT_EQ(shown.Messages(), QStringList{"cannot start"});
  }
  // CreateForm has stored the pointer before OnCreate runs, so the caller holds the form even
  // though the call threw; it just has not been shown.
  ASSERT_NE(failing, nullptr);
  EXPECT_FALSE(failing->widget()->isVisible());
}

}  // namespace
