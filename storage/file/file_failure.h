// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// How a failure of a record file's operation travels to the front end that asked for it: as a
// value, returned, never thrown. Each front end turns it into its own words in one place; the
// file manager into its exception for a failed write.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

// The step of the operation that failed.
enum class FileStep {
  open,         // opening the file (or its backup, or a file beside it)
  lock,         // taking the write lock
  recognition,  // the file is not a record file, or not the one the caller expected
  tornTail,     // cutting off a torn tail
  read,
  write,
  sync,
  replace,  // putting a new file, or the backup, in the file's place
  changed,  // a record the change touches is no longer as the caller saw it
  // the change would leave a file the recognition refuses (mostly damaged records), which no
  // reader could open again: refused, with nothing changed
  leavesNoCollection,
};

struct FileFailure {
  FileStep step = FileStep::open;
  int error = 0;       // errno as the failing call left it; 0 for a refusal with no call behind it
  std::string name;    // the file, as the caller named it
  std::string reason;  // why, in words that fit after "NAME: "
  // The change asked for is made all the same: only a step after it failed (the backup's name,
  // the folder's sync), which the reason says.
  bool changeMade = false;

  // "NAME: REASON": how every front end says it.
  std::string text() const { return name + ": " + reason; }
};

// DOING, then the system's words for `error`: "writing the new file: No space left on device".
FileFailure failedCall(const std::string& name, FileStep step, const std::string& doing, int error);

// A refusal, or a reason in words of its own.
FileFailure refusal(const std::string& name, FileStep step, const std::string& reason,
                    int error = 0);

// The value an operation gives, or why it failed; look before reading either.
template <typename T>
class [[nodiscard]] FileResult {
 public:
  FileResult(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  FileResult(FileFailure failure) : held_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Throws std::bad_variant_access on a failure: a caller that did not look first.
  T& value() { return std::get<0>(held_); }
  const T& value() const { return std::get<0>(held_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const FileFailure& failure() const { return std::get<1>(held_); }

 private:
  std::variant<T, FileFailure> held_;
};

// An operation that gives nothing but success or a failure.
template <>
class [[nodiscard]] FileResult<void> {
 public:
  FileResult() = default;
  FileResult(FileFailure failure) : failure_(std::move(failure)) {}

  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }

  const FileFailure& failure() const { return failure_.value(); }

 private:
  std::optional<FileFailure> failure_;
};

// The failure of opening `name` for writing with `error`: a refusal in openErrorText's words where
// openRegular found something other than a regular file (EINVAL; ENXIO, a FIFO with no reader),
// else "cannot open it for writing" and the system's words.
FileFailure openForWritingFailure(const char* name, int error);
