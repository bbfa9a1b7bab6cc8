// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The character sets a CSV to import may be written in; records keep their texts as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class TextEncoding { utf8, windows1252, latin1 };

// "utf-8", "windows-1252" or "latin-1", in any case.
std::optional<TextEncoding> encodingNamed(std::string_view name);

// Appends `bytes` to `out` as UTF-8. False, with `out` incomplete, when a byte is no character of
// `encoding`: invalid UTF-8, or one of the five bytes Windows-1252 leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D). Latin-1 takes every byte.
bool appendDecoded(std::string& out, std::string_view bytes, TextEncoding encoding);

// What an error says of a text that appendDecoded refused, with the way on.
const char* notDecodedReason(TextEncoding encoding);

// The texts of one CSV as UTF-8, in the character set given, or, without one, in UTF-8 while
// the texts are UTF-8, else Windows-1252, which is what a sheet saved in a Western locale
// writes. The choice holds for the whole file: it falls to Windows-1252 only at a text that is
// not UTF-8 before any other text beyond ASCII (until then both read the same), so a file
// never comes in half in one, half in the other.
class CsvDecoder {
 public:
  explicit CsvDecoder(std::optional<TextEncoding> given) : given_(given.has_value()) {
    if (given) encoding_ = *given;
  }

  // `bytes` as UTF-8: `bytes` itself when they are UTF-8 already, else the copy in `scratch`.
  // Empty when they are in no character set this CSV can be read in (reason() says why).
  std::optional<std::string_view> decode(std::string_view bytes, std::string& scratch);

  TextEncoding encoding() const { return encoding_; }
  // True once, at the text that made the choice fall to Windows-1252.
  bool takeFallback() {
    const bool fell = fellBack_;
    fellBack_ = false;
    return fell;
  }
  // Why decode() refused a text, with the way on.
  const char* reason() const;

 private:
  bool given_;
  TextEncoding encoding_ = TextEncoding::utf8;
  bool decided_ = false;  // a text beyond ASCII has been read
  bool fellBack_ = false;
};
