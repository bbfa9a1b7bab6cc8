// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/count_text.h"

std::string countText(std::uint64_t count, std::string_view one, std::string_view more) {
  std::string text = std::to_string(count);
  text += ' ';
  text += count == 1 ? one : more;
  return text;
}

std::string recordsText(std::uint64_t count) {
  return countText(count, "record", "records");
}
