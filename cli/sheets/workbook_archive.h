// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A workbook's zip archive (an .xlsx, an .ods, a Tellico .tc): its members by path, each XML
// part parsed as it is unpacked. Every failure is a CliError "NAME: reason", NAME the file as
// the user named it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class XmlHandler;

class WorkbookArchive {
 public:
  // Opens `name` for reading. Throws "NAME: not a workbook that can be read (libzip's words)".
  explicit WorkbookArchive(const std::string& name);
  WorkbookArchive(const WorkbookArchive&) = delete;
  WorkbookArchive& operator=(const WorkbookArchive&) = delete;
  ~WorkbookArchive();

  const std::string& name() const { return name_; }
  // The archive has a member at `path`.
  bool has(const std::string& path) const;
  // The member's size unpacked, as the archive states it; 0 when it states none.
  std::uint64_t sizeOf(const std::string& path) const;
  // Parses the member at `path` with `handler` (cli/sheets/xml_reader.h), `progress` told the
  // bytes unpacked so far. Throws "NAME: no PATH in the workbook (why)", "NAME: PATH: why" for
  // a member that cannot be unpacked, and what parseXml throws.
  void parse(const std::string& path, XmlHandler& handler,
             const std::function<void(std::uint64_t)>& progress = {}) const;

  // Throws "NAME: WHAT".
  [[noreturn]] void fail(const std::string& what) const;
  // Throws the refusal of a sheet that is not there, among `names`, the sheets there are:
  // "NAME: no sheet in the workbook", or "NAME: no sheet "WANTED" (the sheets: "A", "B")".
  [[noreturn]] void failNoSheet(const std::vector<std::string>& names,
                                const std::optional<std::string>& wanted) const;

 private:
  struct Zip;
  std::string name_;
  std::unique_ptr<Zip> zip_;
};
