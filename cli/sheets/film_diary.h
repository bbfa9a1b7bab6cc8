// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A film diary's export: a zip archive of its lists as CSVs, whose list of films watched is the
// collection (diary.csv and ratings.csv name them again). The import reads that member as a CSV
// (cli/sheets/csv_reader.h), its bytes unpacked as they are asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// "watched.csv" when `name` is a film diary's export; empty for any other file (one that is no
// zip archive, or cannot be opened as one).
std::optional<std::string> filmDiaryList(const std::string& name);

// One member of a zip archive, unpacked piece by piece. Throws CliError "NAME: reason".
class ZipMemberBytes {
 public:
  // Throws "NAME: not a zip archive that can be read" and "NAME: no MEMBER in the archive (why)".
  ZipMemberBytes(const std::string& name, const std::string& member);
  ZipMemberBytes(const ZipMemberBytes&) = delete;
  ZipMemberBytes& operator=(const ZipMemberBytes&) = delete;
  ~ZipMemberBytes();
  // Up to `size` bytes, 0 at the end. Throws "NAME: why" for a member that cannot be unpacked.
  std::size_t read(char* buffer, std::size_t size);
  // The member's size unpacked, as the archive states it; 0 when it states none.
  std::uint64_t size() const { return size_; }

 private:
  std::string name_;
  void* archive_ = nullptr;
  void* file_ = nullptr;
  std::uint64_t size_ = 0;
};
