// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/film_diary.h"

#include <zip.h>

#include <memory>

#include "cli/sheets/sheet_reader.h"
#include "cli/terminal/cli_error.h"

namespace {

// Picks the film list of a zip archive by its member names, and unpacks one member piece by piece.
// filmDiaryList() only looks and lets the archive go; ZipMemberBytes opens it again and holds it
// until destroyed, so that each read() goes on where the last one stopped.
struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

}  // namespace

std::optional<std::string> filmDiaryList(const std::string& name) {
  if (!isWorkbook(name)) return std::nullopt;
  int error = 0;
  const std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(name.c_str(), ZIP_RDONLY, &error));
  if (!archive) return std::nullopt;
  const auto has = [&](const char* member) {
    return zip_name_locate(archive.get(), member, 0) >= 0;
  };
  // watched.csv alone is not enough: with ratings.csv beside it the archive is taken, by itself it
  // is not.
  if (has("watched.csv") && (has("diary.csv") || has("ratings.csv") || has("profile.csv"))) {
    return "watched.csv";
  }
  return std::nullopt;
}

ZipMemberBytes::ZipMemberBytes(const std::string& name, const std::string& member) : name_(name) {
  int error = 0;
  // Held here until the member is open: a throw skips the destructor.
  std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(name.c_str(), ZIP_RDONLY, &error));
  if (!archive) throw CliError(name + ": not a zip archive that can be read");
  zip_stat_t status;
  zip_stat_init(&status);
  // Without a size marked valid, size_ stays 0 and the member is still opened.
  if (zip_stat(archive.get(), member.c_str(), 0, &status) == 0 &&
      (status.valid & ZIP_STAT_SIZE) != 0) {
    size_ = status.size;
  }
  file_ = zip_fopen(archive.get(), member.c_str(), 0);
  if (file_ == nullptr) {
    throw CliError(name + ": no " + member + " in the archive (" + zip_strerror(archive.get()) +
                   ")");
  }
  // Nothing after this can throw, so the destructor takes over the archive.
  archive_ = archive.release();
}

ZipMemberBytes::~ZipMemberBytes() {
  if (file_ != nullptr) zip_fclose(static_cast<zip_file_t*>(file_));
  zip_discard(static_cast<zip_t*>(archive_));
}

std::size_t ZipMemberBytes::read(char* buffer, std::size_t size) {
  const zip_int64_t got = zip_fread(static_cast<zip_file_t*>(file_), buffer, size);
  // Checked before the cast, which would turn -1 into a huge count.
  if (got < 0) {
    throw CliError(name_ + ": " + zip_file_strerror(static_cast<zip_file_t*>(file_)));
  }
  return static_cast<std::size_t>(got);
}
