// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "session/start_arguments.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <cstdio>

#include "session/graphical_session.h"

// Handles a command line before any QApplication exists: copies argv into a list, drops the
// platform choice, teaches a parser Qt's widget options, and ends the program early with a
// message. The three functions that write text return the exit status and leave exiting to the
// caller.
QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

QStringList WithoutPlatformChoice(QStringList arguments) {
  // Starts after the program name and stops before the last argument, so a trailing -platform with
  // no value stays. After a removal i stands still, because the next argument has moved into its
  // place: in "prog -platform xcb -platform offscreen" both pairs go at i = 1.
  for (qsizetype i = 1; i + 1 < arguments.size();) {
    if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform"))
      arguments.remove(i, 2);
    else
      ++i;
  }
  return arguments;
}

void AddWidgetOptions(QCommandLineParser& parser) {
  const auto addHidden = [&parser](QCommandLineOption option) {
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  };
  // These take a value, so in "-style fusion" the parser reads fusion as the value and not as a
  // positional argument.
  for (const char* name : {"style", "stylesheet", "session", "plugin", "qmljsdebugger"})
    addHidden(QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("value")));
  for (const char* name : {"reverse", "widgetcount", "testability"})
    addHidden(QCommandLineOption(QString::fromLatin1(name)));
}

int SayNoDisplay(const char* program) {
  std::fprintf(stderr, "%s\n", NoDisplayText(program).c_str());
  return 1;
}

int AnswerHelpOrVersion(const QCommandLineParser& parser) {
  // With both --version and --help given, the version wins.
  const QString text = parser.isSet(QStringLiteral("version"))
                           ? QCoreApplication::applicationName() + QLatin1Char(' ') +
                                 QCoreApplication::applicationVersion() + QLatin1Char('\n')
                           : parser.helpText();
  std::fputs(text.toLocal8Bit().constData(), stdout);
  // A help text that could not be written is a failure, as for any command.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int RefuseCommandLine(const QString& refusal) {
  const QByteArray program = QCoreApplication::applicationName().toLocal8Bit();
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.constData(),
               refusal.toLocal8Bit().constData(), program.constData());
  return 2;
}
