// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/text_folding.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "storage/rules/display_text.h"
#include "storage/rules/utf8_text.h"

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

  // Writes the key of `bytes` at `out`, which has room for twice their size and 8 bytes more,
  // when every character of them is ASCII or one whose key stands alone, and gives its end; else
  // nullptr. ASCII goes eight bytes at a time.
  char* write(char* out, std::string_view bytes) const {
    using utf8_words::kHigh;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
      if (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        // Below the first byte of a character beyond ASCII, the bytes are lowered right: the
        // sums that lower them carry only upwards.
        const std::uint64_t high = word & kHigh;
        word = lowerWord(word);
        std::memcpy(out, &word, 8);
        const std::size_t ascii =
            high == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
        out += ascii;
        p += ascii;
        if (ascii == 8) continue;
      }
      const unsigned char lead = *p;
      if (lead < 0x80) {
        *out++ = lowerAscii(static_cast<char>(lead));
        ++p;
        continue;
      }
      const unsigned char next = p + 1 < end ? p[1] : 0;
      const auto c = static_cast<std::size_t>(((lead & 0x1F) << 6) | (next & 0x3F));
      if (lead < 0xC2 || lead > 0xDF || (next & 0xC0) != 0x80 || !alone_[c]) return nullptr;
      std::memcpy(out, keys_[c], 4);
      out += sizes_[c];
      p += 2;
    }
    return out;
  }

 private:
  char keys_[0x800][4] = {};
  unsigned char sizes_[0x800] = {};
  bool alone_[0x800] = {};
};

const TwoByteKeys& twoByteKeys() {
  static const TwoByteKeys keys;
  return keys;
}

}  // namespace

void appendFolded(std::string& out, std::string_view bytes) {
  // Most texts are ASCII or of accented letters, whose keys are made once: neither needs ICU. A
  // short text's key is made aside and appended, so that `out` grows by its key alone.
  if (bytes.size() <= TextKey::kLocal) {
    char key[TextKey::kRoom];
    if (const char* end = twoByteKeys().write(key, bytes)) {
      out.append(key, static_cast<std::size_t>(end - key));
      return;
    }
  } else {
    const std::size_t start = out.size();
    out.resize(start + 2 * bytes.size() + 8);
    if (const char* end = twoByteKeys().write(out.data() + start, bytes)) {
      out.resize(static_cast<std::size_t>(end - out.data()));
      return;
    }
    out.resize(start);
  }
  appendFoldedByIcu(out, bytes);
}

char* writeFolded(char* out, std::string_view bytes) {
  return twoByteKeys().write(out, bytes);
}

TextKey::TextKey(std::string_view bytes) {
  if (bytes.size() <= kLocal) {
    if (const char* end = twoByteKeys().write(local_, bytes)) {
      key_ = {local_, static_cast<std::size_t>(end - local_)};
      return;
    }
  }
  appendFolded(made_, bytes);
  key_ = made_;
}

std::string foldedText(std::string_view bytes) {
  std::string out;
  appendFolded(out, bytes);
  return out;
}

bool keyHolds(std::string_view key, std::string_view needle) {
  const std::size_t n = needle.size();
  if (n == 0) return true;
  if (key.size() < n) return false;
  // The first and the last byte of the needle are looked for before the rest; sixteen places at
  // a time where there are as many.
  const char first = needle.front(), final = needle.back();
  const char* const k = key.data();
  const std::size_t places = key.size() - n + 1;
  const auto rest = [&](std::size_t at) {
    return n <= 2 || std::memcmp(k + at + 1, needle.data() + 1, n - 2) == 0;
  };
  std::size_t at = 0;
#ifdef __SSE2__
  if (places >= 16) {
    const __m128i firsts = _mm_set1_epi8(first), finals = _mm_set1_epi8(final);
    for (;;) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + at + n - 1));
      auto mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firsts), _mm_cmpeq_epi8(b, finals))));
      for (; mask != 0; mask &= mask - 1) {
        if (rest(at + static_cast<std::size_t>(__builtin_ctz(mask)))) return true;
      }
      if (at + 16 == places) return false;
      // The last sixteen places may overlap those just looked at.
      at = std::min(at + 16, places - 16);
    }
  }
#endif
  for (; at < places; ++at) {
    if (k[at] == first && k[at + n - 1] == final && rest(at)) return true;
  }
  return false;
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
