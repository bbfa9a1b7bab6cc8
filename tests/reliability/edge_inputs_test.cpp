// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Texts at the edges, through the calls the windows make: file names, titles and owners of 0 to
// 10,000 bytes holding any byte from 1 to 255. Nothing is written or read past a buffer (the
// sanitizer build checks every byte), and the cutting rules hold: a bound name keeps its first
// 80 bytes, a title 38 and an owner 49, and a cut never splits a UTF-8 character.
#include <dirent.h>

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/rules/display_text.h"
#include "storage/rules/record_text.h"
#include "tests/storage/record_files.h"

namespace {

using record_files::RecordFileTest;
using record_files::thrown;

constexpr std::size_t kLongest = 10'000;

// The length of the UTF-8 character at `at`, or 0 when none starts there (checked strictly:
// no overlong forms, no surrogates, nothing past U+10FFFF).
std::size_t characterAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length;
  unsigned minimum;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  unsigned code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// The character boundaries of `text`, or nothing when it is not UTF-8 throughout.
std::vector<std::size_t> boundaries(std::string_view text) {
  std::vector<std::size_t> at{0};
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = characterAt(text, i);
    if (length == 0) return {};
    i += length;
    at.push_back(i);
  }
  return at;
}

std::string upperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A heap copy with room for exactly the text and its zero, so that the sanitizer sees any byte
// touched past it.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

// Checks one stored text field against the text it was set from.
void expectCut(std::string_view field, std::string_view given, std::size_t limit) {
  const std::string_view kept = field.substr(0, std::min(field.find('\0'), field.size()));
  // Every byte after the text is zero, the field's last bytes included.
  EXPECT_EQ(field.find_first_not_of('\0', kept.size()), std::string_view::npos);
  ASSERT_LE(kept.size(), limit);
  ASSERT_EQ(kept, given.substr(0, kept.size()));
  if (given.size() <= limit) {
    EXPECT_EQ(kept.size(), given.size());
    return;
  }
  // Nothing is dropped but the bytes of one character cut by the limit (at most three).
  EXPECT_GE(kept.size(), limit - 3);
  const std::vector<std::size_t> at = boundaries(given);
  if (!at.empty()) {
    // UTF-8 text is cut at the last character boundary that fits.
    const auto last = std::upper_bound(at.begin(), at.end(), limit) - 1;
    EXPECT_EQ(kept.size(), *last) << "cut inside a character";
  }
}

// Sets a record from title and owner as the entry window does, and checks the record, what the
// caller's strings became, and what the browse window shows of it.
void expectSetAndShown(const std::string& title, const std::string& owner) {
  SCOPED_TRACE("title of " + std::to_string(title.size()) + " bytes, owner of " +
               std::to_string(owner.size()));
  auto titleCopy = exactCopy(title);
  auto ownerCopy = exactCopy(owner);
  Selection record;
  record.set(titleCopy.get(), ownerCopy.get(), Duration(23, 59, 59), INT32_MIN);
  EXPECT_EQ(std::string(titleCopy.get(), title.size() + 1), upperCased(title) + '\0');
  EXPECT_EQ(std::string(ownerCopy.get(), owner.size() + 1), upperCased(owner) + '\0');

  const auto* bytes = reinterpret_cast<const char*>(&record);
  const std::string_view titleField(bytes, Selection::kTitleField);
  const std::string_view ownerField(bytes + 40, Selection::kOwnerField);
  expectCut(titleField, upperCased(title), Selection::kTitleMax);
  expectCut(ownerField, upperCased(owner), Selection::kOwnerMax);

  const RecordTexts texts = TextsOf(record, INT32_MAX);
  EXPECT_EQ(texts.title, displayText(titleField.substr(0, titleField.find('\0'))));
  EXPECT_EQ(texts.owner, displayText(ownerField.substr(0, ownerField.find('\0'))));
  EXPECT_EQ(texts.count, "2147483647");
  EXPECT_EQ(texts.year, "-2147483648");
  EXPECT_EQ(texts.hours + ":" + texts.minutes + ":" + texts.seconds, "23:59:59");
}

// Bytes 1 to 255 over and over, starting at `first`.
std::string cyclingBytes(std::size_t length, unsigned first) {
  std::string text(length, '\0');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(1 + (first + i) % 255);
  return text;
}

TEST(EdgeInputTest, TitlesAndOwnersOfAnyLengthAreCutWithinTheirFields) {
  for (std::size_t length = 0; length <= kLongest; ++length) {
    expectSetAndShown(cyclingBytes(length, length), cyclingBytes(kLongest - length, length));
    if (HasFailure()) return;
  }
}

TEST(EdgeInputTest, EveryByteValueSurvivesTheCutAtEveryLengthAroundTheLimits) {
  std::vector<std::size_t> lengths{kLongest};
  for (std::size_t n = 0; n <= 56; ++n) lengths.push_back(n);
  for (int value = 1; value <= 255; ++value) {
    for (std::size_t length : lengths) {
      const std::string text(length, static_cast<char>(value));
      // One byte value alone, and the same byte after a run of letters that ends just short of
      // each limit, where a lead byte would start a character the field has no room for.
      expectSetAndShown(text, text);
      expectSetAndShown("a" + text, "b" + text);
      if (HasFailure()) return;
    }
  }
}

TEST(EdgeInputTest, AUtf8CharacterIsNeverSplitByTheCut) {
  // Characters of each width, starting at every offset around both limits.
  const std::string characters[] = {"e", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xAC"};
  for (const std::string& character : characters) {
    for (std::size_t before = 30; before <= 52; ++before) {
      std::string text(before, 'x');
      for (int i = 0; i < 4; ++i) text += character;
      expectSetAndShown(text, text);
    }
  }
  // Random text of mixed widths, some far longer than a field.
  std::mt19937 random(20030512);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const std::size_t length = round % 100 == 0 ? kLongest : random() % 120;
    while (text.size() < length) text += characters[random() % 4];
    expectSetAndShown(text, text);
    if (HasFailure()) return;
  }
}

using EdgeNameTest = RecordFileTest;

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

TEST_F(EdgeNameTest, ANameOfAnyLengthIsBoundAsItsFirstEightyBytes) {
  const std::string folder = dir_ + "/";
  ASSERT_LT(folder.size(), 70u) << "the scratch folder leaves no room for a name of its own";
  for (int value = 1; value <= 255; ++value) {
    if (value == '/') continue;  // a folder separator names a file elsewhere
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{2}, 79 - folder.size(),
                               80 - folder.size(), 81 - folder.size(), kLongest - folder.size()}) {
      const std::string name = folder + std::string(length, static_cast<char>(value));
      SCOPED_TRACE("byte " + std::to_string(value) + ", name of " + std::to_string(name.size()));
      const std::string bound = name.substr(0, FileMgr<Selection>::kNameMax);
      const std::string base = bound.substr(folder.size());
      auto given = exactCopy(name);
      FileMgr<Selection> files;
      files.setFileName(given.get());
      const std::string opened = thrown([&] { files.openWrite(); });
      files.closeWrite();
      if (base.empty() || base == "." || base == "..") {
        // The name is the folder itself, or the one above it.
        EXPECT_EQ(opened, "OpenWriteError");
        EXPECT_TRUE(entriesOf(dir_).empty());
        continue;
      }
      ASSERT_EQ(opened, "none");
      EXPECT_EQ(entriesOf(dir_), std::vector<std::string>{base});
      EXPECT_EQ(files.recordCount(), 0);
      std::filesystem::remove(bound);
      if (HasFailure()) return;
    }
  }
}

TEST_F(EdgeNameTest, AnyNameIsBoundOnceAndNeverReadPastItsEnd) {
  // Any byte from 1 to 255, '/' included, at every length: the name is bound unexamined, and
  // whatever it names the open either works or fails with its error type.
  for (std::size_t length = 0; length <= kLongest; ++length) {
    auto name = exactCopy(cyclingBytes(length, length));
    FileMgr<Selection> files;
    files.setFileName(name.get());
    EXPECT_EQ(thrown([&] { files.setFileName(name.get()); }), "FileNameSet");
  }
}

}  // namespace
