// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/text_encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// glibc's own conversion of one byte to UTF-8, or empty when it refuses the byte.
std::string iconvOf(const char* from, unsigned char byte) {
  // iconv_open takes the target encoding first and the source second.
  const iconv_t convert = ::iconv_open("UTF-8", from);
  // Failure is reported as -1 cast to iconv_t, not as a null pointer.
  EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1)) << from;
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  // iconv moves both pointers on as it converts, so outAt ends just past the last byte written and
  // marks the end of the result.
  char* inAt = in;
  char* outAt = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  const bool done = ::iconv(convert, &inAt, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1);
  ::iconv_close(convert);
  return done ? std::string(out, outAt) : std::string();
}

// Every byte as glibc converts it: a table written by hand is checked against another one.
TEST(TextEncoding, EveryByteDecodesAsTheCLibraryDecodesIt) {
  for (const auto& [encoding, name] : {std::pair{TextEncoding::windows1252, "WINDOWS-1252"},
                                       std::pair{TextEncoding::latin1, "ISO-8859-1"}}) {
    // An int, since an unsigned char would wrap to 0 and never reach 256.
    for (int byte = 1; byte < 256; ++byte) {
      const std::string expected = iconvOf(name, static_cast<unsigned char>(byte));
      // Text already there shows that decoding adds to the end and keeps what came before.
      std::string out = "before ";
      const bool decoded = appendDecoded(out, std::string(1, static_cast<char>(byte)), encoding);
      // An empty expected text means that glibc refused the byte, as it does 0x81 in Windows-1252;
      // appendDecoded must then return false.
      EXPECT_EQ(decoded, !expected.empty()) << name << " byte " << byte;
      if (decoded) {
        EXPECT_EQ(out, "before " + expected) << name << " byte " << byte;
      }
    }
  }
}

// The byte 0xFC cannot stand in UTF-8 and is refused there, but as Windows-1252 it is a u with two
// dots and becomes C3 BC.
TEST(TextEncoding, UtfEightIsTakenAsItIsOrRefused) {
  std::string out;
  EXPECT_TRUE(appendDecoded(out,
                            "M\xC3\xBC"
                            "LLER \xE2\x82\xAC",
                            TextEncoding::utf8));
  EXPECT_EQ(out,
            "M\xC3\xBC"
            "LLER \xE2\x82\xAC");
  EXPECT_FALSE(appendDecoded(out,
                             "M\xFC"
                             "LLER",
                             TextEncoding::utf8));
  // Drops the text of the first call, so that the comparison below sees only the Windows-1252
  // result.
  out.clear();
  EXPECT_TRUE(appendDecoded(out,
                            "M\xFC"
                            "LLER \x80",
                            TextEncoding::windows1252));
  EXPECT_EQ(out,
            "M\xC3\xBC"
            "LLER \xE2\x82\xAC");
}

// Case is ignored but the hyphen counts: "UTF-8" is known and "utf8" is not.
TEST(TextEncoding, NamesInAnyCase) {
  EXPECT_EQ(encodingNamed("UTF-8"), TextEncoding::utf8);
  EXPECT_EQ(encodingNamed("Windows-1252"), TextEncoding::windows1252);
  EXPECT_EQ(encodingNamed("latin-1"), TextEncoding::latin1);
  EXPECT_FALSE(encodingNamed("utf8"));
  EXPECT_EQ(encodingNamed("UTF-16le"), TextEncoding::utf16le);
  EXPECT_FALSE(encodingNamed("utf16"));
}

}  // namespace
