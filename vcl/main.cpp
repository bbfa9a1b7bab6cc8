// The layer's main. The program takes no arguments of its own: it answers --help and --version
// and refuses anything else, while the options every Qt program takes (-platform, -style, ...)
// keep working because QApplication removes them from argv before the rest is read.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "vcl/forms.h"
#include "vcl/winmain.h"

namespace {

// Exit code of a command line that cannot be used, as for the shell's own commands.
constexpr int kUsageError = 2;

struct CommandLine {
  QCommandLineParser parser;
  bool parsed = false;

  explicit CommandLine(const QStringList& arguments) {
    parser.setApplicationDescription(QString::fromUtf8(ProgramAbout.Description));
    // "-platform" is one option, not eight letters; so no cluster of letters asks for help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parsed = parser.parse(arguments);
  }
  bool AsksForText() const {
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"));
  }
  // The help that lists Qt's own options too, which only the GUI application knows.
  bool AsksForAllHelp() const { return parser.isSet(QStringLiteral("help-all")); }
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

// Whatever QApplication has left after taking its own options is an error.
bool Refuses(const CommandLine& line) {
  QString error;
  if (!line.parsed) {
    error = line.parser.errorText();
  } else if (!line.parser.positionalArguments().isEmpty()) {
    error =
        QStringLiteral("Unexpected argument '%1'.").arg(line.parser.positionalArguments().first());
  } else {
    return false;
  }
  const QByteArray program = QCoreApplication::applicationName().toLocal8Bit();
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.constData(),
               error.toLocal8Bit().constData(), program.constData());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QString::fromUtf8(ProgramAbout.Name));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(ProgramAbout.Version));
  // Help and version are answered before the GUI starts, so they need no display. A Qt option
  // among the arguments reads as unknown here and is not an error yet.
  if (const CommandLine raw(Arguments(argc, argv)); raw.AsksForText()) {
    QCoreApplication core(argc, argv);
    return AnswerText(raw);
  }
  TApplicationRuntime runtime(argc, argv);
  CommandLine rest(QCoreApplication::arguments());
  if (Refuses(rest)) return kUsageError;
  if (rest.AsksForAllHelp()) rest.parser.process(QCoreApplication::arguments());  // prints, exits
  char noCommandLine[] = "";
  return WinMain(nullptr, nullptr, noCommandLine, 1);
}
