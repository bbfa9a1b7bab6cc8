#include "cli/csv_import.h"

#include <iterator>
#include <optional>
#include <string_view>

#include "cli/cli_error.h"
#include "cli/csv_reader.h"
#include "cli/export_formats.h"
#include "cli/progress.h"
#include "cli/terminal_text.h"
#include "storage/batch_append.h"
#include "storage/display_text.h"
#include "storage/entry_rules.h"

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

std::string columnList() {
  std::string list;
  for (const char* column : kColumns) list += (list.empty() ? "" : ", ") + std::string(column);
  return list;
}

}  // namespace

RowConverter::RowConverter(const std::string& csvName, const CsvRow& header) : csvName_(csvName) {
  static_assert(std::size(kColumns) == kColumnCount, "one column of a row per column exported");
  const auto faultInHeader = [&](const std::string& what) {
    return CliError(csvName_ + ": line " + std::to_string(header.line) + ": " + what +
                    " (the header names the columns " + columnList() + ")");
  };
  constexpr std::size_t kUnseen = ~std::size_t{0};
  at_.fill(kUnseen);
  // Past the kept fields there can only be more unknown or repeated columns.
  if (header.count > header.fields.size()) throw faultInHeader("too many columns");
  for (std::size_t field = 0; field < header.fields.size(); ++field) {
    const std::string& name = header.fields[field];
    int column = 0;
    while (column < kColumnCount && !sameIgnoringCase(name, kColumns[column])) ++column;
    if (column == kColumnCount) {
      throw faultInHeader("an unknown column \"" + messageText(name) + "\"");
    }
    if (at_[column] != kUnseen) {
      throw faultInHeader("the column \"" + std::string(kColumns[column]) + "\" twice");
    }
    at_[column] = field;
  }
  for (int column = 0; column < kColumnCount; ++column) {
    if (at_[column] == kUnseen) {
      throw faultInHeader("no column \"" + std::string(kColumns[column]) + "\"");
    }
  }
}

void RowConverter::fail(const CsvRow& row, int column, const std::string& what) const {
  throw CliError(csvName_ + ": line " + std::to_string(row.line) + ", column " + kColumns[column] +
                 ": " + what);
}

Selection RowConverter::convert(const CsvRow& row) {
  if (row.count != kColumnCount) {
    throw CliError(csvName_ + ": line " + std::to_string(row.line) + ": " +
                   std::to_string(row.count) + " fields where the header has " +
                   std::to_string(kColumnCount));
  }
  const auto text = [&](EntryField field) -> const std::string& {
    return row.fields[at_[columnOf(field)]];
  };
  // A CSV holds UTF-8 text, and a zero byte would silently end a record's text: both are refused
  // before the entry rules, in the rules' order, up to the first field the rules find empty.
  for (const EntryField field : kEntryFields) {
    const std::string& typed = text(field);
    if (typed.empty()) break;
    if (!isUtf8(typed)) fail(row, columnOf(field), "not UTF-8");
    if (typed.find('\0') != std::string::npos) fail(row, columnOf(field), "holds a zero byte");
  }
  const EntryResult entry = applyEntryRules({text(EntryField::title), text(EntryField::owner),
                                             text(EntryField::year), text(EntryField::hours),
                                             text(EntryField::minutes), text(EntryField::seconds)});
  if (entry.error) fail(row, columnOf(entry.error->field), terminalText(entry.error->message));
  return entry.record;
}

int RowConverter::columnOf(EntryField field) {
  const std::string_view name = nameOf(field);
  int column = 0;
  while (name != kColumns[column]) ++column;
  return column;
}

std::uint64_t importCsv(const std::string& csvName, const std::string& recordName) {
  CsvReader csv(csvName);
  Progress progress("importing", csv.size());
  std::optional<RowConverter> converter;
  // Opened once the header is known to be good, so that a wrong CSV touches no record file.
  std::optional<BatchAppend> batch;
  std::uint64_t stored = 0;
  try {
    csv.read(
        [&](const CsvRow& row) {
          if (!converter) {
            converter.emplace(csvName, row);
            batch.emplace(recordName.c_str(), sizeof(Selection));
            return;
          }
          const Selection record = converter->convert(row);
          batch->add(&record);
          ++stored;
        },
        [&](std::uint64_t done) { progress.update(done); });
    if (!converter) throw CliError(csvName + ": no header row (" + columnList() + ")");
    batch->commit();
  } catch (const BatchAppendError& e) {
    throw CliError(recordName + ": " + e.what());
  }
  return stored;
}
