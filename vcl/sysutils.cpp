// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "vcl/sysutils.h"

#include <cstdint>
#include <optional>

#include "storage/rules/entry_rules.h"
#include "storage/rules/integer_text.h"

AnsiString::AnsiString(const char* text) {
  // Assigning a null pointer to a std::string is undefined, hence the test; the copy ends at the
  // first zero byte.
  if (text != nullptr) bytes_ = text;
}

int StrToInt(const AnsiString& text) {
  const std::optional<std::int32_t> value = parseInt32(text.str());
  // This tests whether a value is present, not the value itself, so a parsed 0 is returned.
  if (!value) throw EConvertError(notAnIntegerMessage(text.str()));
  return *value;
}

AnsiString IntToStr(int value) {
  return AnsiString(std::to_string(value));
}
