// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/terminal/swapped_names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "cli/terminal/cli_error.h"
#include "posix/file_descriptor.h"
#include "storage/file/record_file_recognition.h"
#include "storage/record/selection.h"

// Tells by content, not by name, whether a record file was given where another argument belongs.
// The two refuse functions ask this of the names they get and return quietly when the order looks
// right; otherwise they throw a CliError whose advice is a command line built and quoted by
// commandLine.
bool holdsRecords(const std::string& name) {
  // Looked at before it is opened: opening a FIFO's reading end, even for a moment, would be
  // seen by its writer.
  struct stat named;
  if (::stat(name.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
  const FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  // Checked again on the open descriptor, because the name may lead to another file by now. A file
  // shorter than one Selection counts as holding no records.
  if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::size_t>(status.st_size) < sizeof(Selection)) {
    return false;
  }
  return !notRecordFileReason(fd.get()).has_value();
}

std::string commandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    // An empty word is not plain, so it is written as '' and does not vanish from the line.
    bool plain = !word.empty();
    for (const char c : word) {
      plain =
          plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    std::string_view("._-/=:+,@%").find(c) != std::string_view::npos);
    }
    if (!line.empty()) line += ' ';
    if (plain) {
      line += word;
      continue;
    }
    line += '\'';
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    for (const char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

void refuseSwappedImport(const std::string& sheet, const std::string& file) {
  if (!holdsRecords(sheet)) return;
  if (holdsRecords(file)) {
    throw CliError(sheet +
                   ": a video records file, not a sheet to import (a sheet of it comes first: " +
                   commandLine({"video-records-cli", "export", sheet}) + " > sheet.csv)");
  }
  struct stat status;
  // Separates a second name that cannot be looked up from one that exists but holds no records;
  // only the latter gets the message about swapped names.
  if (::stat(file.c_str(), &status) != 0) {
    throw CliError(sheet + ": a video records file, not a sheet to import, and " + file +
                   " is not there (a sheet comes first, then the record file: " +
                   commandLine({"video-records-cli", "import", "SHEET", sheet}) +
                   "); nothing was stored");
  }
  throw CliError(sheet + ": a video records file, and " + file +
                 " is not: the names are the wrong way round, the sheet comes first (" +
                 commandLine({"video-records-cli", "import", file, sheet}) +
                 "); nothing was stored");
}

void refuseSwappedFile(const std::string& command, const std::string& file,
                       const std::vector<std::string>& others) {
  if (holdsRecords(file)) return;
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (!holdsRecords(others[i])) continue;
    std::vector<std::string> words{"video-records-cli", command, others[i], file};
    // The remaining words keep their order after the two files: for edit with file A and others 3
    // and B, where B holds the records, the advice reads edit B A 3.
    for (std::size_t j = 0; j < others.size(); ++j) {
      if (j != i) words.push_back(others[j]);
    }
    throw CliError(others[i] + ": the video records file, given after " + file +
                   ": the record file comes first (" + commandLine(words) +
                   (command == "find" ? "" : ", with the options as given") + ")");
  }
}
