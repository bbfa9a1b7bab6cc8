// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Arbitrary bytes as a CSV to import into a record file that already holds one record, once as
// it is and once as a sheet from elsewhere (semicolons, Windows-1252, a spreadsheet's guards, a
// length in one column, a fixed owner). Whatever the bytes, each import stores every row or none:
// it fails with a message naming the CSV or the record file and leaves the file as it was, or it
// succeeds and the file holds the old record and then one record per row, each as the entry window
// would make it. A broken rule aborts, so that the fuzzer and the replay test both see it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/import/import_file.h"
#include "cli/terminal/cli_error.h"
#include "storage/record/selection.h"

namespace {

void require(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "import rule broken: %s\n", rule);
  std::abort();
}

// Files in memory for the whole run, reached by name through their descriptors.
struct ScratchFile {
  int fd;
  std::string name;

  explicit ScratchFile(const char* what)
      : fd(::memfd_create(what, MFD_CLOEXEC)), name("/proc/self/fd/" + std::to_string(fd)) {
    require(fd >= 0, "a scratch file in memory can be made");
  }

  void fill(std::string_view bytes) const {
    require(::ftruncate(fd, 0) == 0, "the scratch file can be emptied");
    require(::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
            "the scratch file takes the bytes");
  }

  std::string content() const {
    std::string bytes;
    char buffer[65536];
    ssize_t got;
    for (off_t at = 0; (got = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += got) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }
};

// The invariants of a record made by Selection::set from UTF-8 texts.
void checkStored(std::string_view record) {
  require(record[38] == '\0' && record[39] == '\0', "a title ends inside its 38 bytes");
  require(record.substr(89, 3) == std::string_view("\0\0\0", 3), "an owner ends inside 49 bytes");
  for (const auto& [at, width] : {std::pair{0, 40}, std::pair{40, 52}}) {
    const std::string_view field = record.substr(at, width);
    const std::size_t end = field.find('\0');
    require(end > 0, "no stored text is empty");
    require(field.find_first_not_of('\0', end) == std::string_view::npos,
            "zero bytes fill the field after the text");
    for (const char c : field.substr(0, end)) require(c < 'a' || c > 'z', "texts are upper case");
  }
}

// One import of the bytes in `csv`, its outcome checked by the rules above.
void importAndCheck(const ScratchFile& csv, const ScratchFile& records,
                    const ImportOptions& options) {
  const Selection old;
  const std::string before(reinterpret_cast<const char*>(&old), sizeof old);
  records.fill(before);

  std::uint64_t stored = 0;
  bool failed = false;
  try {
    stored = checked(importFile(csv.name, records.name, options, [](const std::string& note) {
               require(!note.empty(), "a note says something");
             })).stored;
  } catch (const CliError& error) {
    failed = true;
    const std::string message = error.what();
    require(message.rfind(csv.name + ": ", 0) == 0 || message.rfind(records.name + ": ", 0) == 0,
            "an error names the CSV or the record file");
  }
  const std::string after = records.content();
  if (failed) {
    require(after == before, "a failed import leaves the file as it was");
    return;
  }
  require(after.size() == before.size() + stored * sizeof(Selection),
          "one record is stored per row");
  require(after.compare(0, before.size(), before) == 0, "the records already there stay");
  for (std::size_t at = before.size(); at < after.size(); at += sizeof(Selection)) {
    checkStored(std::string_view(after).substr(at, sizeof(Selection)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile csv("csv-fuzz"), records("records-fuzz");
  csv.fill(std::string_view(reinterpret_cast<const char*>(data), size));
  importAndCheck(csv, records, {});
  ImportOptions sheet;
  sheet.columns = {parseColumnChoice("title=Titel"), parseColumnChoice("length=length")};
  sheet.owner = "FUZZ";
  sheet.delimiter = ';';
  sheet.encoding = TextEncoding::windows1252;
  sheet.spreadsheet = true;
  importAndCheck(csv, records, sheet);
  return 0;
}
