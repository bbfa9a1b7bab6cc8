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

#include "vcl/forms.h"
#include "vcl/held_start_messages.h"
#include "vcl/winmain.h"

namespace {

// Exit code of a command line that cannot be used, as for the shell's own commands.
constexpr int kUsageError = 2;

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
  // judged then.
  std::optional<HeldStartMessages> held;
  if (!Refusal(raw).isEmpty()) {
    held.emplace([&argc, argv]() -> std::optional<int> {
      const QString refusal = Refusal(CommandLine(Arguments(argc, argv), true));
      if (refusal.isEmpty()) return std::nullopt;
      return Refuse(refusal);
    });
  }
  TApplicationRuntime runtime(argc, argv);
  held.reset();
  CommandLine rest(QCoreApplication::arguments());
  if (const QString refusal = Refusal(rest); !refusal.isEmpty()) return Refuse(refusal);
  if (rest.AsksForAllHelp()) rest.parser.process(QCoreApplication::arguments());  // prints, exits
  char noCommandLine[] = "";
  return WinMain(nullptr, nullptr, noCommandLine, 1);
}
