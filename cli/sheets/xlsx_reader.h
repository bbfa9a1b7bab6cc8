// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// One worksheet of an Office Open XML workbook (.xlsx), read row by row: its cells' texts from
// the shared strings, and its numbers as their cell styles' number formats show them
// (cli/sheets/cell_text.h), dates in either of the workbook's date systems.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/sheets/cell_text.h"

class WorkbookArchive;
struct SheetRow;

class XlsxSheet {
 public:
  // The most memory a workbook's shared strings may take: a table that needs more is refused.
  static constexpr std::size_t kSharedTextsMost = 32u << 20;

  // Finds the sheet named `wanted` (exactly), else the first, in the workbook of `archive`
  // (xl/workbook.xml and its relationships), and reads its shared strings and cell styles.
  // Throws CliError "NAME: reason": no such sheet (naming those there are), a part not named or
  // not there, XML that does not parse, shared strings past kSharedTextsMost.
  XlsxSheet(const WorkbookArchive& archive, const std::optional<std::string>& wanted);

  const std::string& name() const { return name_; }
  // The worksheet's part in the archive ("xl/worksheets/sheet1.xml").
  const std::string& member() const { return member_; }

  // Calls `each` for every row of the sheet that holds a cell with text, numbered as the sheet
  // numbers it, and `progress` with the bytes of XML unpacked so far. Throws CliError
  // "NAME: reason" for a damaged sheet (a shared string that is not there, a cell too long);
  // whatever `each` throws goes through.
  void read(const WorkbookArchive& archive, const std::function<void(const SheetRow&)>& each,
            const std::function<void(std::uint64_t)>& progress) const;

  // The shared strings, end to end in one block, each found by where it ends.
  struct SharedTexts {
    std::string bytes;
    std::vector<std::uint32_t> ends;

    std::size_t size() const { return ends.size(); }
    std::string_view at(std::size_t i) const {
      const std::size_t begin = i == 0 ? 0 : ends[i - 1];
      return std::string_view(bytes).substr(begin, ends[i] - begin);
    }
  };

 private:
  std::string name_, member_;
  SharedTexts strings_;
  std::vector<NumberKind> styles_;  // what each cell style makes of a number
  bool date1904_ = false;
};
