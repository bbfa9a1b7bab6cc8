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
#include <cstdio>
#include <optional>
#include <string>

#include "catalogue/catalogue_window.h"
#include "session/announcer.h"
#include "session/graphical_session.h"
#include "session/held_start_messages.h"
#include "session/start_arguments.h"

namespace {

const char* const kProgram = "video-records-catalogue";

struct CommandLine {
  QCommandLineParser parser;
  bool parsed = false;

  // `withWidgetOptions`: also knows the options QApplication takes out once its platform runs.
  explicit CommandLine(const QStringList& arguments, bool withWidgetOptions = false) {
    parser.setApplicationDescription(
        QObject::tr("Shows the videos of a record file as a table to search, sort and change."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QObject::tr("The record file to open"),
                                 QStringLiteral("[FILE]"));
    if (withWidgetOptions) AddWidgetOptions(parser);
    parsed = parser.parse(arguments);
  }
  bool asksForText() const {
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"));
  }
  // What is wrong with the line, or an empty text when nothing is.
  QString refusal() const {
    if (!parsed) return parser.errorText();
    if (parser.positionalArguments().size() > 1) return QObject::tr("one FILE at most");
    return {};
  }
};

void setNames() {
  QCoreApplication::setOrganizationName(QStringLiteral("video-records"));
  QCoreApplication::setApplicationName(QString::fromLatin1(kProgram));
  QCoreApplication::setApplicationVersion(QStringLiteral(VR_VERSION));
}

}  // namespace

int main(int argc, char** argv) {
  setNames();
  // Help and version before the GUI starts: they need no display.
  const CommandLine raw(ArgumentsOf(argc, argv));
  if (raw.asksForText()) {
    QCoreApplication core(argc, argv);
    return AnswerHelpOrVersion(raw.parser);
  }
  const bool refused = !raw.refusal().isEmpty();
  const bool needsDisplay = PlatformNeedsDisplay(argc, argv);
  if (needsDisplay && !DisplayNamed() &&
      CommandLine(WithoutPlatformChoice(ArgumentsOf(argc, argv)), true).refusal().isEmpty()) {
    return SayNoDisplay(kProgram);
  }
  std::optional<HeldStartMessages> held;
  held.emplace([&argc, argv, refused, needsDisplay]() -> std::optional<int> {
    if (refused) {
      const QString refusal = CommandLine(ArgumentsOf(argc, argv), true).refusal();
      if (!refusal.isEmpty()) return RefuseCommandLine(refusal);
    }
    if (!needsDisplay) return std::nullopt;  // Qt's own words for a platform that failed
    return SayNoDisplay(kProgram);
  });
  QApplication app(argc, argv);
  held.reset();
  setNames();
  QGuiApplication::setDesktopFileName(QStringLiteral(VR_DESKTOP_ID));
  QGuiApplication::setApplicationDisplayName(QObject::tr("Video Records Catalogue"));

  const CommandLine line(QApplication::arguments());
  if (const QString refusal = line.refusal(); !refusal.isEmpty()) return RefuseCommandLine(refusal);

  Announcer::installRole();
  CatalogueWindow window;
  window.show();
  const QStringList files = line.parser.positionalArguments();
  if (files.isEmpty()) {
    QTimer::singleShot(0, &window, &CatalogueWindow::askForFile);
  } else {
    window.openFile(files.first());
  }
  return QApplication::exec();
}
