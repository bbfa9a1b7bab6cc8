// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The character sets a CSV to import may be written in; records keep their texts as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-16 is read as such by the CSV reader, which hands on UTF-8: to the decoder below it is
// UTF-8 given. utf16 takes its byte order from the byte order mark, little-endian without one.
enum class TextEncoding { utf8, windows1252, latin1, utf16, utf16le, utf16be };

inline bool isUtf16(TextEncoding encoding) {
  return encoding == TextEncoding::utf16 || encoding == TextEncoding::utf16le ||
         encoding == TextEncoding::utf16be;
}

// Every name encodingNamed() takes, for help and messages.
inline constexpr const char* kEncodingNames =
    "utf-8, windows-1252, latin-1, utf-16, utf-16le or utf-16be";

// UTF-16 to UTF-8, a piece at a time: a unit or a surrogate pair cut by a piece's end is
// finished by the next piece.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
  // Appends `bytes` as UTF-8 to `out`. False at a surrogate without its other half.
  bool append(std::string& out, std::string_view bytes);
  // The input ended: false when it ended within a character.
  bool finish() const { return !hasByte_ && high_ == 0; }

 private:
  bool bigEndian_;
  bool hasByte_ = false;
  unsigned char byte_ = 0;
  char16_t high_ = 0;
};

// "utf-8", "windows-1252", "latin-1", "utf-16", "utf-16le" or "utf-16be", in any case.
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
    if (given) encoding_ = isUtf16(*given) ? TextEncoding::utf8 : *given;
  }

  // `bytes` as UTF-8: `bytes` itself when they are UTF-8 already, else the copy in `scratch`.
  // Empty when they are in no character set this CSV can be read in (reason() says why).
  std::optional<std::string_view> decode(std::string_view bytes, std::string& scratch);
  // The same for `bytes` that hold a byte beyond ASCII, which the caller has looked for.
  std::optional<std::string_view> decodeBeyondAscii(std::string_view bytes, std::string& scratch);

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
