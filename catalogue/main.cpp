// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// video-records-catalogue [FILE]: the whole collection of a record file as a table.
// Exit status 2 for arguments it does not know.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

#include "catalogue/announcer.h"
#include "catalogue/catalogue_window.h"

// Sets the application's names, handles the arguments, then shows the catalogue window and runs
// the event loop. With a FILE the window opens it at once; without one it asks for a file.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("video-records"));
  QApplication::setApplicationName(QStringLiteral("video-records-catalogue"));
  QApplication::setApplicationVersion(QStringLiteral(VR_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral(VR_DESKTOP_ID));
  QGuiApplication::setApplicationDisplayName(QObject::tr("Video Records Catalogue"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QObject::tr("Shows the videos of a record file as a table to search, sort and change."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"), QObject::tr("The record file to open"),
                               QStringLiteral("[FILE]"));
  if (!parser.parse(QApplication::arguments()) || parser.positionalArguments().size() > 1) {
    // The parser has no error text when the arguments were well formed but there was more than one
    // FILE, so that case gets its own words.
    const QString error =
        parser.errorText().isEmpty() ? QObject::tr("one FILE at most") : parser.errorText();
    std::fprintf(stderr, "video-records-catalogue: %s\n", qPrintable(error));
    return 2;
  }
  // parse() merely records these options. showHelp and showVersion end the process, so neither
  // goes on to create a window.
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();

  Announcer::installRole();
  CatalogueWindow window;
  window.show();
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) {
    // A zero timer fires once exec() runs the event loop, so the dialog comes up after the window
    // has been shown and not before the loop starts.
    QTimer::singleShot(0, &window, &CatalogueWindow::askForFile);
  } else {
    window.openFile(files.first());
  }
  return QApplication::exec();
}
