// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Reads a record file from its first record to its last whole one, through a buffer of fixed
// size. Only the records present when the file was opened are read; the bytes after the last
// whole record (a torn tail) are no record and are only counted. A file that is not a record
// file (storage/file/record_file_recognition.h) is refused; a damaged record
// (storage/rules/record_shape.h) is delivered as it is, and whoever asks is told of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "posix/file_descriptor.h"
#include "storage/file/file_failure.h"
#include "storage/record/selection.h"

class RecordReader {
 public:
  // Opens `name` read-only. Fails when it is missing, unreadable, or not a regular file (a
  // folder, a device, a pipe: none of them holds records), in the words of openErrorText; or
  // not a record file, in the words of recognise.
  static FileResult<RecordReader> open(const std::string& name);
  RecordReader(RecordReader&&) noexcept = default;
  RecordReader& operator=(RecordReader&&) = delete;

  std::uint64_t recordCount() const { return records_; }
  std::uint64_t tornTailBytes() const { return tail_; }

  // The next record, or nullptr after the last whole one; valid until the next call. Fails on a
  // read error, or when the file shrank under the reader.
  FileResult<const Selection*> next();
  // How many records next() has delivered.
  std::uint64_t delivered() const { return delivered_; }
  // Back to the first record, for a second pass.
  FileResult<void> rewind();
  // Calls `call` with each damaged record and its number (from 1) when next() first delivers
  // it; not again on a second pass.
  void onDamaged(std::function<void(std::uint64_t number, const Selection& record)> call) {
    onDamaged_ = std::move(call);
  }

 private:
  static constexpr std::size_t kBufferRecords = 8192;

  explicit RecordReader(const std::string& name);
  FileResult<void> fill();

  std::string name_;
  FileDescriptor fd_;
  std::uint64_t records_ = 0;
  std::uint64_t tail_ = 0;
  std::uint64_t delivered_ = 0;
  std::uint64_t looked_ = 0;  // the most records looked at for damage
  std::function<void(std::uint64_t, const Selection&)> onDamaged_;
  std::unique_ptr<Selection[]> buffer_;
  std::size_t inBuffer_ = 0;
  std::size_t at_ = 0;
};
