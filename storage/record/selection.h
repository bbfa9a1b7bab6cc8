// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// One video of the collection; its storage is exactly one 108-byte record of the record file.
//
// Record layout (integers 32-bit little-endian, no padding):
//   0 title[40] | 40 owner[52] | 92 hours | 96 minutes | 100 seconds | 104 year
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "storage/record/duration.h"

class Selection {
 public:
  static constexpr std::size_t kTitleField = 40;
  static constexpr std::size_t kOwnerField = 52;
  // Where each field starts in the record; the length's three components follow one another.
  static constexpr std::size_t kTitleAt = 0;
  static constexpr std::size_t kOwnerAt = kTitleAt + kTitleField;
  static constexpr std::size_t kLengthAt = kOwnerAt + kOwnerField;
  static constexpr std::size_t kYearAt = kLengthAt + sizeof(Duration);
  // The most bytes of text set() keeps; it leaves the rest of each field as it was (zero from
  // the constructor).
  static constexpr std::size_t kTitleMax = 38;
  static constexpr std::size_t kOwnerMax = 49;

  // Every byte zero, then "UNKNOWN" as title and owner.
  Selection();

  // Stores a record's values, the one way every writer fills one: each text up to its first
  // zero byte, should one come, with its 26 ASCII letters upper-cased, cut to at most
  // kTitleMax / kOwnerMax bytes where the cut splits no UTF-8 character (utf8_cut.h) and
  // zero-filled; the length as given, without clamping again; the year. The texts stay as they
  // are. Cannot fail.
  void set(std::string_view title, std::string_view owner, Duration length, std::int32_t year);
  // The same, after upper-casing the 26 ASCII letters of both strings in place, to their ends
  // (the caller sees the change). Both must end in a zero byte.
  void set(char* title, char* owner, Duration length, std::int32_t year);

  // Start of the stored text. A record read from a file may hold no zero byte in a field, so
  // read no further than the field's width, or use titleText() / ownerText().
  const char* getTitle() const { return title; }
  const char* getOwner() const { return owner; }
  // The stored text up to its first zero byte, never beyond the field.
  std::string_view titleText() const { return fieldText(title, kTitleField); }
  std::string_view ownerText() const { return fieldText(owner, kOwnerField); }
  // The bytes of `field` up to its first zero byte, never beyond `width`.
  static std::string_view fieldText(const char* field, std::size_t width);

  Duration getLength() const { return length; }
  std::int32_t getYear() const { return year; }

 private:
  static constexpr void checkLayout();

  char title[kTitleField];
  char owner[kOwnerField];
  Duration length;
  std::int32_t year;
};

constexpr void Selection::checkLayout() {
  static_assert(offsetof(Selection, title) == kTitleAt && kTitleAt == 0);
  static_assert(offsetof(Selection, owner) == kOwnerAt && kOwnerAt == 40);
  static_assert(offsetof(Selection, length) == kLengthAt && kLengthAt == 92);
  static_assert(offsetof(Selection, year) == kYearAt && kYearAt == 104);
}

static_assert(sizeof(Selection) == 108, "a Selection is one record of the file");
static_assert(std::is_standard_layout_v<Selection>);
static_assert(std::is_trivially_copyable_v<Selection>);
static_assert(std::endian::native == std::endian::little,
              "the record file stores its integers little-endian, as they lie in memory");

inline std::string_view Selection::fieldText(const char* field, std::size_t width) {
  // Eight bytes at a time: a field is short, and a call to the C library costs as much as the
  // search. The lowest byte marked is the first zero one (a borrow marks only bytes above it).
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  std::size_t at = 0;
  for (; at + 8 <= width; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, field + at, 8);
    if (const std::uint64_t zeros = (word - kOnes) & ~word & kHigh; zeros != 0) {
      return {field, at + static_cast<std::size_t>(std::countr_zero(zeros)) / 8};
    }
  }
  if (at == width) return {field, width};
  if (width >= 8) {
    // The last eight bytes, of which those before `at` hold no zero, so that the lowest one
    // marked is still the first zero byte.
    std::uint64_t word;
    std::memcpy(&word, field + width - 8, 8);
    if (const std::uint64_t zeros = (word - kOnes) & ~word & kHigh; zeros != 0) {
      return {field, width - 8 + static_cast<std::size_t>(std::countr_zero(zeros)) / 8};
    }
    return {field, width};
  }
  while (at < width && field[at] != '\0') ++at;
  return {field, at};
}
