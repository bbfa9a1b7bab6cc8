// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// How the catalogue counts videos in its words: "1 video", "3 videos", by the one count phrase
// (storage/rules/count_text.h) that the companion's messages use.
#pragma once

#include <QString>
#include <cstdint>

#include "storage/rules/count_text.h"

inline QString videosText(std::uint64_t count) {
  return QString::fromStdString(countText(count, "video", "videos"));
}
