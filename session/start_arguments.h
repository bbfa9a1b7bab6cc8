// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// The pieces of a program's start (program_start.h) for its command line as it is judged before
// QApplication exists: Qt takes its own options out of argv only once its platform has started,
// so a start that fails for want of a display must know them to judge the rest.
#include <QCommandLineParser>
#include <QStringList>

// argv as Qt's arguments() would give it, before Qt has taken anything out.
QStringList ArgumentsOf(int argc, char** argv);

// The arguments without the `-platform NAME` (or `--platform NAME`) that Qt takes out first.
QStringList WithoutPlatformChoice(QStringList arguments);

// Adds the options QApplication takes out only after its platform has started (its documented
// ones: -style, -reverse, ...), hidden from the help, so that they are not called unknown.
void AddWidgetOptions(QCommandLineParser& parser);

// Writes NoDisplayText(program) and a line end to standard error; returns 1, the exit status of
// a start with no display to show on.
int SayNoDisplay(const char* program);

// Writes the version ("NAME VERSION" of the application) when `parser` has --version, else the
// help, to standard output; returns the exit status: 0, or 1 when the text could not be written.
int AnswerHelpOrVersion(const QCommandLineParser& parser);

// Writes "NAME: `refusal`" and where to find the help to standard error; returns 2, the exit
// status of a command line that cannot be used.
int RefuseCommandLine(const QString& refusal);
