// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// The start of a program with windows up to its application object, the same for the main
// program and the catalogue: --help and --version answered with no display, and a start with no
// display ended in one line of the program's own, with its command line judged as with one.
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "session/held_start_messages.h"

// What a program takes on its command line beyond --help, --version and Qt's own options:
// `describe` adds its description and arguments to a parser, `refusal` gives what is wrong with
// a line the parser read (an empty text when nothing is).
struct ProgramLine {
  std::function<void(QCommandLineParser&)> describe;
  std::function<QString(const QCommandLineParser&)> refusal;
};

// `arguments` read by the rules of `line`, a cluster of letters read as one long option
// ("-platform", never eight letters); with `withWidgetOptions` the options QApplication takes
// out once its platform runs are known too (start_arguments.h). `line` must outlive it.
class ReadLine {
 public:
  ReadLine(const ProgramLine& line, const QStringList& arguments, bool withWidgetOptions = false);
  ReadLine(const ReadLine&) = delete;
  ReadLine& operator=(const ReadLine&) = delete;

  QCommandLineParser& parser() { return parser_; }
  const QCommandLineParser& parser() const { return parser_; }
  // Whether it asks for --help or --version.
  bool asksForText() const;
  // What is wrong with it, the parser's words or the program's, or an empty text.
  QString refusal() const;

 private:
  const ProgramLine& line_;
  QCommandLineParser parser_;
  bool parsed_ = false;
};

// Everything a program with windows does before its application object: answers --help or
// --version, and ends a start whose platform needs a display when none is named and the line
// is right but for Qt's options. Returns the exit status when the program ends here (0, or 1 when
// the text could not be written; 1 with no display). Otherwise `held` holds Qt's messages while
// the application object starts (held_start_messages.h): should its platform fail, a line still
// wrong without Qt's options is refused (exit status 2), and a start with no display says so
// (1). The caller resets `held` once the application object exists, then judges the line left
// in QCoreApplication::arguments(). Requires the application's name and version set, `argc` and
// `argv` as main got them and as the application object then gets them, and `line` to outlive
// `held`.
std::optional<int> StartBeforeApplication(int& argc, char** argv, const ProgramLine& line,
                                          std::optional<HeldStartMessages>& held);
