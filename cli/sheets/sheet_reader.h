// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Reads one sheet of a workbook, Office Open XML (.xlsx) or OpenDocument (.ods), row by row as
// a CSV's rows are read (cli/sheets/csv_reader.h), numbered as the sheet numbers them. libzip opens
// the archive and expat reads its XML as it is unpacked. A cell gives its text as the sheet holds
// it: a text cell its text, a number in decimal (1979, not 1979.0), a date as YYYY-MM-DD and a
// time or duration as H:MM:SS, a truth value as TRUE or FALSE. A Tellico collection (.tc, a zip
// archive of tellico.xml) is read the same way: a header Title, Year, Running Time, and a row of
// each entry's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SheetRow;

// `name` begins as a zip archive does, as every workbook does.
bool isWorkbook(const std::string& name);

// "watched.csv" when `name` is a film diary's export: a zip archive of its lists as CSVs, whose
// list of films watched is the collection (diary.csv and ratings.csv name them again). Empty
// for any other file.
std::optional<std::string> filmDiaryList(const std::string& name);

// `name` is a GCstar collection (.gcs): XML whose root is a <collection> of a GCstar type.
bool isGcstarCollection(const std::string& name);

// Reads a GCstar collection of films as rows: a header Title, Released, Length, and each item's
// title, date and time (its "117 min" as 117), numbered from 2. Throws CliError "NAME: reason"
// for XML that does not parse and for a collection of anything but films.
void readGcstarCollection(const std::string& name, const std::function<void(const SheetRow&)>& each,
                          const std::function<void(std::uint64_t)>& progress);

// One member of a zip archive, unpacked piece by piece. Throws CliError "NAME: reason".
class ZipMemberBytes {
 public:
  ZipMemberBytes(const std::string& name, const std::string& member);
  ZipMemberBytes(const ZipMemberBytes&) = delete;
  ZipMemberBytes& operator=(const ZipMemberBytes&) = delete;
  ~ZipMemberBytes();
  // Up to `size` bytes, 0 at the end.
  std::size_t read(char* buffer, std::size_t size);
  // The member's size unpacked, as the archive states it.
  std::uint64_t size() const { return size_; }

 private:
  std::string name_;
  void* archive_ = nullptr;
  void* file_ = nullptr;
  std::uint64_t size_ = 0;
};

class SheetReader {
 public:
  // Opens the workbook and finds the sheet named `sheet` (exactly), else its first. Throws
  // CliError "NAME: reason", naming the sheets there are when `sheet` is not one of them.
  // A film diary's export (see filmDiaryList) is no workbook: the caller reads it as a CSV.
  SheetReader(const std::string& name, const std::optional<std::string>& sheet);
  SheetReader(const SheetReader&) = delete;
  SheetReader& operator=(const SheetReader&) = delete;
  ~SheetReader();

  // The bytes of the sheet's XML, for progress.
  std::uint64_t size() const;
  // The sheet's name.
  const std::string& sheetName() const;

  // Calls `each` for every row that holds a cell with text, in order, and `progress` with the
  // bytes of XML read so far. Throws CliError "NAME: reason" for a damaged workbook.
  void read(const std::function<void(const SheetRow&)>& each,
            const std::function<void(std::uint64_t)>& progress);

  // The archive and what its parts say of the sheet (sheet_reader.cpp).
  struct Workbook;

 private:
  std::unique_ptr<Workbook> book_;
};
