// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/text_encoding.h"

#include "cli/terminal/ascii_case.h"
#include "storage/rules/utf8_text.h"

namespace {

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F: printable characters where Latin-1 has
// control codes, and five bytes that are nothing (0).
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

}  // namespace

// Compares the whole name with case ignored: "Latin-1" is taken, "latin1" is not. A name added
// here belongs in kEncodingNames too, which is kept by hand.
std::optional<TextEncoding> encodingNamed(std::string_view name) {
  if (sameIgnoringCase(name, "utf-8")) return TextEncoding::utf8;
  if (sameIgnoringCase(name, "windows-1252")) return TextEncoding::windows1252;
  if (sameIgnoringCase(name, "latin-1")) return TextEncoding::latin1;
  if (sameIgnoringCase(name, "utf-16")) return TextEncoding::utf16;
  if (sameIgnoringCase(name, "utf-16le")) return TextEncoding::utf16le;
  if (sameIgnoringCase(name, "utf-16be")) return TextEncoding::utf16be;
  return std::nullopt;
}

// Two things are carried from piece to piece: byte_, the first half of a unit cut in two, and
// high_, a high surrogate waiting for its partner (0 when none waits). On false, `out` keeps the
// characters before the bad unit. A byte order mark is not treated apart here: it would be
// appended as U+FEFF.
bool Utf16Decoder::append(std::string& out, std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    unsigned char first, second;
    if (hasByte_) {
      first = byte_;
      second = static_cast<unsigned char>(bytes[at++]);
      hasByte_ = false;
    } else if (at + 1 < bytes.size()) {
      first = static_cast<unsigned char>(bytes[at]);
      second = static_cast<unsigned char>(bytes[at + 1]);
      at += 2;
    } else {
      byte_ = static_cast<unsigned char>(bytes[at++]);
      hasByte_ = true;
      break;
    }
    const auto unit =
        static_cast<char16_t>(bigEndian_ ? (first << 8) | second : (second << 8) | first);
    if (high_ != 0) {
      if (unit < 0xDC00 || unit > 0xDFFF) return false;
      // Each half carries 10 bits above 0x10000: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
      // 0x1F600, written as F0 9F 98 80.
      const char32_t code = 0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) +
                            (static_cast<char32_t>(unit) - 0xDC00);
      high_ = 0;
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    } else {
      appendUtf8(out, unit);
    }
  }
  return true;
}

// The UTF-16 values share the UTF-8 branch because the CSV reader has converted such a file
// already. That branch checks before it appends, so a refusal there leaves `out` as it was; the
// byte-by-byte loop may have appended part.
bool appendDecoded(std::string& out, std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::utf8 || isUtf16(encoding)) {
    if (!isUtf8(bytes)) return false;
    out.append(bytes);
    return true;
  }
  out.reserve(out.size() + bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // A Latin-1 byte is its own code point, so Windows-1252 needs the table just for 0x80 to 0x9F:
    // 0x80 becomes U+20AC there, but U+0080 in Latin-1.
    char16_t code = byte;
    if (encoding == TextEncoding::windows1252 && byte >= 0x80 && byte < 0xA0) {
      code = kWindows1252High[byte - 0x80];
      if (code == 0) return false;
    }
    appendUtf8(out, code);
  }
  return true;
}

const char* notDecodedReason(TextEncoding encoding) {
  if (encoding == TextEncoding::utf8 || isUtf16(encoding)) {
    return "not UTF-8 (--encoding windows-1252 or latin-1 reads a CSV in another character set)";
  }
  return "a byte that is no Windows-1252 character (0x81, 0x8D, 0x8F, 0x90 or 0x9D; --encoding "
         "latin-1 takes every byte)";
}

std::optional<std::string_view> CsvDecoder::decode(std::string_view bytes, std::string& scratch) {
  // Plain ASCII leaves decided_ alone, so a later text can still turn the file to Windows-1252.
  if (encoding_ == TextEncoding::utf8 && isAscii(bytes)) return bytes;
  return decodeBeyondAscii(bytes, scratch);
}

// Call it with a byte beyond ASCII in `bytes`: pure ASCII would set decided_ and rule out the
// fallback. `bytes` must not point into `scratch`, which is cleared before they are read.
std::optional<std::string_view> CsvDecoder::decodeBeyondAscii(std::string_view bytes,
                                                              std::string& scratch) {
  if (encoding_ == TextEncoding::utf8) {
    if (isUtf8(bytes)) {
      decided_ = true;
      return bytes;
    }
    if (given_ || decided_) return std::nullopt;
    // The switch stays even if the text then fails as Windows-1252, and reason() explains the
    // refusal by that set.
    encoding_ = TextEncoding::windows1252;
    fellBack_ = true;
  }
  decided_ = true;
  scratch.clear();
  if (!appendDecoded(scratch, bytes, encoding_)) return std::nullopt;
  return std::string_view(scratch);
}

const char* CsvDecoder::reason() const {
  // UTF-8 without being given, after a refusal, means that decided_ barred the fallback.
  if (encoding_ == TextEncoding::utf8 && !given_) {
    return "not UTF-8, though the texts before it beyond ASCII are (--encoding windows-1252 or "
           "latin-1 reads the whole CSV in another character set)";
  }
  return notDecodedReason(encoding_);
}
