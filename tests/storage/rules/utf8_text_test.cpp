// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

#include "storage/rules/utf8_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(Utf8Text, ACodePointWrittenReadsBackWhole) {
  for (const char32_t code : {U'\0', U'A', U'\u00e9', U'\u07ff', U'\u0800', U'\u20ac', U'\uffff',
                              U'\U00010000', U'\U0001f600', U'\U0010ffff'}) {
    std::string bytes = "x";
    appendUtf8(bytes, code);
    const std::string_view written = std::string_view(bytes).substr(1);
    const auto shown = static_cast<std::uint32_t>(code);
    EXPECT_TRUE(isUtf8(written)) << std::hex << shown;
    std::size_t length = 0;
    EXPECT_EQ(decodeUtf8(reinterpret_cast<const unsigned char*>(written.data()), length), code)
        << std::hex << shown;
    EXPECT_EQ(length, written.size()) << std::hex << shown;
  }
}

// The tail of a text block that a crash cut short: its last character may stop part way, but
// only where more bytes could still make it one.
TEST(Utf8Text, OnlyTheLastCharacterMayBeCutShort) {
  const struct {
    const char* what;
    std::string bytes;
    bool whole, cutShort;
  } cases[] = {
      {"ASCII", "ABC", true, true},
      {"nothing", "", true, true},
      {"two bytes of three", "A\xE2\x82", false, true},
      {"one byte of two", "A\xC3", false, true},
      {"three bytes of four", "\xF0\x9F\x98", false, true},
      {"a lead no character has", "A\xC0", false, false},
      {"a lead past U+10FFFF", "A\xF5\x80", false, false},
      {"a continuation byte alone", "A\x80", false, false},
      {"the start of an overlong form", "A\xE0\x80", false, false},
      {"the start of a surrogate", "A\xED\xA0", false, false},
      {"the start of a code point past U+10FFFF", "A\xF4\x90", false, false},
      {"cut short, but not at the end",
       "\xE2\x82"
       "A",
       false, false},
      {"an invalid character before the cut", "\xFF\xE2\x82", false, false},
      {"a lead followed by no continuation",
       "A\xE2"
       "A",
       false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isUtf8(c.bytes), c.whole) << c.what;
    EXPECT_EQ(isUtf8CutShort(c.bytes), c.cutShort) << c.what;
  }
}

// Every length a word, two overlapping halves or three bytes cover, and every place in it: a byte
// beyond ASCII or a zero byte is seen wherever it is, and nothing is seen in plain ASCII.
TEST(Utf8Text, ByteMarksAreFoundAtEveryPlaceOfEveryLength) {
  for (std::size_t size = 0; size <= 25; ++size) {
    const std::string plain(size, 'a');
    const AsciiMarks none = asciiMarks(plain);
    EXPECT_FALSE(none.beyondAscii || none.zero) << size;
    EXPECT_TRUE(isPlainAscii(plain)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (const char c : {'\0', '\x80', '\xFF', '\x01', '\x7F'}) {
        std::string text = plain;
        text[at] = c;
        const AsciiMarks marks = asciiMarks(text);
        EXPECT_EQ(marks.beyondAscii, (c & 0x80) != 0) << size << " " << at << " " << int(c);
        EXPECT_EQ(marks.zero, c == '\0') << size << " " << at << " " << int(c);
        EXPECT_EQ(isPlainAscii(text), !marks.beyondAscii && !marks.zero) << size << " " << at;
      }
    }
  }
}

}  // namespace
