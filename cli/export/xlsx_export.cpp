// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/export/xlsx_export.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "cli/export/export_formats.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "cli/terminal/progress.h"
#include "posix/file_descriptor.h"
#include "posix/interrupted_call.h"
#include "posix/open_error.h"
#include "storage/file/record_reader.h"
#include "storage/record/selection.h"
#include "storage/rules/display_text.h"
#include "storage/rules/record_fields.h"

namespace {

// The most rows a sheet holds, the header's included.
constexpr std::uint64_t kSheetRows = 1'048'576;

// libxlsxwriter writes to a file by name: the workbook is made in a file of its own under
// $TMPDIR, which goes again once it has been copied out.
class ScratchFile {
 public:
  // Creates the file at once, empty, so that its name is taken before the library opens it by that
  // name. When this throws, no file was made and the destructor does not run.
  ScratchFile() {
    const char* folder = std::getenv("TMPDIR");
    folder_ = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    name_ = folder_ + "/video-records-XXXXXX.xlsx";
    // mkstemps replaces the six X in place, which is why it gets a writable name_; 5 is the length
    // of ".xlsx", the part after them that stays.
    const int fd = ::mkstemps(name_.data(), 5);
    if (fd < 0) throw systemError(folder_, errno);
    ::close(fd);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() { ::unlink(name_.c_str()); }

  const std::string& name() const { return name_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_, name_;
};

void check(lxw_error error) {
  if (error != LXW_NO_ERROR) throw CliError(std::string("the workbook: ") + lxw_strerror(error));
}

void copyOut(const std::string& name, Output& out) {
  const FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw systemError(name, errno);
  char buffer[64 * 1024];
  for (;;) {
    // A read may give fewer bytes than asked for, so only `got` bytes are passed on; 0 is the end
    // of the file.
    const ssize_t got = retryInterrupted([&] { return ::read(fd.get(), buffer, sizeof buffer); });
    if (got < 0) throw systemError(name, errno);
    if (got == 0) break;
    out.write(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  out.flush();
}

}  // namespace

void exportXlsx(RecordReader& records, Output& out, bool outIsTerminal) {
  if (outIsTerminal) {
    throw CliError("standard output: a terminal; a workbook goes to a file (> videos.xlsx)");
  }
  // The header takes one row, so 1,048,575 records still fit and 1,048,576 are refused, before the
  // scratch file is made.
  if (records.recordCount() >= kSheetRows) {
    throw CliError("more records than a sheet holds (" + std::to_string(kSheetRows - 1) + ")");
  }
  // Declared outside the block below, so that it outlives the workbook, which borrows its folder
  // name, and is still there for copyOut.
  ScratchFile file;
  Progress progress("exporting", records.recordCount());
  {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;  // each row goes to disk as it is written
    options.tmpdir = const_cast<char*>(file.folder().c_str());
    lxw_workbook* book = workbook_new_opt(file.name().c_str(), &options);
    if (book == nullptr) throw CliError(file.name() + ": the workbook cannot be made");
    // Closed on every path, so that its own scratch files go.
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)> closer(
        book, [](lxw_workbook* b) { workbook_close(b); });
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Videos");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (lxw_col_t column = 0; column < kEntryFieldCount; ++column) {
      check(worksheet_write_string(sheet, 0, column, nameOf(kRecordFields[column]), bold));
    }
    check(worksheet_set_column(sheet, 0, 0, 40, nullptr));
    check(worksheet_set_column(sheet, 1, 1, 30, nullptr));
    worksheet_freeze_panes(sheet, 1, 0);
    // The range is fixed before the records are read: with 3 records it runs from row 0, the
    // header, to row 3.
    check(worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(records.recordCount()),
                               static_cast<lxw_col_t>(kEntryFieldCount - 1)));
    std::string text;
    while (const Selection* record = checked(records.next())) {
      // delivered() already counts this record, so the first goes to row 1, under the header.
      // Constant memory needs rows in rising order, which taking one record after another gives.
      const auto row = static_cast<lxw_row_t>(records.delivered());
      for (lxw_col_t column = 0; column < kEntryFieldCount; ++column) {
        const EntryField field = kRecordFields[column];
        if (!isTextField(field)) {
          const auto number = static_cast<double>(numberOf(*record, field));
          check(worksheet_write_number(sheet, row, column, number, nullptr));
          continue;
        }
        text.clear();
        appendAsUtf8(text, textOf(*record, field));
        // An empty text is no cell to libxlsxwriter; a sheet reads it back empty all the same.
        if (!text.empty()) check(worksheet_write_string(sheet, row, column, text.c_str(), nullptr));
      }
      if (records.delivered() % 4096 == 0) progress.update(records.delivered());
    }
    // Closing is what writes the workbook file, so its error is checked here, while closer's own
    // close drops it. release() is needed because workbook_close frees the book even when it
    // fails: closer would otherwise close it a second time.
    check(workbook_close(closer.release()));
  }
  // `out` gets its first byte here, so a failure while the workbook is made leaves no partial one
  // there.
  copyOut(file.name(), out);
}
