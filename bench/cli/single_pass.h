// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The least an import can cost, for the companion's benchmarks to measure it against: a reader
// written here that takes a CSV of the export's six columns in one pass, with nothing else.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "storage/record/duration.h"
#include "storage/record/selection.h"

namespace bench_records {

// One pass over the CSV: each byte looked at once, fields split at commas and line ends with
// RFC 4180 quotes, the six columns in the export's order.
class SinglePass {
 public:
  explicit SinglePass(const std::string& out)
      : fd_(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {}
  ~SinglePass() { ::close(fd_); }

  void run(const std::string& csv) {
    const int in = ::open(csv.c_str(), O_RDONLY);
    std::unique_ptr<char[]> chunk(new char[1 << 16]);
    bool header = true;
    ssize_t got;
    while ((got = ::read(in, chunk.get(), 1 << 16)) > 0) {
      for (ssize_t i = 0; i < got; ++i) {
        const char c = chunk[i];
        if (quoted_) {
          if (c == '"') {
            quoted_ = false;
            afterQuote_ = true;
          } else {
            field_[used_++ & 255] = c;
          }
          continue;
        }
        if (c == '"') {
          if (afterQuote_) field_[used_++ & 255] = '"';
          quoted_ = true;
          afterQuote_ = false;
          continue;
        }
        afterQuote_ = false;
        if (c == ',' || c == '\n') {
          endField(header);
          if (c == '\n') {
            if (!header) endRow();
            header = false;
            column_ = 0;
          }
        } else if (c != '\r') {
          field_[used_++ & 255] = c;
        }
      }
    }
    ::close(in);
    flush();
    ::fsync(fd_);
  }

 private:
  void endField(bool header) {
    if (!header) {
      if (column_ < 2) {
        char* text = column_ == 0 ? title_ : owner_;
        const std::size_t most = column_ == 0 ? Selection::kTitleMax : Selection::kOwnerMax;
        // Cut as the entry rules cut: at a character's start.
        std::size_t kept = std::min(used_, most);
        while (kept > 0 && kept < used_ &&
               (static_cast<unsigned char>(field_[kept]) & 0xC0) == 0x80)
          --kept;
        for (std::size_t i = 0; i < kept; ++i) {
          const char c = field_[i];
          text[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        text[kept] = '\0';
      } else {
        std::int32_t value = 0;
        bool negative = false;
        for (std::size_t i = 0; i < used_; ++i) {
          if (field_[i] == '-') {
            negative = true;
          } else {
            value = value * 10 + (field_[i] - '0');
          }
        }
        numbers_[column_ - 2] = negative ? -value : value;
      }
    }
    used_ = 0;
    ++column_;
  }

  void endRow() {
    Selection record;
    record.set(title_, owner_, Duration(numbers_[0], numbers_[1], numbers_[2]), numbers_[3]);
    std::memcpy(buffer_ + inBuffer_, &record, sizeof record);
    inBuffer_ += sizeof record;
    if (inBuffer_ + sizeof record > sizeof buffer_) flush();
  }

  void flush() {
    if (::write(fd_, buffer_, inBuffer_) != static_cast<ssize_t>(inBuffer_)) std::exit(2);
    inBuffer_ = 0;
  }

  int fd_;
  char field_[256];  // a field's bytes; a longer one (none in these CSVs) would wrap round
  std::size_t used_ = 0, column_ = 0;
  bool quoted_ = false, afterQuote_ = false;
  char title_[Selection::kTitleMax + 1] = {}, owner_[Selection::kOwnerMax + 1] = {};
  std::int32_t numbers_[4] = {};
  char buffer_[8192 * sizeof(Selection)];
  std::size_t inBuffer_ = 0;
};

inline double singlePass(const std::string& csv, const std::string& out) {
  const auto start = std::chrono::steady_clock::now();
  {
    auto reader = std::make_unique<SinglePass>(out);
    reader->run(csv);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench_records
