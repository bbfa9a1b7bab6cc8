// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// A length as one count of seconds, for finding, sorting and adding lengths up.
#pragma once

#include <cstdint>

#include "storage/record/duration.h"
#include "storage/rules/length_text.h"

// hours * 3600 + minutes * 60 + seconds, each part as it stands: a negative part counts as it is
// and none is clamped. Exact for any three 32-bit parts.
constexpr std::int64_t secondsOf(std::int32_t hours, std::int32_t minutes, std::int32_t seconds) {
  return std::int64_t{hours} * 3600 + std::int64_t{minutes} * 60 + seconds;
}

// The same of a stored length, or of one as written (before Duration's clamp).
inline std::int64_t secondsOf(const Duration& length) {
  return secondsOf(length.getHours(), length.getMinutes(), length.getSeconds());
}
constexpr std::int64_t secondsOf(const LengthParts& length) {
  return secondsOf(length.hours, length.minutes, length.seconds);
}
