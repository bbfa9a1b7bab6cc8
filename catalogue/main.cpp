// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// video-records-catalogue [FILE]: the whole collection of a record file as a table.
// --help and --version answer without a display. Exit status 2 for arguments it does not know,
// with a display or without; 1 for a start with no display to show on, in one line that names
// DISPLAY and WAYLAND_DISPLAY.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <optional>

#include "catalogue/catalogue_window.h"
#include "session/announcer.h"
#include "session/held_start_messages.h"
#include "session/program_start.h"
#include "session/start_arguments.h"

namespace {

const char* const kProgram = "video-records-catalogue";

// The catalogue's own argument: one FILE at most.
const ProgramLine kLine{
    [](QCommandLineParser& parser) {
      parser.setApplicationDescription(
          QObject::tr("Shows the videos of a record file as a table to search, sort and change."));
      parser.addPositionalArgument(QStringLiteral("FILE"), QObject::tr("The record file to open"),
                                   QStringLiteral("[FILE]"));
    },
    [](const QCommandLineParser& parser) -> QString {
      if (parser.positionalArguments().size() > 1) return QObject::tr("one FILE at most");
      return {};
    }};

void setNames() {
  QCoreApplication::setOrganizationName(QStringLiteral("video-records"));
  QCoreApplication::setApplicationName(QString::fromLatin1(kProgram));
  QCoreApplication::setApplicationVersion(QStringLiteral(VR_VERSION));
}

}  // namespace

int main(int argc, char** argv) {
  setNames();
  std::optional<HeldStartMessages> held;
  if (const std::optional<int> ended = StartBeforeApplication(argc, argv, kLine, held)) {
    return *ended;
  }
  QApplication app(argc, argv);
  held.reset();
  setNames();
  QGuiApplication::setDesktopFileName(QStringLiteral(VR_DESKTOP_ID));
  QGuiApplication::setApplicationDisplayName(QObject::tr("Video Records Catalogue"));

  const ReadLine line(kLine, QApplication::arguments());
  if (const QString refusal = line.refusal(); !refusal.isEmpty()) return RefuseCommandLine(refusal);

  Announcer::installRole();
  CatalogueWindow window;
  window.show();
  const QStringList files = line.parser().positionalArguments();
  if (files.isEmpty()) {
    QTimer::singleShot(0, &window, &CatalogueWindow::askForFile);
  } else {
    window.openFile(files.first());
  }
  return QApplication::exec();
}
