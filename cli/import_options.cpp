// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import_options.h"

#include "cli/ascii_case.h"

std::optional<char> delimiterNamed(std::string_view text) {
  if (sameIgnoringCase(text, "tab") || text == "\\t") return '\t';
  if (text.size() != 1) return std::nullopt;
  const auto byte = static_cast<unsigned char>(text[0]);
  if (byte == '"' || byte == '\r' || byte == '\n' || byte == 0 || byte > 0x7F) return std::nullopt;
  return text[0];
}
