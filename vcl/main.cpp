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

#include "vcl/forms.h"
#include "vcl/graphical_session.h"
#include "vcl/held_start_messages.h"
#include "vcl/winmain.h"

namespace {

// Exit code of a command line that cannot be used, as for the shell's own commands.
constexpr int kUsageError = 2;
// Exit code of a start with no display to show the windows on.
constexpr int kNoDisplay = 1;

struct CommandLine {
  QCommandLineParser parser;
  bool parsed = false;

  explicit CommandLine(const QStringList& arguments, bool withWidgetOptions = false) {
    parser.setApplicationDescription(QString::fromUtf8(ProgramAbout.Description));
    // "-platform" is one option, not eight letters; so no cluster of letters asks for help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    if (withWidgetOptions) AddWidgetOptions();
    parsed = parser.parse(arguments);
  }
  bool AsksForText() const {
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"));
  }
  // The help that lists Qt's own options too, which only the GUI application knows.
  bool AsksForAllHelp() const { return parser.isSet(QStringLiteral("help-all")); }

 private:
  // The options QApplication takes out only after its platform has started (its documented
  // ones), so that a start that fails for want of a display does not call them unknown.
  void AddWidgetOptions() {
    for (const char* name : {"style", "stylesheet", "session", "plugin", "qmljsdebugger"})
      AddHidden(QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("value")));
    for (const char* name : {"reverse", "widgetcount", "testability"})
      AddHidden(QCommandLineOption(QString::fromLatin1(name)));
  }
  void AddHidden(QCommandLineOption option) {
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
};

QStringList Arguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// The arguments without the `-platform NAME` that Qt takes out first.
QStringList WithoutPlatformChoice(QStringList arguments) {
  for (qsizetype i = 1; i + 1 < arguments.size();) {
    if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform"))
      arguments.remove(i, 2);
    else
      ++i;
  }
  return arguments;
}

int AnswerText(const CommandLine& line) {
  const QString text = line.parser.isSet(QStringLiteral("version"))
                           ? QCoreApplication::applicationName() + QLatin1Char(' ') +
                                 QCoreApplication::applicationVersion() + QLatin1Char('\n')
                           : line.parser.helpText();
  std::fputs(text.toLocal8Bit().constData(), stdout);
  // A help text that could not be written is a failure, as for any command.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// What is wrong with a command line, or an empty text when nothing is.
QString Refusal(const CommandLine& line) {
  if (!line.parsed) return line.parser.errorText();
  if (!line.parser.positionalArguments().isEmpty())
    return QStringLiteral("Unexpected argument '%1'.")
        .arg(line.parser.positionalArguments().first());
  return {};
}

int Refuse(const QString& refusal) {
  const QByteArray program = QCoreApplication::applicationName().toLocal8Bit();
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.constData(),
               refusal.toLocal8Bit().constData(), program.constData());
  return kUsageError;
}

int NoDisplay() {
  const std::string text = NoDisplayText(QCoreApplication::applicationName().toStdString());
  std::fprintf(stderr, "%s\n", text.c_str());
  return kNoDisplay;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QString::fromUtf8(ProgramAbout.Name));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(ProgramAbout.Version));
  // Help and version are answered before the GUI starts, so they need no display. A Qt option
  // among the arguments reads as unknown here and is not an error yet.
  const CommandLine raw(Arguments(argc, argv));
  if (raw.AsksForText()) {
    QCoreApplication core(argc, argv);
    return AnswerText(raw);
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
      Refusal(CommandLine(WithoutPlatformChoice(Arguments(argc, argv)), true)).isEmpty()) {
    return NoDisplay();
  }
  std::optional<HeldStartMessages> held;
  held.emplace([&argc, argv, refused, needsDisplay]() -> std::optional<int> {
    if (refused) {
      const QString refusal = Refusal(CommandLine(Arguments(argc, argv), true));
      if (!refusal.isEmpty()) return Refuse(refusal);
    }
    if (!needsDisplay) return std::nullopt;  // Qt's own words for a platform that failed
    return NoDisplay();
  });
  TApplicationRuntime runtime(argc, argv);
  held.reset();
  CommandLine rest(QCoreApplication::arguments());
  if (const QString refusal = Refusal(rest); !refusal.isEmpty()) return Refuse(refusal);
  if (rest.AsksForAllHelp()) rest.parser.process(QCoreApplication::arguments());  // prints, exits
  char noCommandLine[] = "";
  return WinMain(nullptr, nullptr, noCommandLine, 1);
}
