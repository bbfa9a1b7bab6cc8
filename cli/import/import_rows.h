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
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/import/import_columns.h"
#include "cli/import/import_notes.h"
#include "cli/import/import_options.h"
#include "cli/import/row_texts.h"
#include "cli/sheets/text_encoding.h"
#include "storage/file/file_failure.h"
#include "storage/record/selection.h"
#include "storage/rules/second_copies.h"

struct SheetRow;

class ImportRows {
 public:
  // The most bad rows and second copies named one by one; the rest are counted.
  static constexpr std::uint64_t kNamedMost = 50;
  // The most rows one import stores: a file that would give more is refused whole.
  static constexpr std::uint64_t kRowsMost = 2'000'000;

  using Each = std::function<void(const Selection&)>;
  // Replays videos to `each`, in the order they were first seen; fails when the file they are
  // read from does.
  using Replay = std::function<FileResult<void>(const Each&)>;

  // `source` names the file in messages, `rowWord` its rows ("line", "row"). `note` hears one
  // line each. `expectedVideos`: about how many videos the record file and the rows hold
  // together, which sizes the search for second copies.
  ImportRows(std::string source, const char* rowWord, const ImportOptions& options, ImportNote note,
             std::uint64_t expectedVideos);
  ImportRows(const ImportRows&) = delete;
  ImportRows& operator=(const ImportRows&) = delete;

  // The first row is the header; every later one gives a record, or nullptr for a row that is
  // bad (named, and counted) or that a film site's "Title Type" says is no film (counted; all
  // of them with --all-kinds). Throws CliError for a header that cannot be read, and for a row
  // past kRowsMost.
  const Selection* take(const SheetRow& row);

  bool hadHeader() const { return columns_.has_value(); }
  std::uint64_t badRows() const { return bad_; }
  std::uint64_t duplicates() const { return duplicates_; }
  // Rows that gave a record; once finish() is done, less those it leaves out.
  std::uint64_t taken() const { return taken_; }
  // Once every row is taken: sums up the notes of each kind not named one by one, names the
  // second copies, found by going over the videos already in the record file `recordName` (once,
  // but for a run of copies too many for fixed memory) and the records take() gave once more
  // (`videosThere`, `rowsTaken`), then how many bad rows and second copies were not named one by
  // one, and how many rows were no films. With --skip-duplicates, the positions among the
  // records take() gave (counted from 0, ascending) of those to leave out. Fails, with nothing
  // more said, as soon as a replay does. Throws CliError, before anything else, when the file
  // has no length column but a column left out whose every value reads as one (H:MM, H:MM:SS, a
  // Timedelta): it names the column and the options that take it or leave it.
  FileResult<std::vector<std::uint64_t>> finish(const std::string& recordName,
                                                const Replay& videosThere, const Replay& rowsTaken);

 private:
  void header(const SheetRow& row);
  void noteFallback(const SheetRow& row);
  void bad(const std::string& message);
  void noteDuplicate(std::uint64_t line, std::uint64_t first);
  // Counts a note of a kind a row may give; true when it is to be named: while fewer than
  // kNamedMost of its kind were (or always, with --verbose), else finish() sums it up.
  bool named(NoteKind kind);
  bool isFilm(const SheetRow& row);
  void watchForLengths(const SheetRow& row);

  std::string source_;
  const char* rowWord_;
  const ImportOptions& options_;
  ImportNote note_;
  KindNote notes_;  // note_, for the notes of a kind
  CsvDecoder decoder_;
  std::optional<ImportColumns> columns_;
  std::optional<RowTexts> texts_;
  EntryResult entry_;
  SecondCopies copies_;
  // The line of each record taken: where the line less its position changes, from which position
  // on, as (position, line - position). One step for a file of one-line rows.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> lineSteps_;
  std::string recordName_;
  std::uint64_t bad_ = 0, duplicates_ = 0, taken_ = 0;
  bool ownerCutSaid_ = false;
  std::array<std::uint64_t, kNoteKinds> noted_{};
  // Rows left out as no film, by the kind the row gave, in the order first seen.
  std::vector<std::pair<std::string, std::uint64_t>> otherKinds_;
  std::uint64_t otherKindRows_ = 0;
  // Without a length column: the columns left out whose values all read as lengths so far.
  struct LengthLike {
    std::size_t column;
    bool all = true;
    std::uint64_t values = 0;
  };
  std::vector<LengthLike> lengthLike_;
};
