// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "rules/text_folding.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "rules/display_text.h"
#include "rules/utf8_text.h"

namespace {

constexpr char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Eight ASCII bytes at once in lower case: 0x20 added to each byte from 'A' to 'Z'.
std::uint64_t lowerWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  const std::uint64_t aboveA = word + kOnes * (0x80 - 'A');
  const std::uint64_t aboveZ = word + kOnes * (0x80 - 'Z' - 1);
  const std::uint64_t upper = (aboveA & ~aboveZ) & kHigh;
  return word | (upper >> 2);
}

// A field's bytes in lower case, into `out` (room for `bytes.size()` rounded up to 8).
void lowerInto(char* out, std::string_view bytes) {
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    word = lowerWord(word);
    std::memcpy(out + at, &word, 8);
  }
  for (; at < bytes.size(); ++at) out[at] = lowerAscii(bytes[at]);
}

void appendAsciiFolded(std::string& out, std::string_view ascii) {
  const std::size_t at = out.size();
  out.resize(at + ascii.size());
  lowerInto(out.data() + at, ascii);
}

}  // namespace

namespace {

// The key of a text that is neither ASCII nor all of characters whose key stands alone (below),
// by ICU: folded first, as a folding may itself give a combining mark ("İ" is "i" and a dot
// above), then unfolded, then its combining marks dropped.
void appendFoldedByIcu(std::string& out, std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* const decompose = icu::Normalizer2::getNFKDInstance(status);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(displayText(bytes));
  text.foldCase();
  icu::UnicodeString decomposed = U_SUCCESS(status) ? decompose->normalize(text, status) : text;
  if (U_FAILURE(status)) decomposed = text;
  icu::UnicodeString bare;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
    i += U16_LENGTH(c);
  }
  bare.toUTF8String(out);
}

// The keys of the characters of two UTF-8 bytes (U+0080 to U+07FF: the accented Latin letters,
// Greek, Cyrillic, ...), each made once by ICU. A character's key stands alone when the
// character and the first character of its unfolded folding are no combining marks: then no
// mark of its neighbours can be reordered across it, and the key of a text of such characters
// is their keys one after another, as ICU makes it for the whole text.
class TwoByteKeys {
 public:
  TwoByteKeys() {
    for (UChar32 c = 0x80; c < 0x800; ++c) {
      std::string utf8;
      appendUtf8(utf8, static_cast<char32_t>(c));
      UErrorCode status = U_ZERO_ERROR;
      const icu::Normalizer2* const decompose = icu::Normalizer2::getNFKDInstance(status);
      icu::UnicodeString text(c);
      text.foldCase();
      const icu::UnicodeString decomposed =
          U_SUCCESS(status) ? decompose->normalize(text, status) : text;
      std::string key;
      appendFoldedByIcu(key, utf8);
      // Keys of up to four bytes are kept (all but a few ligatures'); the others go by ICU.
      alone_[c] = U_SUCCESS(status) && u_getCombiningClass(c) == 0 &&
                  (decomposed.isEmpty() || u_getCombiningClass(decomposed.char32At(0)) == 0) &&
                  key.size() <= 4;
      sizes_[c] = static_cast<unsigned char>(std::min<std::size_t>(key.size(), 4));
      std::memcpy(keys_[c], key.data(), sizes_[c]);
    }
  }

  // Appends the key of `bytes` (UTF-8) when every character of it is ASCII or one whose key stands
  // alone; else false, `out` as it was.
  bool append(std::string& out, std::string_view bytes) const {
    const std::size_t start = out.size();
    // A character's key is at most twice its bytes: 1 for 1, up to 4 for 2.
    out.resize(start + 2 * bytes.size());
    char* at = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
      const unsigned char lead = *p;
      if (lead < 0x80) {
        *at++ = lowerAscii(static_cast<char>(lead));
        ++p;
        continue;
      }
      const unsigned char next = p + 1 < end ? p[1] : 0;
      const auto c = static_cast<std::size_t>(((lead & 0x1F) << 6) | (next & 0x3F));
      if (lead < 0xC2 || lead > 0xDF || (next & 0xC0) != 0x80 || !alone_[c]) {
        out.resize(start);
        return false;
      }
      std::memcpy(at, keys_[c], 4);
      at += sizes_[c];
      p += 2;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return true;
  }

 private:
  char keys_[0x800][4] = {};
  unsigned char sizes_[0x800] = {};
  bool alone_[0x800] = {};
};

}  // namespace

void appendFolded(std::string& out, std::string_view bytes) {
  // Most titles are plain ASCII, which needs neither decoding nor ICU; most others are of
  // accented letters, whose keys are made once.
  if (isAscii(bytes)) {
    appendAsciiFolded(out, bytes);
    return;
  }
  static const TwoByteKeys twoByteKeys;
  if (twoByteKeys.append(out, bytes)) return;
  appendFoldedByIcu(out, bytes);
}

std::string foldedText(std::string_view bytes) {
  std::string out;
  appendFolded(out, bytes);
  return out;
}

bool keyHolds(std::string_view key, std::string_view needle) {
  if (needle.empty()) return true;
  if (key.size() < needle.size()) return false;
  // Keys are short: a plain loop beats a library search's start-up. The first and the last byte
  // of the needle are looked at before the rest.
  const char first = needle.front(), final = needle.back();
  const std::size_t n = needle.size(), last = key.size() - n;
  for (std::size_t at = 0; at <= last; ++at) {
    if (key[at] == first && key[at + n - 1] == final &&
        (n <= 2 || std::memcmp(key.data() + at + 1, needle.data() + 1, n - 2) == 0)) {
      return true;
    }
  }
  return false;
}

namespace {

bool asciiHolds(std::string_view ascii, std::string_view needle) {
  if (needle.empty()) return true;
  if (ascii.size() < needle.size() || !isAscii(needle)) return false;
  const char first = needle.front(), final = needle.back();
  const std::size_t n = needle.size(), last = ascii.size() - n;
  for (std::size_t at = 0; at <= last; ++at) {
    if (lowerAscii(ascii[at]) != first || lowerAscii(ascii[at + n - 1]) != final) continue;
    std::size_t i = 1;
    while (i + 1 < n && lowerAscii(ascii[at + i]) == needle[i]) ++i;
    if (i + 1 >= n) return true;
  }
  return false;
}

}  // namespace

bool foldedHolds(std::string_view bytes, std::string_view needle, std::string& scratch) {
  if (isAscii(bytes)) return asciiHolds(bytes, needle);
  scratch.clear();
  appendFolded(scratch, bytes);
  return keyHolds(scratch, needle);
}

void CollectionKeys::clear() {
  keys_.clear();
  starts_.assign(1, 0);
  titleSizes_.clear();
}

void CollectionKeys::reserve(std::size_t records, std::size_t bytes) {
  starts_.reserve(records + 1);
  titleSizes_.reserve(records);
  keys_.reserve(bytes + 2 * records);
}

void CollectionKeys::shrinkToFit() {
  keys_.shrink_to_fit();
  starts_.shrink_to_fit();
  titleSizes_.shrink_to_fit();
}

void CollectionKeys::add(std::string_view title, std::string_view owner) {
  const std::size_t at = keys_.size();
  appendFolded(keys_, title);
  // A field's key is far shorter than 64 KiB (a record's field is); a longer text keeps the
  // start of its key.
  const std::size_t made = std::min<std::size_t>(keys_.size() - at, UINT16_MAX);
  keys_.resize(at + made);
  keys_ += '\xFF';
  appendFolded(keys_, owner);
  keys_ += '\xFF';
  titleSizes_.push_back(static_cast<std::uint16_t>(made));
  starts_.push_back(keys_.size());
}

void CollectionKeys::holding(std::string_view needle, std::vector<std::uint32_t>& out) const {
  const std::size_t n = needle.size();
  if (n == 0 || keys_.size() < n) return;
  const char* const keys = keys_.data();
  const std::size_t last = keys_.size() - n;  // the last place a needle may start
  std::uint32_t record = 0;
  // A needle at `at`: its record, once; the search goes on at the next record.
  const auto found = [&](std::size_t at) {
    if (n > 2 && std::memcmp(keys + at + 1, needle.data() + 1, n - 2) != 0) return at + 1;
    while (starts_[record + 1] <= at) ++record;
    out.push_back(record);
    return static_cast<std::size_t>(starts_[++record]);
  };
  const char first = needle.front(), final = needle.back();
  std::size_t at = 0;
#ifdef __SSE2__
  // Sixteen places at a time whose first and last bytes are the needle's.
  const __m128i firsts = _mm_set1_epi8(first), finals = _mm_set1_epi8(final);
  while (at + 16 <= last + 1) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + at + n - 1));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firsts), _mm_cmpeq_epi8(b, finals))));
    std::size_t next = at + 16;
    while (mask != 0) {
      const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
      const std::size_t after = found(place);
      if (after > place + 1) {
        next = after;
        break;
      }
    }
    at = next;
  }
#endif
  while (at <= last) {
    at = keys[at] == first && keys[at + n - 1] == final ? found(at) : at + 1;
  }
}
