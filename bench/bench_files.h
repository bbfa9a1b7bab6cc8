// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The files of a benchmark: where it keeps them ($VR_BENCH_DIR, else a new folder under /var/tmp,
// a disk, not tmpfs, so that the syncs are real, removed again when it is done) and how it writes
// the record files it measures on.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "storage/record/selection.h"

namespace bench_files {

// The folder; exits 2 when none can be made.
inline std::string benchFolder(const char* name) {
  if (const char* chosen = std::getenv("VR_BENCH_DIR")) return chosen;
  std::string pattern = std::string("/var/tmp/") + name + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::exit(2);
  return pattern;
}

// Removes the folder unless it was chosen by $VR_BENCH_DIR.
inline void doneWithBenchFolder(const std::string& folder) {
  if (!std::getenv("VR_BENCH_DIR")) std::filesystem::remove_all(folder);
}

// A new record file of `count` records, the i-th being recordAt(i), asked for in order from the
// first; written a thousand records at a time, so that a large file needs little memory. Exits 2
// when the file cannot be written.
template <typename RecordAt>
void writeRecordFile(const std::string& path, long count, RecordAt recordAt) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool written = fd >= 0;
  std::vector<Selection> chunk;
  chunk.reserve(1000);
  for (long i = 0; written && i < count;) {
    chunk.clear();
    for (; i < count && chunk.size() < 1000; ++i) chunk.push_back(recordAt(i));
    const std::size_t bytes = chunk.size() * sizeof(Selection);
    written = ::write(fd, chunk.data(), bytes) == static_cast<ssize_t>(bytes);
  }
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

// Titles and owners as a collection's are: titles of 2 to 6 words, upper case as stored, some
// with letters beyond ASCII, some with quotes and commas, about one in seven longer than a
// record's 38 bytes (cut when it is stored); owners of one or two names.
class RealisticTexts {
 public:
  explicit RealisticTexts(unsigned seed) : random_(seed) {}

  std::string title() {
    static const char* const kWords[] = {
        "THE",      "OF",      "A",       "AND",        "NIGHT",   "AMéLIE",     "ALIEN",
        "BRAZIL",   "DUNE",    "FARGO",   "HEAT",       "JAWS",    "LéON",       "SOLARIS",
        "STALKER",  "VERTIGO", "ZOë",     "METROPOLIS", "PERSONA", "CASABLANCA", "\"BEST\"",
        "PART",     "II",      "RETURN",  "KING",       "SCHNEE",  "MäDCHEN",    "STRASSE",
        "CITY",     "LOST",    "HIGHWAY", "WINTER",     "SUMMER",  "ÇA",         "GARçON",
        "ΟΔΥΣΣΕΙΑ", "ЗЕРКАЛО", "AKIRA",   "HOLIDAY",    "DIARY,",  "ROAD"};
    constexpr std::size_t kCount = sizeof kWords / sizeof *kWords;
    std::string text;
    if (random_() % 7 == 0) {
      // Long: seven to nine words, well past the field.
      for (unsigned words = 7 + random_() % 3; words > 0; --words) {
        if (!text.empty()) text += ' ';
        text += kWords[random_() % kCount];
      }
      while (text.size() <= 38) text += " EDITION";
      return text;
    }
    for (unsigned words = 2 + random_() % 5; words > 0; --words) {
      const std::string word = kWords[random_() % kCount];
      if (text.size() + word.size() + 1 > 38) break;
      if (!text.empty()) text += ' ';
      text += word;
    }
    return text;
  }

  std::string owner() {
    static const char* const kNames[] = {"ANNA",  "BOB",   "CHLOé", "DMITRI", "éMILE",
                                         "FARAH", "GRETA", "HIRO",  "INèS",   "JOSé"};
    std::string text = kNames[random_() % 10];
    if (random_() % 3 == 0) text += std::string(" ") + kNames[random_() % 10];
    return text;
  }

  std::mt19937& random() { return random_; }

 private:
  std::mt19937 random_;
};

// A record file of `count` videos with RealisticTexts, the titles cut to their field as the
// entry window cuts them.
inline void writeRealisticFile(const std::string& path, long count, unsigned seed = 7) {
  RealisticTexts texts(seed);
  writeRecordFile(path, count, [&](long) {
    const std::string title = texts.title();
    const std::string owner = texts.owner();
    Selection record;
    const int minutes = 70 + static_cast<int>(texts.random()() % 130);
    record.set(title.data(), owner.data(), Duration(minutes / 60, minutes % 60, 0),
               1920 + static_cast<int>(texts.random()() % 105));
    return record;
  });
}

}  // namespace bench_files
