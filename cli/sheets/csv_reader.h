// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Reads a CSV file (RFC 4180, strictly, by a parser of its own: on libcsv, the only CSV library
// Debian has for C, the import took twice the time of one pass over the bytes, and the parse
// alone half of it; see bench/cli/sqlite_bench.cpp) row by row through a buffer of fixed size,
// numbering each row by the line it starts on (a line ends at an LF, a CRLF or a CR alone). Nothing
// around a field is trimmed: that is left to the caller (SheetRow::quoted says which fields were
// quoted). Blank lines are skipped; a UTF-8 byte order mark at the start is
// dropped. UTF-16 (with a byte order mark, or a first line that is ASCII) is read as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/sheets/text_encoding.h"
#include "posix/stop_token.h"

struct SheetRow {
  // A row of a million commas must not take a million strings: fields past this many are
  // counted, not kept.
  static constexpr std::size_t kFieldsKept = 64;

  std::size_t line = 0;   // the line the row starts on; the first line is 1
  std::size_t count = 0;  // fields in the row
  // The first kFieldsKept of them, valid while the row is handed on: most point into the
  // reader's buffer, so that no field is copied.
  std::vector<std::string_view> fields;
  // Bit i: field i was quoted in the CSV (or is a sheet's text cell), so that blanks around a
  // text in it are part of it.
  std::uint64_t quoted = 0;

  bool isQuoted(std::size_t field) const {
    return field < kFieldsKept && ((quoted >> field) & 1) != 0;
  }
};

// The separator of the first line of `text`: see CsvReader::setDelimiter.
char delimiterOfFirstLine(std::string_view text);

class CsvReader {
 public:
  // The longest field taken; a longer one is refused rather than held in memory.
  static constexpr std::size_t kFieldMax = 1 << 20;

  // Opens `name`: a regular file or a pipe, without waiting for a pipe's writer (reading waits
  // for it, as cat does, until a stop is asked of `stop`). Throws CliError naming the file.
  explicit CsvReader(const std::string& name, StopToken stop = {});
  // Reads the bytes `bytes` hands out (0 at the end), `size` in all, as the file `name`: a CSV
  // within an archive.
  CsvReader(const std::string& name, std::function<std::size_t(char*, std::size_t)> bytes,
            std::uint64_t size);
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;
  ~CsvReader();

  // Bytes in the file, 0 for a pipe.
  std::uint64_t size() const { return size_; }

  // The byte between fields; not '"', CR or LF. Unless set, the one of ',', ';' and tab that
  // the first line holds most often outside quotes (',' when it holds none), as read() finds.
  void setDelimiter(std::optional<char> delimiter) { delimiter_ = delimiter; }
  // The byte between fields, once read() has begun; ',' before.
  char delimiter() const { return delimiter_.value_or(','); }
  // The character set given (--encoding); UTF-16 is then read whatever the first bytes say.
  void setEncoding(std::optional<TextEncoding> encoding) { encoding_ = encoding; }
  // "UTF-16LE" or "UTF-16BE" once read() has found the file is UTF-16; else nullptr.
  const char* utf16Found() const {
    return utf16_ ? (bigEndian_ ? "UTF-16BE" : "UTF-16LE") : nullptr;
  }

  // Calls `each` for every row in order, until it returns false (the rest is then not read), and
  // `progress` with the bytes read so far after each buffer. Throws CliError "NAME: line N:
  // reason" on a malformed row, a field over kFieldMax or a read error, and StopRequested, with
  // what the token's owner set, when a stop ends a wait for a pipe; whatever `each` and
  // `progress` throw goes through.
  void read(const std::function<bool(const SheetRow&)>& each,
            const std::function<void(std::uint64_t)>& progress);

 private:
  // Up to `size` bytes, 0 at the end; waits for a pipe's writer. Throws CliError or
  // StopRequested.
  std::size_t nextBytes(char* buffer, std::size_t size);

  std::string name_;
  std::function<std::size_t(char*, std::size_t)> bytes_;
  int fd_ = -1;
  bool pipe_ = false;
  std::uint64_t size_ = 0;
  std::optional<char> delimiter_;
  std::optional<TextEncoding> encoding_;
  bool utf16_ = false, bigEndian_ = false;
  StopToken stop_;
};
