// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Import from the window: the preview of what real sheets would store, its choices run again,
// and the import stored as one change, all or nothing.
#include "tests/catalogue/catalogue_fixture.h"

namespace {

using namespace catalogue_test;
using namespace record_files;

// Drives the import dialog as a user would, and compares what its preview promises with the bytes
// the collection file then holds. A test opens the fixture's four videos and calls importFrom,
// which blocks while the dialog is up, so the steps inside the dialog run in the handler given to
// inModal. There previewOf copies the widgets' text after each choice, and the button clicked last
// decides between Cancel and a real import. The checks come after the dialog has gone and read
// only those copies, the file, the menu and the announcer.
TEST_F(CatalogueTest, TheImportPreviewShowsWhatRealSheetsWouldStoreAndStoresNothing) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // In a case, empty columns, an empty firstTitle or an empty note means that this point is not
  // checked. The result is compared as a prefix, so for a refused sheet the reason after the colon
  // is left open.
  struct Case {
    const char* sheet;
    std::vector<QString> columns;
    QString firstTitle;
    QString note;
    QString result;
  };
  const Case cases[] = {
      {"libreoffice-en-us.csv",
       {"Title", "Owner", "Length", "Year"},
       "ALIEN",
       "line 3: not UTF-8, so the whole file is read as Windows-1252",
       "6 videos will be stored in videos.dat."},
      {"libreoffice-sheet.ods",
       {"Title", "Owner", "Length", "Year"},
       "ALIEN",
       "row 6, column length: empty, stored as 0:00:00",
       "6 videos will be stored in videos.dat."},
      {"libreoffice-sheet.xlsx",
       {"Title", "Owner", "Length", "Year"},
       "ALIEN",
       "",
       "6 videos will be stored in videos.dat."},
      {"german-sheet.csv",
       {"Titel", "Besitzer", "Länge", "Jahr", "Notizen"},
       "METROPOLIS",
       "left out: \"Notizen\"",
       "3 videos will be stored in videos.dat."},
      {"film-site-ratings.csv", {}, "", "", "Nothing can be imported as it is: "},
      // Read as the import reads them: a film diary's zip by its watched list, a GCstar file.
      {"film-diary-export.zip",
       {"Date", "Name", "Year", "Letterboxd URI"},
       "",
       "",
       "Nothing can be imported as it is: "},
      {"tellico-to-gcstar-films.gcs",
       {"Title", "Released", "Length"},
       "",
       "",
       "Nothing can be imported as it is: "},
  };
  for (const Case& c : cases) {
    Preview seen;
    // The handler has to click Cancel, or importFrom would not return and the loop would hang on
    // this sheet.
    ASSERT_TRUE(inModal([&] { window_->importFrom(QString::fromStdString(sheet(c.sheet))); },
                        [&](QWidget* dialog) {
                          seen = previewOf(dialog);
                          clickButton(dialog, "Cancel");
                        }))
        << c.sheet;
    EXPECT_TRUE(seen.result.startsWith(c.result)) << c.sheet << ": " << seen.result.toStdString();
    if (!c.columns.empty()) {
      EXPECT_EQ(seen.columns, c.columns) << c.sheet;
    }
    if (!c.firstTitle.isEmpty()) {
      ASSERT_FALSE(seen.titles.empty()) << c.sheet;
      EXPECT_EQ(seen.titles.front(), c.firstTitle) << c.sheet;
    }
    if (!c.note.isEmpty()) {
      EXPECT_NE(seen.notes.join("\n").indexOf(c.note), -1) << c.sheet << ":\n"
                                                           << seen.notes.join("\n").toStdString();
    }
  }
  // Checked once after all the sheets: had one of the cancelled dialogs stored a row, the file
  // would no longer equal the four fixture records.
  EXPECT_EQ(readFile(path()), fixture());
}

TEST_F(CatalogueTest, TheImportsChoicesRunTheDryRunAgainAndTheImportIsOneStepToUndo) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // The film site's export has no owner: one for every row makes it importable; its Title Type
  // column may become the title instead of Title.
  Preview before, withOwner, retitled;
  bool importable = false;
  ASSERT_TRUE(
      inModal([&] { window_->importFrom(QString::fromStdString(sheet("film-site-ratings.csv"))); },
              [&](QWidget* dialog) {
                before = previewOf(dialog);
                auto* owner = dialog->findChild<QLineEdit*>("owner");
                owner->setText("Anna");
                // QLineEdit::setText does not emit editingFinished; that comes from Return or from
                // losing the focus. The test emits it itself so that the dialog takes the new
                // owner before the preview is read again.
                emit owner->editingFinished();
                withOwner = previewOf(dialog);
                auto* columns = dialog->findChild<QTableWidget*>("columns");
                for (int row = 0; row < columns->rowCount(); ++row) {
                  if (columns->item(row, 0)->text() == "Title Type") {
                    // Setting the combo box's text stands for the user's choice. It has to match
                    // an entry's text exactly, as a box that is not editable ignores a text it
                    // does not have.
                    qobject_cast<QComboBox*>(columns->cellWidget(row, 1))->setCurrentText("title");
                  }
                }
                retitled = previewOf(dialog);
                // Starts at some push button only so that the pointer is not null; the loop then
                // moves it to the one labelled "&Import".
                auto* import = dialog->findChild<QPushButton*>();
                for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                  if (button->text() == "&Import") import = button;
                }
                // Read before the click, because the click ends the dialog and the button may go
                // with it.
                importable = import->isEnabled();
                clickButton(dialog, "&Import");
              }));
  EXPECT_NE(before.result.indexOf("no column for the owner"), -1) << before.result.toStdString();
  EXPECT_TRUE(withOwner.result.startsWith("7 videos will be stored"))
      << withOwner.result.toStdString();
  ASSERT_FALSE(retitled.titles.empty());
  // The title now comes from the Title Type column, whose first value is stored in capitals as
  // MOVIE.
  EXPECT_EQ(retitled.titles.front(), "MOVIE");
  EXPECT_TRUE(importable);
  const std::string stored = readFile(path());
  // Four videos were there and seven are imported, so 4 + 7 = 11 records.
  ASSERT_EQ(stored.size(), 11 * kRecord);
  // The import appends: records 0 to 3 are the old videos, and the first new one starts at byte 4
  // * kRecord.
  EXPECT_EQ(stored.substr(4 * kRecord, kRecord).substr(0, 5), "MOVIE");
  EXPECT_EQ(numbers().size(), 11u);
  EXPECT_EQ(action("Undo")->text(), "&Undo Import of 7 videos from film-site-ratings.csv");
  press(QKeySequence::Undo);
  // One Undo takes all seven away again and leaves the old four byte for byte.
  EXPECT_EQ(readFile(path()), fixture());
  EXPECT_EQ(numbers().size(), 4u);
}

// A column left out feeds no field: the next column by its name takes the field, or the owner
// box stands in for it; the notes say it was left out, and the import stores accordingly.
TEST_F(CatalogueTest, AColumnLeftOutInThePreviewIsNotImported) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // Title holds shop codes here and Name the films, so it shows at once which of the two columns
  // feeds the title: K12 or DUNE.
  writeFile(path("shop.csv"),
            "Title,Name,Owner,Length,Year\nK12,Dune,Shop,2:17:00,1984\nK13,Heat,Shop,2:50:00,"
            "1995\n");
  Preview before, untitled, unowned, owned, unlengthed;
  // Starts true, so the check below holds only if the Import button was found and was disabled.
  bool importableUnowned = true;
  ASSERT_TRUE(inModal([&] { window_->importFrom(QString::fromStdString(path("shop.csv"))); },
                      [&](QWidget* dialog) {
                        before = previewOf(dialog);
                        auto* columns = dialog->findChild<QTableWidget*>("columns");
                        // Goes over the rows of the columns table, where cell 0 is the sheet's
                        // header and cell 1 the combo box with its field. The ASSERT inside leaves
                        // only this lambda, not the test.
                        const auto leaveOut = [&](const QString& header) {
                          for (int row = 0; row < columns->rowCount(); ++row) {
                            if (columns->item(row, 0)->text() != header) continue;
                            auto* field = qobject_cast<QComboBox*>(columns->cellWidget(row, 1));
                            ASSERT_NE(field->findText("left out"), -1);
                            field->setCurrentText("left out");
                          }
                        };
                        leaveOut("Title");
                        untitled = previewOf(dialog);
                        // The choices add up: Title stays left out while Owner goes too, which is
                        // why the later note names both.
                        leaveOut("Owner");
                        unowned = previewOf(dialog);
                        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                          if (button->text() == "&Import") importableUnowned = button->isEnabled();
                        }
                        auto* owner = dialog->findChild<QLineEdit*>("owner");
                        owner->setText("Zed");
                        emit owner->editingFinished();
                        owned = previewOf(dialog);
                        // Read before noLength is ticked, so this preview shows the refusal; the
                        // tick after it is what lets the click on Import go through.
                        leaveOut("Length");
                        unlengthed = previewOf(dialog);
                        dialog->findChild<QCheckBox*>("noLength")->setChecked(true);
                        clickButton(dialog, "&Import");
                      }));
  ASSERT_FALSE(before.titles.empty());
  EXPECT_EQ(before.titles.front(), "K12");
  EXPECT_EQ(untitled.titles, (std::vector<QString>{"DUNE", "HEAT"}));
  EXPECT_NE(untitled.notes.join("\n").indexOf("\"Name\" -> title"), -1)
      << untitled.notes.join("\n").toStdString();
  EXPECT_NE(untitled.notes.join("\n").indexOf("left out on request: \"Title\""), -1)
      << untitled.notes.join("\n").toStdString();
  EXPECT_TRUE(unowned.result.startsWith("Nothing can be imported as it is: "))
      << unowned.result.toStdString();
  EXPECT_NE(unowned.result.indexOf("\"Owner\" is left out"), -1) << unowned.result.toStdString();
  EXPECT_FALSE(importableUnowned);
  EXPECT_TRUE(owned.result.startsWith("2 videos will be stored")) << owned.result.toStdString();
  EXPECT_NE(owned.notes.join("\n").indexOf("left out on request: \"Title\", \"Owner\""), -1)
      << owned.notes.join("\n").toStdString();
  // A length left out is stored as none only when that is asked for.
  EXPECT_NE(unlengthed.result.indexOf("\"Length\" is left out"), -1)
      << unlengthed.result.toStdString();
  // The sheet gives 2:17:00 and 2:50:00 and the owner Shop, but both lengths are stored as 0:00:00
  // and the owner as ZED, so nothing of the columns left out reaches the file.
  EXPECT_EQ(readFile(path()), fixture() + recordBytes("DUNE", "ZED", 0, 0, 0, 1984) +
                                  recordBytes("HEAT", "ZED", 0, 0, 0, 1995));

  // A header not in UTF-8 is left out as the import reads it.
  writeFile(path("latin.csv"),
            "Title,Owner,Length,Year,Gr\xF6\xDF"
            "e\nAlien,Bob,1:57:00,1979,L\n");
  // The header literal above is split after \xDF because the next letter, e, is a hex digit and
  // would be read as part of the escape.
  Preview latin;
  ASSERT_TRUE(
      inModal([&] { window_->importFrom(QString::fromStdString(path("latin.csv"))); },
              [&](QWidget* dialog) {
                auto* columns = dialog->findChild<QTableWidget*>("columns");
                EXPECT_EQ(columns->item(4, 0)->text(), QString::fromUtf8("Größe"));
                // Rows count from 0 in the order of the sheet's columns, so row 4 is the fifth
                // header, the one with the bytes outside ASCII.
                qobject_cast<QComboBox*>(columns->cellWidget(4, 1))->setCurrentText("left out");
                latin = previewOf(dialog);
                clickButton(dialog, "Cancel");
              }));
  EXPECT_TRUE(latin.result.startsWith("1 video will be stored")) << latin.result.toStdString();
  EXPECT_NE(latin.notes.join("\n").indexOf(QString::fromUtf8("left out on request: \"Größe\"")), -1)
      << latin.notes.join("\n").toStdString();
}

TEST_F(CatalogueTest, AnImportWithBadRowsStoresNothingUnlessTheyAreSkipped) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  writeFile(path("typed.csv"),
            "Title,Owner,Length,Year\nDune,Dan,2:17:00,1984\nBrazil,Bob,x,1985\nAlien,Bob,1:57:00,"
            "1979\n");
  Preview bad, skipped;
  ASSERT_TRUE(inModal([&] { window_->importFrom(QString::fromStdString(path("typed.csv"))); },
                      [&](QWidget* dialog) {
                        bad = previewOf(dialog);
                        clickButton(dialog, "&Import");  // not to be had: nothing happens
                        EXPECT_TRUE(dialog->isVisible());
                        // Both boxes are needed to come down to one video: skipBad drops Brazil
                        // and skipCopies drops Alien, 3 - 1 - 1 = 1.
                        dialog->findChild<QCheckBox*>("skipBad")->setChecked(true);
                        dialog->findChild<QCheckBox*>("skipCopies")->setChecked(true);
                        skipped = previewOf(dialog);
                        clickButton(dialog, "&Import");
                      }));
  EXPECT_TRUE(bad.result.startsWith("Nothing can be imported as it is: "))
      << bad.result.toStdString();
  EXPECT_NE(bad.notes.join("\n").indexOf("line 3"), -1) << bad.notes.join("\n").toStdString();
  EXPECT_EQ(skipped.result,
            "1 video will be stored in videos.dat. 1 bad rows are skipped. 1 copies of videos "
            "already there are left out.");
  // Dune alone is appended, by the entry rules in capitals; the old four records keep their bytes.
  EXPECT_EQ(readFile(path()), fixture() + recordBytes("DUNE", "DAN", 2, 17, 0, 1984));
  EXPECT_EQ(window_->announcer()->lastSaid(),
            "1 video from typed.csv imported; the file before is kept as videos.dat~");
}

}  // namespace
