// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Arbitrary bytes as a record file: every record is read through the file manager and turned into
// the texts the browse window shows, then one record is appended. Whatever the bytes, nothing is
// read past a field, the count and the pass agree with the file's size, and the append lands on a
// record boundary behind the untouched whole records, or, for bytes that are not a record file,
// is refused with every byte kept. A broken rule aborts, so that the fuzzer and the replay test
// both see it.
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>

#include "storage/file_mgr.h"
#include "storage/record/selection.h"
#include "storage/rules/display_text.h"
#include "storage/rules/record_text.h"
#include "storage/rules/utf8_text.h"

namespace {

void require(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "record file rule broken: %s\n", rule);
  std::abort();
}

// One file for the whole run, held in memory and gone with the process; the file manager reaches
// it by name through its descriptor.
const std::string& scratchFile() {
  static const std::string name = [] {
    const int fd = ::memfd_create("record-fuzz", MFD_CLOEXEC);
    require(fd >= 0, "a scratch file in memory can be made");
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return name;
}

std::int32_t intAt(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return static_cast<std::int32_t>(value);
}

// A text field as the format reads it: up to the first zero byte, never past the field.
std::string_view fieldText(std::string_view record, std::size_t at, std::size_t width) {
  const std::string_view field = record.substr(at, width);
  return field.substr(0, std::min(field.find('\0'), width));
}

// Each byte as the Latin-1 character of its value, in UTF-8.
std::string latin1(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | byte >> 6);
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

void checkShown(const RecordTexts& texts, std::string_view record, std::int32_t number) {
  require(texts.count == std::to_string(number), "the number shown is the record's place");
  for (const auto& [shown, at, width] :
       {std::tuple{&texts.title, 0, 40}, std::tuple{&texts.owner, 40, 52}}) {
    const std::string_view text = fieldText(record, at, width);
    require(*shown == (isUtf8(text) ? std::string(text) : latin1(text)),
            "a text is shown as its field's text, its bytes as Latin-1 when it is not UTF-8");
  }
  require(texts.hours == std::to_string(intAt(record, 92)), "hours shown as stored");
  require(texts.minutes == std::to_string(intAt(record, 96)), "minutes shown as stored");
  require(texts.seconds == std::to_string(intAt(record, 100)), "seconds shown as stored");
  require(texts.year == std::to_string(intAt(record, 104)), "the year shown as stored");
}

std::string contentOf(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string& name = scratchFile();
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(out.good(), "the input is written to the scratch file");
  }
  const std::size_t whole = size / sizeof(Selection);

  FileMgr<Selection> files;
  files.setFileName(name.c_str());
  const std::int32_t count = files.recordCount();
  require(count >= 0 && static_cast<std::size_t>(count) == whole, "the count is size / 108");

  files.openRead();
  std::int32_t number = 0;
  for (;;) {
    Selection record;
    std::int32_t at;
    try {
      at = files.readRecord(&record, sizeof record);
    } catch (const EndOfFile&) {
      break;
    }
    require(at == number * 108, "records are read in file order");
    require(std::memcmp(&record, bytes.data() + at, sizeof record) == 0, "read as stored");
    ++number;
    checkShown(TextsOf(record, number), bytes.substr(at, sizeof record), number);
  }
  require(number == count, "the pass reads every whole record and no tail");
  bool failedAfterEnd = false;
  try {
    Selection record;
    files.readRecord(&record, sizeof record);
  } catch (const FileNotOpened&) {
    failedAfterEnd = true;
  }
  require(failedAfterEnd, "a read after the end finds the stream failed");

  const Selection added;
  try {
    files.openWrite();
  } catch (const OpenWriteError&) {
    // Not taken for a record file: nothing of it may change.
    require(contentOf(name) == bytes, "a file refused for writing keeps every byte");
    return 0;
  }
  files.writeRecord(&added, sizeof added, -1);
  files.closeWrite();
  const std::string after = contentOf(name);
  require(after.size() == (whole + 1) * sizeof added, "the append lands on a record boundary");
  require(std::string_view(after).substr(0, whole * sizeof added) ==
              bytes.substr(0, whole * sizeof added),
          "the whole records stay as they were");
  require(std::memcmp(after.data() + whole * sizeof added, &added, sizeof added) == 0,
          "the appended record is stored whole");
  require(files.recordCount() == count + 1, "the count takes in the appended record");
  return 0;
}
