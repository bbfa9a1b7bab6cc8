// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/workbook_archive.h"

#include <zip.h>

#include "cli/sheets/xml_reader.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/terminal_text.h"

// Opens a zip archive with libzip, looks up its members and streams one at a time into the XML
// parser, so no member is held unpacked as a whole. The handle lives in Zip, which the archive
// owns and which discards it on destruction, as nothing is ever written back. Errors from libzip
// are turned into text and thrown through fail(), which puts the file's name in front.
struct WorkbookArchive::Zip {
  zip_t* archive = nullptr;
  ~Zip() {
    if (archive != nullptr) zip_discard(archive);
  }
};

namespace {

struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

WorkbookArchive::WorkbookArchive(const std::string& name)
    : name_(name), zip_(std::make_unique<Zip>()) {
  int error = 0;
  // On failure the handle stays null, so the Zip destroyed as fail() throws has nothing to
  // discard.
  zip_->archive = zip_open(name.c_str(), ZIP_RDONLY, &error);
  if (zip_->archive == nullptr) {
    zip_error_t why;
    zip_error_init_with_code(&why, error);
    const std::string text = zip_error_strerror(&why);
    zip_error_fini(&why);
    fail("not a workbook that can be read (" + text + ")");
  }
}

WorkbookArchive::~WorkbookArchive() = default;

bool WorkbookArchive::has(const std::string& path) const {
  return zip_name_locate(zip_->archive, path.c_str(), 0) >= 0;
}

// A member that is not there gives 0 too, so 0 does not tell an empty member from a missing one.
std::uint64_t WorkbookArchive::sizeOf(const std::string& path) const {
  zip_stat_t status;
  zip_stat_init(&status);
  if (zip_stat(zip_->archive, path.c_str(), 0, &status) != 0 ||
      (status.valid & ZIP_STAT_SIZE) == 0) {
    return 0;
  }
  return status.size;
}

void WorkbookArchive::parse(const std::string& path, XmlHandler& handler,
                            const std::function<void(std::uint64_t)>& progress) const {
  const std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen(zip_->archive, path.c_str(), 0));
  if (!file) fail("no " + path + " in the workbook (" + zip_strerror(zip_->archive) + ")");
  parseXml(
      name_, path,
      [&](char* buffer, std::size_t size) {
        const zip_int64_t got = zip_fread(file.get(), buffer, size);
        // Tested before the cast, which would turn -1 into a huge size. A count of 0 is the end of
        // the member and ends parseXml's loop.
        if (got < 0) fail(path + ": " + zip_file_strerror(file.get()));
        return static_cast<std::size_t>(got);
      },
      handler, progress);
}

void WorkbookArchive::fail(const std::string& what) const {
  throw CliError(name_ + ": " + what);
}

void WorkbookArchive::failNoSheet(const std::vector<std::string>& names,
                                  const std::optional<std::string>& wanted) const {
  // Without a wanted name the first sheet would have done, so there is none at all.
  if (names.empty() || !wanted) fail("no sheet in the workbook");
  std::string list;
  for (const std::string& name : names)
    list += (list.empty() ? "\"" : ", \"") + messageText(name) + "\"";
  fail("no sheet \"" + messageText(*wanted) + "\" (the sheets: " + list + ")");
}
