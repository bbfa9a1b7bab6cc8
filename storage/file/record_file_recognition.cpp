// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/record_file_recognition.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>

#include "posix/file_calls.h"
#include "storage/record/selection.h"
#include "storage/rules/count_text.h"
#include "storage/rules/record_shape.h"
#include "storage/rules/utf8_text.h"

namespace {

constexpr std::size_t kRecord = sizeof(Selection);

// The bytes looked at: the runs of records in the file's order, the tail after the last.
struct Sample {
  std::string bytes;  // every run's records, then the tail
  std::size_t records = 0;
  std::size_t tail = 0;
};

// Where run `run` of a file of `records` whole records (more than kLookedRecords) begins.
std::uint64_t runStart(std::uint64_t records, std::size_t run) {
  return (records - kRunRecords) * run / (kRuns - 1);
}

// Reads the sample of a file of `size` bytes through `read(buffer, count, offset)`, which is
// false on a failure.
bool takeSample(off_t size, Sample& sample,
                const std::function<bool(char*, std::size_t, off_t)>& read) {
  const auto records = static_cast<std::uint64_t>(size) / kRecord;
  sample.tail = static_cast<std::size_t>(static_cast<std::uint64_t>(size) % kRecord);
  if (records <= kLookedRecords) {
    sample.records = static_cast<std::size_t>(records);
    sample.bytes.resize(static_cast<std::size_t>(size));
    return read(sample.bytes.data(), sample.bytes.size(), 0);
  }
  sample.records = kLookedRecords;
  sample.bytes.resize(kLookedRecords * kRecord + sample.tail);
  for (std::size_t run = 0; run < kRuns; ++run) {
    const bool last = run + 1 == kRuns;
    if (!read(sample.bytes.data() + run * kRunRecords * kRecord,
              kRunRecords * kRecord + (last ? sample.tail : 0),
              static_cast<off_t>(runStart(records, run) * kRecord))) {
      return false;
    }
  }
  return true;
}

// Whether `bytes` read as text: a UTF-16 or UTF-32 one by its byte order mark or by its zero
// bytes, else no zero byte and next to no control character but line ends and tabs.
std::optional<std::string> textKind(std::string_view bytes) {
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts(std::string_view("\xFF\xFE\0\0", 4)) || starts(std::string_view("\0\0\xFE\xFF", 4))) {
    return "a text file in UTF-32";
  }
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) return "a text file in UTF-16";
  // In UTF-32 three bytes of four are zero, in UTF-16 one of two, in the same places throughout.
  for (const std::size_t unit : {std::size_t{4}, std::size_t{2}}) {
    const std::size_t units = bytes.size() / unit;
    if (units < 4) continue;
    for (std::size_t text = 0; text < unit; ++text) {
      bool fits = true;
      std::size_t letters = 0;
      for (std::size_t at = 0; at < units * unit && fits; ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (at % unit == text) {
          letters += byte != 0;
        } else if (unit == 4 || byte != 0) {
          fits = byte == 0;
        }
      }
      if (fits && letters * 10 >= units * 9) {
        return unit == 4 ? "a text file in UTF-32" : "a text file in UTF-16";
      }
    }
  }
  if (bytes.empty() || bytes.find('\0') != std::string_view::npos) return std::nullopt;
  const std::size_t controls =
      static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\n' && byte != '\r' && byte != '\t') || byte == 0x7F;
      }));
  if (controls * 50 > bytes.size()) return std::nullopt;
  // A CSV: its first two lines split into as many fields by one separator.
  const std::size_t firstEnd = bytes.find('\n');
  const std::size_t secondEnd =
      firstEnd == std::string_view::npos ? firstEnd : bytes.find('\n', firstEnd + 1);
  if (secondEnd != std::string_view::npos) {
    const std::string_view first = bytes.substr(0, firstEnd),
                           second = bytes.substr(firstEnd + 1, secondEnd - firstEnd - 1);
    for (const char separator : {',', ';', '\t'}) {
      const auto fields = [&](std::string_view line) {
        return std::count(line.begin(), line.end(), separator);
      };
      if (fields(first) > 0 && fields(first) == fields(second)) return "a CSV or another text file";
    }
  }
  return "a text file";
}

// What the sample shows the file to be, or nothing for a collection.
std::optional<std::string> verdictOf(const Sample& sample, bool sampled) {
  const std::string_view bytes(sample.bytes);
  const auto recordAt = [&](std::size_t i) {
    Selection record;
    std::memcpy(&record, bytes.data() + i * kRecord, kRecord);
    return record;
  };
  std::size_t written = 0, blank = 0;
  for (std::size_t i = 0; i < sample.records; ++i) {
    const Selection record = recordAt(i);
    if (holdsNoText(record)) {
      ++blank;
    } else {
      written += isWrittenRecord(record);
    }
  }
  const std::size_t telling = sample.records - blank;
  const std::string_view tail = bytes.substr(sample.records * kRecord);
  std::optional<std::string> tailWords;
  if (auto fault = tailFault(tail)) {
    tailWords = std::string(sample.records > 0 ? "its last " : "its ") +
                std::to_string(tail.size()) + " bytes cannot begin a video record (" + *fault + ")";
  }
  const bool records = sample.records == 0 || written * 2 > telling;
  if (records && !tailWords) return std::nullopt;
  if (allZero(bytes)) return "a file of nothing but zero bytes, which holds no video";
  if (auto text = textKind(bytes.substr(0, std::min<std::size_t>(bytes.size(), 4096)))) {
    return text;
  }
  if (records) return *tailWords;
  const std::string looked = sampled ? " of the " + recordsText(sample.records) + " looked at"
                                     : " of its " + recordsText(sample.records);
  // Damaged, and else as ours: what `repair` would mend.
  std::size_t mended = 0;
  for (std::size_t i = 0; i < sample.records; ++i) {
    const Selection record = recordAt(i);
    mended += isDamaged(record) && mendsToWrittenRecord(record);
  }
  if (mended * 2 > telling) {
    return "most of its records do not end in the zero bytes of a video record (" +
           std::to_string(mended) + looked + ")";
  }
  return "another program's file (" + std::to_string(written) + looked + " are video records)";
}

}  // namespace

std::optional<std::string> notRecordFileReason(std::string_view file) {
  if (file.empty()) return std::nullopt;
  Sample sample;
  takeSample(static_cast<off_t>(file.size()), sample,
             [&](char* buffer, std::size_t count, off_t offset) {
               std::memcpy(buffer, file.data() + offset, count);
               return true;
             });
  return verdictOf(sample, file.size() / kRecord > kLookedRecords);
}

RecordFileVerdict judgeRecordFile(int fd) {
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
    Sample sample;
    if (!takeSample(size, sample, [&](char* buffer, std::size_t count, off_t offset) {
          return posix_io::readAt(fd, buffer, count, offset);
        })) {
      error = errno;
      if (error == ENODATA) continue;
      break;
    }
    if (auto reason =
            verdictOf(sample, static_cast<std::uint64_t>(size) / kRecord > kLookedRecords)) {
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
  return "this is not a video collection: " + reason + "; nothing in it was changed";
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
