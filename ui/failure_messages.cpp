// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

#include "ui/failure_messages.h"

#include <exception>

#include "storage/file_mgr.h"
#include "ui/status_message.h"

namespace {

// Turns the exception being handled into the text for a status bar. FailureText captures it, then
// walks kNamed for the first row whose action matches and whose Is test recognises the type;
// ShowFailure passes the result on to the bar. The capture relies on the call being made while a
// catch block is active.
template <typename Failure>
bool Is(const std::exception_ptr& failure) {
  try {
    // Throwing it again lets the catch clauses test the type, so a class derived from Failure
    // matches too.
    std::rethrow_exception(failure);
  } catch (const Failure&) {
    return true;
  } catch (...) {
    return false;
  }
}

struct Named {
  FileAction action;
  bool (*is)(const std::exception_ptr&);
  const char* text;
};

// OpenReadError has one row for count and another for openFile, so the same failure reads
// differently in each window.
constexpr Named kNamed[] = {
    {FileAction::setFileName, Is<FileNameSet>, "File Name has already been set!"},
    {FileAction::setFileName, Is<OpenWriteError>, "Error opening file for writing!"},
    {FileAction::submit, Is<FileNameUnset>, "File Name is unset!"},
    {FileAction::submit, Is<OpenWriteError>, "Error opening file for writing!"},
    {FileAction::count, Is<FileNameUnset>, "File Name is unset!"},
    // Without "file" and without "!": these are the window's words.
    {FileAction::count, Is<OpenReadError>, "Error opening for reading"},
    {FileAction::openFile, Is<FileNameUnset>, "File Name is unset!"},
    {FileAction::openFile, Is<OpenReadError>, "There was an error reading the file!"},
    {FileAction::next, Is<FileReadError>, "There was an error reading the file!"},
    {FileAction::next, Is<EndOfFile>, "The end of the file has been reached!"},
};

}  // namespace

const char* FailureText(FileAction action) {
  const std::exception_ptr failure = std::current_exception();
  for (const Named& named : kNamed) {
    if (named.action == action && named.is(failure)) return named.text;
  }
  // Any other failure leaves the last count standing, without a word.
  if (action == FileAction::count) return nullptr;
  return "Default file error!";
}

void ShowFailure(TStatusBar* bar, FileAction action) {
  // A null text leaves the bar as it was.
  if (const char* text = FailureText(action)) ShowStatus(bar, text);
}
