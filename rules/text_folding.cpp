// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "rules/text_folding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "rules/display_text.h"
#include "rules/utf8_text.h"

namespace {

void appendAsciiFolded(std::string& out, std::string_view ascii) {
  for (const char c : ascii) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

void appendFolded(std::string& out, std::string_view bytes) {
  // Most titles are plain ASCII, which needs neither decoding nor ICU: a filter over a large
  // collection folds every title at each key typed.
  if (isAscii(bytes)) {
    appendAsciiFolded(out, bytes);
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* const decompose = icu::Normalizer2::getNFKDInstance(status);
  // Folded first: a folding may itself give a combining mark ("İ" is "i" and a dot above).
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

std::string foldedText(std::string_view bytes) {
  std::string out;
  appendFolded(out, bytes);
  return out;
}
