// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/record_file_recognition.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "rules/record_fields.h"
#include "rules/utf8_text.h"
#include "storage/duration.h"
#include "storage/record_file_io.h"
#include "storage/selection.h"

namespace {

constexpr std::size_t kRecord = sizeof(Selection);

bool allZero(std::string_view bytes) {
  return bytes.find_first_not_of('\0') == std::string_view::npos;
}

std::optional<std::string> judgeWholeRecord(std::string_view record, std::uint64_t number) {
  const std::string which = "record " + std::to_string(number);
  if (!allZero(record.substr(Selection::kTitleAt + Selection::kTitleMax,
                             Selection::kTitleField - Selection::kTitleMax))) {
    return which + " has no zero bytes at the end of its title block";
  }
  if (!allZero(record.substr(Selection::kOwnerAt + Selection::kOwnerMax,
                             Selection::kOwnerField - Selection::kOwnerMax))) {
    return which + " has no zero bytes at the end of its owner block";
  }
  return std::nullopt;
}

// A text block of a record cut short after `block.size()` of its `width` bytes, as set() fills
// it: 1 to `most` bytes of text, then zeros.
std::optional<std::string> judgeTextBlock(std::string_view block, std::size_t width,
                                          std::size_t most, const char* what) {
  const std::string field = std::string("the ") + what;
  const std::size_t end = std::min(block.find('\0'), block.size());
  const std::string_view text = block.substr(0, end);
  if (text.empty()) return field + " is empty";
  if (text.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos) {
    return field + " has lower-case letters";
  }
  if (std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
      })) {
    return field + " has control characters";
  }
  const bool cutShort = end == block.size() && block.size() < width;
  if (!(cutShort ? isUtf8CutShort(text) : isUtf8(text))) return field + " is not UTF-8";
  if (text.size() > most) return field + " is longer than " + std::to_string(most) + " bytes";
  if (!allZero(block.substr(end))) return field + " block has bytes after the text's end";
  return std::nullopt;
}

std::int32_t intAt(std::string_view bytes, std::size_t at) {
  std::int32_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

std::optional<std::string> judgeTailFields(std::string_view tail) {
  for (const EntryField text : {EntryField::title, EntryField::owner}) {
    const FieldFacts& field = factsOf(text);
    if (tail.size() <= field.at) return std::nullopt;
    if (auto fault = judgeTextBlock(tail.substr(field.at, field.width), field.width,
                                    field.mostBytes, field.name)) {
      return fault;
    }
  }
  // What Duration's constructor lets through; a component the tail holds only part of says
  // nothing yet.
  for (const EntryField part : kLengthParts) {
    const FieldFacts& field = factsOf(part);
    if (tail.size() >= field.at + field.width && intAt(tail, field.at) > field.most) {
      return std::string("the ") + field.name + " are above " + std::to_string(field.most);
    }
  }
  return std::nullopt;
}

// The bytes after the last whole record: a record of ours cut short, or the zeros a crash leaves
// where the size reached the disk before the data did.
std::optional<std::string> judgeTail(std::string_view tail, bool afterRecords) {
  if (allZero(tail)) return std::nullopt;
  // Zeros from within a text block to the tail's end may be that fill (an empty owner, say);
  // what comes before them must be ours. In the integers a zero byte is a value like any other.
  const std::size_t written = tail.find_last_not_of('\0') + 1;
  auto fault = judgeTailFields(tail);
  if (fault && written <= Selection::kLengthAt && !judgeTailFields(tail.substr(0, written))) {
    fault.reset();
  }
  if (!fault) return std::nullopt;
  return std::string(afterRecords ? "its last " : "its ") + std::to_string(tail.size()) +
         " bytes cannot begin a record: " + *fault;
}

// Where the bytes judged at the file's end begin: its last kJudgedRecords whole records.
off_t endStart(off_t size) {
  const auto records = static_cast<std::uint64_t>(size) / kRecord;
  return static_cast<off_t>((records - std::min<std::uint64_t>(records, kJudgedRecords)) * kRecord);
}

}  // namespace

std::optional<std::string> notRecordFileReason(std::string_view head, std::string_view end,
                                               off_t size) {
  if (size <= 0) return std::nullopt;
  const std::uint64_t records = static_cast<std::uint64_t>(size) / kRecord;
  const std::uint64_t judged = std::min<std::uint64_t>(records, kJudgedRecords);
  for (std::uint64_t i = 0; i < judged && (i + 1) * kRecord <= head.size(); ++i) {
    if (auto fault = judgeWholeRecord(head.substr(i * kRecord, kRecord), i + 1)) return fault;
  }
  for (std::uint64_t i = 0; i < judged && (i + 1) * kRecord <= end.size(); ++i) {
    const std::uint64_t number = records - judged + i + 1;
    if (auto fault = judgeWholeRecord(end.substr(i * kRecord, kRecord), number)) return fault;
  }
  const std::size_t tail = static_cast<std::size_t>(size) % kRecord;
  if (tail == 0) return std::nullopt;
  return judgeTail(end.substr(end.size() - std::min(end.size(), tail)), records > 0);
}

RecordFileVerdict judgeRecordFile(int fd) {
  constexpr std::size_t kMost = kJudgedRecords * kRecord + kRecord - 1;
  char head[kMost], end[kMost];
  RecordFileVerdict verdict;
  int error = ENODATA;  // the file kept shrinking under the reads
  // A writer may cut a torn tail while this looks: measured again, the file is judged as it is.
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct stat status;
    if (::fstat(fd, &status) != 0) {
      error = errno;
      break;
    }
    const off_t size = status.st_size;
    if (size == 0) return verdict;
    const std::size_t headSize = static_cast<std::size_t>(
        std::min<off_t>(size, static_cast<off_t>(kJudgedRecords * kRecord)));
    const off_t from = endStart(size);
    const auto endSize = static_cast<std::size_t>(size - from);
    if (!record_file_io::readAt(fd, head, headSize, 0) ||
        !record_file_io::readAt(fd, end, endSize, from)) {
      error = errno;
      if (error == ENODATA) continue;
      break;
    }
    if (auto reason = notRecordFileReason({head, headSize}, {end, endSize}, size)) {
      verdict.kind = RecordFileVerdict::Kind::notRecordFile;
      verdict.reason = std::move(*reason);
    }
    return verdict;
  }
  verdict.kind = RecordFileVerdict::Kind::unreadable;
  verdict.error = error;
  return verdict;
}

std::optional<std::string> notRecordFileReason(int fd) {
  const RecordFileVerdict verdict = judgeRecordFile(fd);
  if (verdict.kind == RecordFileVerdict::Kind::recordFile) return std::nullopt;
  if (verdict.kind == RecordFileVerdict::Kind::notRecordFile) return verdict.reason;
  return std::string("it cannot be read to tell: ") + std::strerror(verdict.error);
}

std::string notRecordFileText(const std::string& reason) {
  return "not a video records file (" + reason + ")";
}

FileResult<void> recognise(int fd, const std::string& name) {
  const RecordFileVerdict verdict = judgeRecordFile(fd);
  if (verdict.kind == RecordFileVerdict::Kind::recordFile) return {};
  if (verdict.kind == RecordFileVerdict::Kind::notRecordFile) {
    return refusal(name, FileStep::recognition, notRecordFileText(verdict.reason));
  }
  return failedCall(name, FileStep::recognition,
                    "cannot read it to tell whether it is a record file", verdict.error);
}
