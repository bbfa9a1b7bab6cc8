// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// A video's running time as hours, minutes and seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Stored byte for byte inside a record (see selection.h), so it holds nothing but its three
// 32-bit fields.
class Duration {
 public:
  // The largest value of each component the constructor keeps; there is no lower bound.
  static constexpr std::int32_t kHoursMax = 23;
  static constexpr std::int32_t kMinutesMax = 59;
  static constexpr std::int32_t kSecondsMax = 59;

  Duration() = default;
  // A component above its range becomes 0; it is neither carried into the next unit nor cut to
  // the maximum. A negative component is kept.
  Duration(std::int32_t hours, std::int32_t minutes, std::int32_t seconds)
      : hours(hours <= kHoursMax ? hours : 0),
        minutes(minutes <= kMinutesMax ? minutes : 0),
        seconds(seconds <= kSecondsMax ? seconds : 0) {}

  std::int32_t getHours() const { return hours; }
  std::int32_t getMinutes() const { return minutes; }
  std::int32_t getSeconds() const { return seconds; }

 private:
  static constexpr void checkLayout();

  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
};

constexpr void Duration::checkLayout() {
  static_assert(offsetof(Duration, hours) == 0);
  static_assert(offsetof(Duration, minutes) == 4);
  static_assert(offsetof(Duration, seconds) == 8);
}

static_assert(sizeof(Duration) == 12);
static_assert(std::is_standard_layout_v<Duration>);
static_assert(std::is_trivially_copyable_v<Duration>);
