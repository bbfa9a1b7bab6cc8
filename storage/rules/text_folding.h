// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The key a text is found and sorted by: the record's bytes as a user reads them (displayText),
// with case and accents taken away, so that "amelie" finds "AMéLIE" and "Straße" sorts with
// "STRASSE". The case is folded (ICU's full folding: "ß" is "ss"), compatibility forms are
// unfolded (NFKD: "ﬁ" is "fi") and the combining marks dropped. A letter with no mark to take
// away stays itself: "æ" is not "ae", nor "ł" "l".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Appends the key of `bytes` (a record's field, or a text a user typed) to `out`, in UTF-8.
void appendFolded(std::string& out, std::string_view bytes);
std::string foldedText(std::string_view bytes);

// True when `key` holds `needle`, both keys (an empty needle is in every key).
bool keyHolds(std::string_view key, std::string_view needle);

// Writes the key of `bytes` at `out`, which has room for twice their size and 8 bytes more, and
// gives its end, when it needs no ICU (ASCII and most characters of two bytes); else nullptr, and
// the bytes at `out` are of no use.
char* writeFolded(char* out, std::string_view bytes);

// The key of one text, made in place without an allocation when the text is no longer than a
// record's field and needs no ICU: for a search that looks at each record once.
class TextKey {
 public:
  static constexpr std::size_t kLocal = 64;             // the longest text made in place
  static constexpr std::size_t kRoom = 2 * kLocal + 8;  // what making it in place may write

  explicit TextKey(std::string_view bytes);
  TextKey(const TextKey&) = delete;
  TextKey& operator=(const TextKey&) = delete;

  std::string_view view() const { return key_; }

 private:
  char local_[kRoom];
  std::string made_;
  std::string_view key_;
};

// The keys of a collection's titles and owners, made once and kept one record after another in
// one block, so that a search looks through a few bytes a record, in order, and a sort compares
// keys without making them.
class CollectionKeys {
 public:
  void clear();
  // Room for `records` records' keys, of about `bytes` bytes of text in all.
  void reserve(std::size_t records, std::size_t bytes);
  // Gives back the room reserved and not taken.
  void shrinkToFit();
  // Makes the keys of the next record's title and owner.
  void add(std::string_view title, std::string_view owner);
  std::size_t size() const { return starts_.size() - 1; }
  std::string_view title(std::size_t i) const {
    return {keys_.data() + starts_[i], titleSizes_[i]};
  }
  std::string_view owner(std::size_t i) const {
    const std::size_t at = starts_[i] + titleSizes_[i] + 1;
    return {keys_.data() + at, starts_[i + 1] - 1 - at};
  }
  // Appends to `out`, in order, each record whose title or owner key holds `needle` (a key, not
  // empty).
  void holding(std::string_view needle, std::vector<std::uint32_t>& out) const;

 private:
  // Each record's title key and owner key, each ended by 0xFF, which no key holds (keys are
  // UTF-8), so that a needle found in the block lies in one of them.
  std::string keys_;
  std::vector<std::uint64_t> starts_{0};  // where record i's keys start; then the end
  std::vector<std::uint16_t> titleSizes_;
};
