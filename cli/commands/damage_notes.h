// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// What the companion's readers say on standard error of a damaged collection (a damaged record,
// storage/rules/record_shape.h), while they do their job with every record as it can be read.
#pragma once

#include <cstdint>
#include <string>

class RecordReader;

// "video-records-cli repair FILE", FILE quoted for a shell where it needs it: the words that
// tell the user how to mend FILE.
std::string repairCommand(const std::string& file);

class DamageNotes {
 public:
  static constexpr std::uint64_t kMostNamed = 50;

  explicit DamageNotes(std::string file) : file_(std::move(file)) {}
  // Names each damaged record `records` delivers on standard error ("video-records-cli: FILE:
  // record 3: the title does not end inside its 40 bytes"), the first kMostNamed of them.
  void watch(RecordReader& records);
  // After the job: how many more there were, and what mends them. Nothing without damage.
  void finish() const;

 private:
  std::string file_;
  std::uint64_t damaged_ = 0;
};
