// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/sheet_reader.h"

#include "cli/sheets/file_start.h"
#include "cli/sheets/ods_reader.h"
#include "cli/sheets/tellico_reader.h"
#include "cli/sheets/workbook_archive.h"
#include "cli/sheets/xlsx_reader.h"

// A workbook is one of three kinds, told by its members: a Tellico collection holds
// tellico.xml, an OpenDocument spreadsheet content.xml (and no xl/workbook.xml), an Office Open
// XML one xl/workbook.xml.
struct SheetReader::Workbook {
  explicit Workbook(const std::string& name) : archive(name) {}

  WorkbookArchive archive;
  std::optional<XlsxSheet> xlsx;
  std::optional<OdsSheet> ods;
  std::string member;  // the sheet's XML: a worksheet, content.xml or tellico.xml
  std::string sheet;   // its name
  std::uint64_t size = 0;
};

bool isWorkbook(const std::string& name) {
  const std::optional<std::string> start = startOfRegularFile(name, 4);
  return start && start->starts_with("PK\x03\x04");
}

SheetReader::SheetReader(const std::string& name, const std::optional<std::string>& sheet)
    : book_(std::make_unique<Workbook>(name)) {
  Workbook& book = *book_;
  const WorkbookArchive& archive = book.archive;
  if (archive.has(kTellicoMember)) {
    if (sheet) archive.fail("--sheet: a Tellico collection, not a workbook");
    book.member = kTellicoMember;
    book.sheet = kTellicoMember;
  } else if (archive.has(OdsSheet::kMember) && !archive.has("xl/workbook.xml")) {
    book.ods.emplace(archive, sheet);
    book.member = OdsSheet::kMember;
    book.sheet = book.ods->name();
  } else if (archive.has("xl/workbook.xml")) {
    book.xlsx.emplace(archive, sheet);
    book.member = book.xlsx->member();
    book.sheet = book.xlsx->name();
  } else {
    archive.fail("a zip archive, but neither an .xlsx nor an .ods workbook");
  }
  book.size = archive.sizeOf(book.member);
}

SheetReader::~SheetReader() = default;

std::uint64_t SheetReader::size() const {
  return book_->size;
}

const std::string& SheetReader::sheetName() const {
  return book_->sheet;
}

void SheetReader::read(const std::function<void(const SheetRow&)>& each,
                       const std::function<void(std::uint64_t)>& progress) {
  if (book_->ods) {
    book_->ods->read(book_->archive, each, progress);
  } else if (book_->xlsx) {
    book_->xlsx->read(book_->archive, each, progress);
  } else {
    readTellicoCollection(book_->archive, each, progress);
  }
}
