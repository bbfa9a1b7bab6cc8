// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The layer's main. The program takes no arguments of its own: it answers --help and --version
// and refuses anything else, while the options every Qt program takes (-platform, -style, ...)
// keep working because QApplication removes them from argv before the rest is read.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>

#include "session/graphical_session.h"
#include "session/held_start_messages.h"
#include "session/start_arguments.h"
#include "vcl/forms.h"
#include "vcl/winmain.h"

namespace {

struct CommandLine {
  QCommandLineParser parser;
  bool parsed = false;

  explicit CommandLine(const QStringList& arguments, bool withWidgetOptions = false) {
    parser.setApplicationDescription(QString::fromUtf8(ProgramAbout.Description));
    // "-platform" is one option, not eight letters; so no cluster of letters asks for help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    if (withWidgetOptions) ::AddWidgetOptions(parser);
    parsed = parser.parse(arguments);
  }
  bool AsksForText() const {
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"));
  }
  // The help that lists Qt's own options too, which only the GUI application knows.
  bool AsksForAllHelp() const { return parser.isSet(QStringLiteral("help-all")); }
};

// What is wrong with a command line, or an empty text when nothing is.
QString Refusal(const CommandLine& line) {
  if (!line.parsed) return line.parser.errorText();
  if (!line.parser.positionalArguments().isEmpty())
    return QStringLiteral("Unexpected argument '%1'.")
        .arg(line.parser.positionalArguments().first());
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QString::fromUtf8(ProgramAbout.Name));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(ProgramAbout.Version));
  // Help and version are answered before the GUI starts, so they need no display. A Qt option
  // among the arguments reads as unknown here and is not an error yet.
  const CommandLine raw(ArgumentsOf(argc, argv));
  if (raw.AsksForText()) {
    QCoreApplication core(argc, argv);
    return AnswerHelpOrVersion(raw.parser);
  }
  // Whatever QApplication leaves of the arguments once it has taken its own is judged below. If
  // its platform cannot start, it has taken out the platform's options only, and the rest is
  // judged then: a wrong command line is refused as with a display, and a right one for want of
  // a display says so in a line of its own instead of Qt's abort.
  const bool refused = !Refusal(raw).isEmpty();
  const bool needsDisplay = PlatformNeedsDisplay(argc, argv);
  // With no display named at all, the platform is not even tried (its libraries have words of
  // their own for it) when the line is right but for the platform's choice and the widgets'
  // options.
  if (needsDisplay && !DisplayNamed() &&
      Refusal(CommandLine(WithoutPlatformChoice(ArgumentsOf(argc, argv)), true)).isEmpty()) {
    return SayNoDisplay(QCoreApplication::applicationName().toLocal8Bit().constData());
  }
  std::optional<HeldStartMessages> held;
  held.emplace([&argc, argv, refused, needsDisplay]() -> std::optional<int> {
    if (refused) {
      const QString refusal = Refusal(CommandLine(ArgumentsOf(argc, argv), true));
      if (!refusal.isEmpty()) return RefuseCommandLine(refusal);
    }
    if (!needsDisplay) return std::nullopt;  // Qt's own words for a platform that failed
    return SayNoDisplay(QCoreApplication::applicationName().toLocal8Bit().constData());
  });
  TApplicationRuntime runtime(argc, argv);
  held.reset();
  CommandLine rest(QCoreApplication::arguments());
  if (const QString refusal = Refusal(rest); !refusal.isEmpty()) return RefuseCommandLine(refusal);
  if (rest.AsksForAllHelp()) rest.parser.process(QCoreApplication::arguments());  // prints, exits
  char noCommandLine[] = "";
  return WinMain(nullptr, nullptr, noCommandLine, 1);
}
