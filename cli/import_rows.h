// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The rows of a CSV or sheet to import turned into records by the entry rules, with everything
// the user is told of them on the way: which column became which field, the character set, each
// value the rules changed, an empty length, every bad row (line, column, reason) and every
// second copy of a video. Nothing here writes: the caller stores the records it hands out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/import_columns.h"
#include "cli/import_notes.h"
#include "cli/import_options.h"
#include "cli/row_texts.h"
#include "cli/text_encoding.h"
#include "rules/same_video.h"
#include "storage/selection.h"

struct CsvRow;

class ImportRows {
 public:
  // The most bad rows and second copies named one by one; the rest are counted.
  static constexpr std::uint64_t kNamedMost = 50;

  // `source` names the file in messages, `rowWord` its rows ("line", "row"). `note` hears one
  // line each.
  ImportRows(std::string source, const char* rowWord, const ImportOptions& options,
             ImportNote note);
  ImportRows(const ImportRows&) = delete;
  ImportRows& operator=(const ImportRows&) = delete;

  // The videos already in the record file, numbered from 1, for second copies to be found.
  void already(const Selection& record, std::uint64_t number, const std::string& recordName);

  // The first row is the header; every later one gives a record, or nullptr for a row that is
  // bad (named, and counted) or a second copy left out. Throws CliError for a header that
  // cannot be read.
  const Selection* take(const CsvRow& row);

  bool hadHeader() const { return columns_.has_value(); }
  std::uint64_t badRows() const { return bad_; }
  std::uint64_t duplicates() const { return duplicates_; }
  std::uint64_t taken() const { return taken_; }
  // Once every row is taken: names the second copies (unless they were left out, which is done
  // row by row), then how many bad rows and second copies were not named one by one.
  void finish();

 private:
  void header(const CsvRow& row);
  void noteFallback(const CsvRow& row);
  void bad(const std::string& message);
  // A second copy of a video: named, and true when it is to be left out.
  bool duplicate(const CsvRow& row, const Selection& record);
  void noteDuplicate(std::uint64_t line, std::uint64_t first);
  struct Seen;
  void see(std::uint64_t digest, std::uint64_t place);
  static void sortSeen(Seen* from, Seen* to, int shift);

  std::string source_;
  const char* rowWord_;
  const ImportOptions& options_;
  ImportNote note_;
  CsvDecoder decoder_;
  std::optional<ImportColumns> columns_;
  std::optional<RowTexts> texts_;
  EntryResult entry_;
  // With --skip-duplicates each row is looked up as it comes; else the digests are only
  // gathered and sorted at the end, which is several times quicker than a look-up per row. They
  // are gathered in 256 buckets by their top byte, so that the sort begins with each bucket.
  VideoPlaces places_;
  struct Seen {
    std::uint64_t digest, place;
    bool operator<(const Seen& other) const {
      return digest != other.digest ? digest < other.digest : place < other.place;
    }
  };
  static constexpr int kSeenShift = 56;
  std::array<std::vector<Seen>, 256> seen_;
  std::string recordName_;
  std::uint64_t bad_ = 0, duplicates_ = 0, taken_ = 0;
  bool ownerCutSaid_ = false;
};
