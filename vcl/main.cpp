// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The layer's main. The program takes no arguments of its own: it answers --help and --version
// and refuses anything else, while the options every Qt program takes (-platform, -style, ...)
// keep working because QApplication removes them from argv before the rest is read.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>

#include "session/held_start_messages.h"
#include "session/program_start.h"
#include "session/start_arguments.h"
#include "vcl/forms.h"
#include "vcl/winmain.h"

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QString::fromUtf8(ProgramAbout.Name));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(ProgramAbout.Version));
  const ProgramLine line{
      [](QCommandLineParser& parser) {
        parser.setApplicationDescription(QString::fromUtf8(ProgramAbout.Description));
      },
      [](const QCommandLineParser& parser) -> QString {
        const QStringList extra = parser.positionalArguments();
        return extra.isEmpty() ? QString()
                               : QStringLiteral("Unexpected argument '%1'.").arg(extra.first());
      }};
  std::optional<HeldStartMessages> held;
  if (const std::optional<int> ended = StartBeforeApplication(argc, argv, line, held)) {
    return *ended;
  }
  TApplicationRuntime runtime(argc, argv);
  held.reset();
  ReadLine rest(line, QCoreApplication::arguments());
  if (const QString refusal = rest.refusal(); !refusal.isEmpty()) return RefuseCommandLine(refusal);
  // The help that lists Qt's own options too, which only the GUI application knows.
  if (rest.parser().isSet(QStringLiteral("help-all"))) {
    rest.parser().process(QCoreApplication::arguments());  // prints, exits
  }
  char noCommandLine[] = "";
  return WinMain(nullptr, nullptr, noCommandLine, 1);
}
