// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The records the stress writers store: each one distinct, and telling by its own bytes which
// writer stored it and in which place of that writer's sequence.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "storage/record/selection.h"

namespace writer_records {

inline constexpr std::size_t kRecord = sizeof(Selection);

// Writer and index go into the length and the year; the texts vary in length so that a record
// spliced from two others cannot pass for a third.
inline Selection recordFor(std::int32_t writer, std::int32_t index) {
  std::string title = "writer " + std::to_string(writer) + " record " + std::to_string(index);
  std::string owner(static_cast<std::size_t>(index % 50), static_cast<char>('a' + writer % 26));
  Selection record;
  record.set(title.data(), owner.data(), Duration(writer, index % 60, index % 59), index);
  return record;
}

inline std::string bytesOf(const Selection& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

struct Origin {
  std::int32_t writer;
  std::int32_t index;
};

// Who stored these 108 bytes, or nothing when they are not exactly one writer's record.
inline std::optional<Origin> originOf(std::string_view bytes) {
  if (bytes.size() != kRecord) return std::nullopt;
  Selection record;
  std::memcpy(&record, bytes.data(), kRecord);
  const Origin origin{record.getLength().getHours(), record.getYear()};
  if (origin.writer < 0 || origin.index < 0) return std::nullopt;
  if (bytesOf(recordFor(origin.writer, origin.index)) != bytes) return std::nullopt;
  return origin;
}

}  // namespace writer_records
