#include "cli/csv_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iterator>
#include <optional>
#include <string_view>

#include "cli/cli_error.h"
#include "cli/csv_reader.h"
#include "cli/export_formats.h"
#include "cli/progress.h"
#include "cli/stop_signals.h"
#include "cli/terminal_text.h"
#include "storage/batch_append.h"
#include "storage/display_text.h"
#include "storage/entry_rules.h"
#include "storage/record_file_io.h"

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

std::string columnList() {
  std::string list;
  for (const char* column : kColumns) list += (list.empty() ? "" : ", ") + std::string(column);
  return list;
}

// The same file under two names (the same name, a hard link, /dev/stdin redirected from it).
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// No entry at all: not even a symbolic link, whose target the import would create.
bool missing(const std::string& name) {
  struct stat status;
  return ::lstat(name.c_str(), &status) != 0 && errno == ENOENT;
}

// Takes away the file a failed import created, once it is cut back to nothing; a file another
// writer is using or has written to meanwhile stays.
void removeIfEmpty(const std::string& name) {
  namespace io = record_file_io;
  const int fd = io::openRegular(name.c_str(), O_WRONLY);
  if (fd < 0) return;
  {
    const io::WriteLock lock(fd, std::chrono::milliseconds(0));
    struct stat opened, named;
    if (lock.held() && ::fstat(fd, &opened) == 0 && opened.st_size == 0 &&
        ::lstat(name.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
      ::unlink(name.c_str());
    }
  }
  ::close(fd);
}

}  // namespace

RowConverter::RowConverter(const std::string& csvName, const CsvRow& header) : csvName_(csvName) {
  static_assert(std::size(kColumns) == kColumnCount, "one column of a row per column exported");
  const auto faultInHeader = [&](const std::string& what) {
    return CliError(csvName_ + ": line " + std::to_string(header.line) + ": " + what +
                    " (the header names the columns " + columnList() + ")");
  };
  constexpr std::size_t kUnseen = ~std::size_t{0};
  at_.fill(kUnseen);
  // Past the kept fields there can only be more unknown or repeated columns.
  if (header.count > header.fields.size()) throw faultInHeader("too many columns");
  for (std::size_t field = 0; field < header.fields.size(); ++field) {
    const std::string& name = header.fields[field];
    int column = 0;
    while (column < kColumnCount && !sameIgnoringCase(name, kColumns[column])) ++column;
    if (column == kColumnCount) {
      throw faultInHeader("an unknown column \"" + messageText(name) + "\"");
    }
    if (at_[column] != kUnseen) {
      throw faultInHeader("the column \"" + std::string(kColumns[column]) + "\" twice");
    }
    at_[column] = field;
  }
  for (int column = 0; column < kColumnCount; ++column) {
    if (at_[column] == kUnseen) {
      throw faultInHeader("no column \"" + std::string(kColumns[column]) + "\"");
    }
  }
}

void RowConverter::fail(const CsvRow& row, int column, const std::string& what) const {
  throw CliError(csvName_ + ": line " + std::to_string(row.line) + ", column " + kColumns[column] +
                 ": " + what);
}

Selection RowConverter::convert(const CsvRow& row) {
  if (row.count != kColumnCount) {
    throw CliError(csvName_ + ": line " + std::to_string(row.line) + ": " +
                   std::to_string(row.count) + " fields where the header has " +
                   std::to_string(kColumnCount));
  }
  const auto text = [&](EntryField field) -> const std::string& {
    return row.fields[at_[columnOf(field)]];
  };
  // A CSV holds UTF-8 text, and a zero byte would silently end a record's text: both are refused
  // before the entry rules, in the rules' order, up to the first field the rules find empty.
  for (const EntryField field : kEntryFields) {
    const std::string& typed = text(field);
    if (typed.empty()) break;
    if (!isUtf8(typed)) fail(row, columnOf(field), "not UTF-8");
    if (typed.find('\0') != std::string::npos) fail(row, columnOf(field), "holds a zero byte");
  }
  const EntryResult entry = applyEntryRules({text(EntryField::title), text(EntryField::owner),
                                             text(EntryField::year), text(EntryField::hours),
                                             text(EntryField::minutes), text(EntryField::seconds)});
  if (entry.error) fail(row, columnOf(entry.error->field), terminalText(entry.error->message));
  return entry.record;
}

int RowConverter::columnOf(EntryField field) {
  const std::string_view name = nameOf(field);
  int column = 0;
  while (name != kColumns[column]) ++column;
  return column;
}

std::uint64_t importCsv(const std::string& csvName, const std::string& recordName) {
  CsvReader csv(csvName);
  // Appending to the CSV itself would cut off its torn tail and write over rows not yet read.
  if (sameFile(csvName, recordName)) {
    throw CliError(recordName + ": the same file as the CSV; nothing was stored");
  }
  Progress progress("importing", csv.size());
  std::optional<RowConverter> converter;
  // Opened once the header is known to be good, so that a wrong CSV touches no record file.
  std::optional<BatchAppend> batch;
  bool created = false;
  std::uint64_t stored = 0;
  // A stop signal is taken between buffers (and by the reader while it waits for a pipe), and
  // undone like any failure: the batch cuts the file back, and a file the import created goes.
  const auto undo = [&] {
    batch.reset();
    if (created) removeIfEmpty(recordName);
  };
  try {
    csv.read(
        [&](const CsvRow& row) {
          if (!converter) {
            converter.emplace(csvName, row);
            created = missing(recordName);
            batch.emplace(recordName.c_str(), sizeof(Selection));
            return;
          }
          const Selection record = converter->convert(row);
          batch->add(&record);
          ++stored;
        },
        [&](std::uint64_t done) {
          throwIfStopRequested();
          progress.update(done);
        });
    if (!converter) throw CliError(csvName + ": no header row (" + columnList() + ")");
    throwIfStopRequested();
    batch->commit();
  } catch (const BatchAppendError& e) {
    undo();
    throw CliError(recordName + ": " + e.what());
  } catch (...) {
    undo();
    throw;
  }
  return stored;
}
