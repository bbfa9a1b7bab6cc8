// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "session/program_start.h"

#include <QCoreApplication>
#include <string>

#include "session/graphical_session.h"
#include "session/start_arguments.h"

ReadLine::ReadLine(const ProgramLine& line, const QStringList& arguments, bool withWidgetOptions)
    : line_(line) {
  parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser_.addHelpOption();
  parser_.addVersionOption();
  line_.describe(parser_);
  if (withWidgetOptions) AddWidgetOptions(parser_);
  parsed_ = parser_.parse(arguments);
}

bool ReadLine::asksForText() const {
  return parser_.isSet(QStringLiteral("help")) || parser_.isSet(QStringLiteral("version"));
}

QString ReadLine::refusal() const {
  if (!parsed_) return parser_.errorText();
  return line_.refusal(parser_);
}

std::optional<int> StartBeforeApplication(int& argc, char** argv, const ProgramLine& line,
                                          std::optional<HeldStartMessages>& held) {
  // A Qt option among the arguments reads as unknown here and is not an error yet.
  const ReadLine raw(line, ArgumentsOf(argc, argv));
  if (raw.asksForText()) {
    QCoreApplication core(argc, argv);
    return AnswerHelpOrVersion(raw.parser());
  }
  const std::string program = QCoreApplication::applicationName().toLocal8Bit().toStdString();
  const bool refused = !raw.refusal().isEmpty();
  const bool needsDisplay = PlatformNeedsDisplay(argc, argv);
  // With no display named at all, the platform is not even tried (its libraries have words of
  // their own for it) when the line is right but for the platform's choice and the widgets'
  // options.
  if (needsDisplay && !DisplayNamed() &&
      ReadLine(line, WithoutPlatformChoice(ArgumentsOf(argc, argv)), true).refusal().isEmpty()) {
    return SayNoDisplay(program.c_str());
  }
  // Should the platform fail, QApplication has taken out the platform's options only, and the
  // rest is judged then: a wrong line is refused as with a display.
  held.emplace([&argc, argv, &line, program, refused, needsDisplay]() -> std::optional<int> {
    if (refused) {
      const QString refusal = ReadLine(line, ArgumentsOf(argc, argv), true).refusal();
      if (!refusal.isEmpty()) return RefuseCommandLine(refusal);
    }
    if (!needsDisplay) return std::nullopt;  // Qt's own words for a platform that failed
    return SayNoDisplay(program.c_str());
  });
  return std::nullopt;
}
