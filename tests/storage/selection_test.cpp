// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/record/selection.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "record_files.h"

namespace {

using record_files::bytesOf;
using record_files::recordBytes;
using record_files::selectionFrom;

// Checks how a Duration limits its parts and how a Selection lays out, upper-cases, cuts and reads
// back its texts. Most tests fill a record through set, then compare its raw bytes with an
// expected image, so a wrong offset or a leftover byte shows as well as a wrong value. The set
// that takes char pointers changes the caller's buffers, while the one that takes views must leave
// them alone and still store the same bytes.
TEST(DurationTest, ClampsEachComponentAboveItsRangeToZero) {
  struct Case {
    const char* what;
    std::int32_t in[3];
    std::int32_t out[3];
  };
  // A part above its range becomes 0 by itself: 5:75:30 gives 5:00:30, not 6:15:30. Negative parts
  // pass through unchanged.
  const Case cases[] = {
      {"largest kept", {23, 59, 59}, {23, 59, 59}},
      {"one above each range", {24, 60, 60}, {0, 0, 0}},
      {"minutes not carried into hours", {5, 75, 30}, {5, 0, 30}},
      {"no lower bound", {-1, -30, 0}, {-1, -30, 0}},
      {"extremes", {INT_MAX, INT_MIN, INT_MAX}, {0, INT_MIN, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Duration d(c.in[0], c.in[1], c.in[2]);
    EXPECT_EQ(d.getHours(), c.out[0]);
    EXPECT_EQ(d.getMinutes(), c.out[1]);
    EXPECT_EQ(d.getSeconds(), c.out[2]);
  }
  const Duration none;
  EXPECT_EQ(none.getHours() | none.getMinutes() | none.getSeconds(), 0);
}

TEST(SelectionTest, DefaultRecordIsUnknownThenZeros) {
  EXPECT_EQ(bytesOf(Selection()), recordBytes("UNKNOWN", "UNKNOWN"));
}

TEST(SelectionTest, StoresLengthAndYearLittleEndianAtTheirOffsets) {
  Selection record;
  // Writable arrays, because this form of set upper-cases the caller's text in place.
  char title[] = "";
  char owner[] = "";
  record.set(title, owner, Duration(1, 52, 30), 1979);
  // Minute 52 is 0x34, second 30 is 0x1E and year 1979 is 0x07BB, stored as BB 07. The explicit 16
  // keeps the literal from ending at its first zero byte.
  EXPECT_EQ(bytesOf(record).substr(92),
            std::string("\x01\0\0\0\x34\0\0\0\x1E\0\0\0\xBB\x07\0\0", 16));
  record.set(title, owner, Duration(), -1);
  EXPECT_EQ(bytesOf(record).substr(104), "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(record.getYear(), -1);
}

// Each case runs on the title (38 of 40 bytes kept) and on the owner (49 of 52).
struct TextCase {
  const char* what;
  // Both take the limit, 38 or 49, so one case places its characters at the edge of either field.
  std::function<std::string(std::size_t limit)> typed;
  std::function<std::string(std::size_t limit)> stored;
};

std::string repeat(std::size_t n, char c) {
  return std::string(n, c);
}

// A UTF-8 character that would cross the limit is dropped whole. For a title, 36 letters and a
// two-byte character make 38 bytes and stay; 37 letters and the same character make 39, so only
// the 37 letters are stored.
const TextCase kTextCases[] = {
    {"letters and blanks are upper-cased", [](std::size_t) { return std::string("the x-files"); },
     [](std::size_t) { return std::string("THE X-FILES"); }},
    {"only ASCII letters change", [](std::size_t) { return std::string("m*a*s*h 4077 \xE9t\xE9"); },
     [](std::size_t) { return std::string("M*A*S*H 4077 \xE9T\xE9"); }},
    {"empty", [](std::size_t) { return std::string(); }, [](std::size_t) { return std::string(); }},
    {"exactly the limit", [](std::size_t n) { return repeat(n, 'a'); },
     [](std::size_t n) { return repeat(n, 'A'); }},
    {"one over the limit", [](std::size_t n) { return repeat(n + 1, 'b'); },
     [](std::size_t n) { return repeat(n, 'B'); }},
    {"far over the limit", [](std::size_t n) { return repeat(10 * n, 'c'); },
     [](std::size_t n) { return repeat(n, 'C'); }},
    {"two-byte character ending at the limit",
     [](std::size_t n) { return repeat(n - 2, 'd') + "é"; },
     [](std::size_t n) { return repeat(n - 2, 'D') + "é"; }},
    {"two-byte character across the limit", [](std::size_t n) { return repeat(n - 1, 'e') + "é"; },
     [](std::size_t n) { return repeat(n - 1, 'E'); }},
    {"three-byte character across the limit",
     [](std::size_t n) { return repeat(n - 1, 'f') + "€x"; },
     [](std::size_t n) { return repeat(n - 1, 'F'); }},
    {"four-byte character across the limit",
     [](std::size_t n) { return repeat(n - 3, 'g') + "\U0001F3AC"; },
     [](std::size_t n) { return repeat(n - 3, 'G'); }},
    {"bytes that are not UTF-8 are cut at the limit",
     [](std::size_t n) { return repeat(n + 2, '\xA9'); },
     [](std::size_t n) { return repeat(n, '\xA9'); }},
};

TEST(SelectionTest, SetUpperCasesAndCutsTitleAndOwnerWithinTheirFields) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.what);
    // Built afresh for each case, since the set below overwrites them with their upper-cased form.
    std::string title = c.typed(Selection::kTitleMax);
    std::string owner = c.typed(Selection::kOwnerMax);
    Selection record;
    char longTitle[] = "a previous title that is longer than all";
    char longOwner[] = "a previous owner";
    record.set(longTitle, longOwner, Duration(), 0);  // set again must leave no trace of this
    record.set(title.data(), owner.data(), Duration(), 0);
    // Compares the whole record, so bytes of the longer previous title left behind the new text
    // would fail here.
    EXPECT_EQ(bytesOf(record),
              recordBytes(c.stored(Selection::kTitleMax), c.stored(Selection::kOwnerMax)));
    EXPECT_EQ(record.titleText(), c.stored(Selection::kTitleMax));
    EXPECT_EQ(record.ownerText(), c.stored(Selection::kOwnerMax));
    // From views, the texts left as they are, the same bytes.
    Selection fromViews;
    fromViews.set(std::string_view(longTitle), std::string_view(longOwner), Duration(), 0);
    const std::string typedTitle = c.typed(Selection::kTitleMax);
    fromViews.set(std::string_view(typedTitle), c.typed(Selection::kOwnerMax), Duration(), 0);
    EXPECT_EQ(bytesOf(fromViews), bytesOf(record));
    EXPECT_EQ(typedTitle, c.typed(Selection::kTitleMax));
  }
}

TEST(SelectionTest, SetFromViewsUpperCasesEveryByteAsSetInPlaceDoes) {
  // Sixteen bytes at a time, so no text reaches a limit. The title climbs from 1 and the owner
  // falls from 255; in the last group both end in a zero byte, the title's being 256 cast to char.
  for (int first = 1; first < 256; first += 16) {
    std::string title, owner;
    for (int byte = first; byte < first + 16; ++byte) title += static_cast<char>(byte);
    for (int byte = 256 - first; byte > 240 - first; --byte) owner += static_cast<char>(byte);
    SCOPED_TRACE(first);
    Selection inPlace, fromViews;
    // The views go first: the in-place set upper-cases title and owner, and the views would then
    // see text already converted.
    fromViews.set(std::string_view(title), std::string_view(owner), Duration(), 0);
    inPlace.set(title.data(), owner.data(), Duration(), 0);
    EXPECT_EQ(bytesOf(fromViews), bytesOf(inPlace));
  }
  // Texts of every length to past the field, with characters of two bytes where a cut may fall.
  for (std::size_t size = 0; size < 60; ++size) {
    // Two-byte characters start at 3, 8, 13 and so on. The one at 48 crosses the owner's limit of
    // 49, so 48 bytes are kept; the title's limit of 38 falls just before one.
    std::string text;
    while (text.size() < size) text += text.size() % 5 == 3 ? "\xC3\xA9" : "q";
    std::string title = text, owner = text;
    Selection inPlace, fromViews;
    fromViews.set(std::string_view(text), std::string_view(text), Duration(), 0);
    inPlace.set(title.data(), owner.data(), Duration(), 0);
    EXPECT_EQ(bytesOf(fromViews), bytesOf(inPlace)) << size;
  }
  // A zero byte ends a view's text as it ends a string.
  Selection cut;
  // The explicit lengths put the zero bytes inside the views; without them a literal would already
  // end at its first zero.
  cut.set(std::string_view("ab\0cd", 5), std::string_view("x\0", 2), Duration(), 0);
  EXPECT_EQ(cut.titleText(), "AB");
  EXPECT_EQ(cut.ownerText(), "X");
}

TEST(SelectionTest, SetUpperCasesTheCallersWholeStrings) {
  // 49 bytes, more than a title keeps: the tail is not stored but is still upper-cased in the
  // caller's buffer.
  std::string title = repeat(45, 'q') + " end";
  char owner[] = "jo \xC3\xA9z";
  Selection record;
  record.set(title.data(), owner, Duration(), 0);
  EXPECT_EQ(title, repeat(45, 'Q') + " END");
  EXPECT_STREQ(owner, "JO \xC3\xA9Z");
}

TEST(SelectionTest, TextOfAFieldWithNoZeroByteStopsAtTheFieldsEnd) {
  std::string bytes = recordBytes("", "");
  bytes.replace(0, 92, std::string(92, 'X'));  // neither field holds a zero byte
  const Selection record = selectionFrom(bytes);
  EXPECT_EQ(record.titleText(), std::string(40, 'X'));
  EXPECT_EQ(record.ownerText(), std::string(52, 'X'));
  // getTitle points at the record's own first byte, not at a copy.
  EXPECT_EQ(record.getTitle(), reinterpret_cast<const char*>(&record));
}

// Every width a field is looked at in, with no zero byte and with one at every place: the text
// ends at the first zero, never past the width; and a text with a zero byte anywhere is stored
// up to it, upper-cased and cut.
TEST(SelectionTest, ATextEndsAtItsFirstZeroByteAtEveryWidthAndPlace) {
  for (std::size_t width = 0; width <= 60; ++width) {
    std::string bytes(width + 8, 'x');  // bytes past the width are never looked at
    EXPECT_EQ(Selection::fieldText(bytes.data(), width).size(), width) << width;
    for (std::size_t zero = 0; zero < width; ++zero) {
      std::string text(width, 'x');
      text[zero] = '\0';
      if (zero + 1 < width) text[zero + 1] = '\0';  // a second zero after the first changes nothing
      EXPECT_EQ(Selection::fieldText(text.data(), width).size(), zero) << width << " " << zero;
      // Puts a byte of 1 right after the zero, a value that a word-wide zero search by subtraction
      // can wrongly mark through the borrow. When the zero is the last byte, the text stays as it
      // was.
      text[zero + 1 < width ? zero + 1 : zero] = zero + 1 < width ? '\x01' : '\0';
      EXPECT_EQ(Selection::fieldText(text.data(), width).size(), zero) << width << " " << zero;

      Selection record;
      record.set(std::string_view(text), std::string_view(text), Duration(), 0);
      // With the zero at 45, the owner keeps 45 bytes and the title 38; from 49 on, the owner
      // stays at 49.
      const std::string stored(std::min<std::size_t>(zero, 49), 'X');
      EXPECT_EQ(bytesOf(record), recordBytes(stored.substr(0, 38), stored)) << width << " " << zero;
    }
  }
}

}  // namespace
