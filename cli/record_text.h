// The values of one record as text, shared by the table, the exports and the check.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "storage/duration.h"

inline void appendInt(std::string& out, std::int32_t value) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// h:mm:ss from the values as stored; out-of-range and negative parts are shown as they are.
std::string lengthText(const Duration& length);
std::string lengthText(std::int32_t hours, std::int32_t minutes, std::int32_t seconds);
