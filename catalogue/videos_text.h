// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// How the catalogue counts videos in its words: "1 video", "3 videos".
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

inline QString videosText(std::uint64_t count) {
  return count == 1 ? QObject::tr("1 video") : QObject::tr("%1 videos").arg(count);
}
