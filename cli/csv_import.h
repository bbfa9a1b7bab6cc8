// `import`: appends one record per row of a CSV whose header names the columns of an export
// (in any order, without regard to case), with the entry window's rules for each row. All or
// nothing: the first bad row, or any failure to write, leaves the record file as it was, but for
// a torn tail, which every writer drops first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/entry_rules.h"
#include "storage/selection.h"

struct CsvRow;

// Turns rows into records by the entry rules (entry_rules.h), as the entry window's SUBMIT does.
// Texts must be UTF-8 without zero bytes.
class RowConverter {
 public:
  // Throws CliError "CSV: line 1: ..." when a column is missing, repeated or unknown.
  RowConverter(const std::string& csvName, const CsvRow& header);
  // Throws CliError "CSV: line N, column NAME: ..." naming the first fault in the entry rules'
  // order (a text that is not UTF-8 or holds a zero byte counts as one, where the rules would
  // test it for being filled in).
  Selection convert(const CsvRow& row);

 private:
  enum Column { title, owner, hours, minutes, seconds, year, kColumnCount };

  [[noreturn]] void fail(const CsvRow& row, int column, const std::string& what) const;
  static int columnOf(EntryField field);

  std::string csvName_;
  std::array<std::size_t, kColumnCount> at_{};  // the field of each column
};

// Returns how many records were stored. Throws CliError naming the file and the reason (a record
// file that is the CSV itself is refused before anything is written), and StopRequested once
// the file is cut back when a stop signal came (see cli/stop_signals.h).
std::uint64_t importCsv(const std::string& csvName, const std::string& recordName);
