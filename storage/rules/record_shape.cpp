// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/record_shape.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "storage/record/utf8_cut.h"
#include "storage/rules/utf8_text.h"

namespace {

std::string_view blockOf(const Selection& record, const FieldFacts& field) {
  return {reinterpret_cast<const char*>(&record) + field.at, field.width};
}

constexpr EntryField kTextFields[] = {EntryField::title, EntryField::owner};

char* blockAt(Selection& record, const FieldFacts& field) {
  return reinterpret_cast<char*>(&record) + field.at;
}

// Whether the text block of `field` at `block` ends in the zero bytes the format keeps there.
bool isWholeBlock(const char* block, const FieldFacts& field) {
  return allZero({block + field.mostBytes, field.width - field.mostBytes});
}

// Makes the damaged text block of `field` at `block` whole with the least change (repairRecord).
void mendBlock(char* block, const FieldFacts& field) {
  const void* zero = std::memchr(block, '\0', field.mostBytes);
  // The text runs into the bytes that become zero: cut it where no character is split.
  const std::size_t kept = zero ? field.mostBytes : utf8CutPoint(block, field.mostBytes);
  std::memset(block + kept, 0, field.width - kept);
}

// The words for a damaged block, or nothing for a whole one.
std::optional<std::string> blockDamage(std::string_view block, const FieldFacts& field) {
  const std::string_view end = block.substr(field.mostBytes);
  if (allZero(end)) return std::nullopt;
  const std::string what = std::string("the ") + field.name;
  const std::size_t zero = block.find('\0');
  if (zero == std::string_view::npos) {
    return what + " does not end inside its " + std::to_string(field.width) + " bytes";
  }
  if (zero > field.mostBytes) {
    return what + " is longer than " + std::to_string(field.mostBytes) + " bytes";
  }
  return what + " block does not end in its " + std::to_string(end.size()) + " zero bytes";
}

// A block as set() fills it: at most `most` bytes of text, then zeros.
bool isWrittenBlock(std::string_view block, std::size_t most) {
  const std::size_t zero = block.find('\0');
  return zero != std::string_view::npos && zero <= most && allZero(block.substr(zero));
}

// A text block of a record cut short after `block.size()` of its `width` bytes.
std::optional<std::string> tailBlockFault(std::string_view block, const FieldFacts& field) {
  const std::string what = std::string("the ") + field.name;
  const std::size_t end = std::min(block.find('\0'), block.size());
  const std::string_view text = block.substr(0, end);
  if (text.empty()) return what + " is empty";
  if (text.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos) {
    return what + " has lower-case letters";
  }
  const bool cutShort = end == block.size() && block.size() < field.width;
  if (!(cutShort ? isUtf8CutShort(text) : isUtf8(text))) return what + " is not UTF-8";
  if (text.size() > field.mostBytes) {
    return what + " is longer than " + std::to_string(field.mostBytes) + " bytes";
  }
  if (!allZero(block.substr(end))) return what + " block has bytes after the text's end";
  return std::nullopt;
}

std::optional<std::string> tailFieldsFault(std::string_view tail) {
  for (const EntryField text : kTextFields) {
    const FieldFacts& field = factsOf(text);
    if (tail.size() <= field.at) return std::nullopt;
    if (auto fault = tailBlockFault(tail.substr(field.at, field.width), field)) return fault;
  }
  // What Duration's constructor lets through; a part the tail holds only some bytes of says
  // nothing yet.
  for (const EntryField part : kLengthParts) {
    const FieldFacts& field = factsOf(part);
    if (tail.size() < field.at + field.width) break;
    std::int32_t value;
    std::memcpy(&value, tail.data() + field.at, sizeof value);
    if (value > field.most) {
      return std::string("the ") + field.name + " are above " + std::to_string(field.most);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> damageOf(const Selection& record, EntryField textField) {
  const FieldFacts& field = factsOf(textField);
  return blockDamage(blockOf(record, field), field);
}

std::vector<std::string> damageOf(const Selection& record) {
  std::vector<std::string> damage;
  for (const EntryField text : kTextFields) {
    if (auto words = damageOf(record, text)) damage.push_back(*words);
  }
  return damage;
}

bool isWrittenRecord(const Selection& record) {
  if (textOf(record, EntryField::title).empty() && textOf(record, EntryField::owner).empty()) {
    return false;
  }
  return std::all_of(std::begin(kTextFields), std::end(kTextFields), [&](EntryField text) {
    const FieldFacts& field = factsOf(text);
    return isWrittenBlock(blockOf(record, field), field.mostBytes);
  });
}

std::vector<RepairedField> repairRecord(Selection& record) {
  std::vector<RepairedField> repaired;
  for (const EntryField text : kTextFields) {
    const FieldFacts& field = factsOf(text);
    char* const block = blockAt(record, field);
    if (isWholeBlock(block, field)) continue;
    RepairedField change{text, std::string(textOf(record, text)), {}};
    mendBlock(block, field);
    change.after = std::string(textOf(record, text));
    repaired.push_back(std::move(change));
  }
  return repaired;
}

bool mendsToWrittenRecord(Selection record) {
  for (const EntryField text : kTextFields) {
    const FieldFacts& field = factsOf(text);
    char* const block = blockAt(record, field);
    if (!isWholeBlock(block, field)) mendBlock(block, field);
  }
  return isWrittenRecord(record);
}

bool holdsNoText(const Selection& record) {
  return allZero({reinterpret_cast<const char*>(&record), Selection::kLengthAt});
}

std::optional<std::string> tailFault(std::string_view tail) {
  if (allZero(tail)) return std::nullopt;
  // Zeros from within a text block to the tail's end may be that block's fill (an owner not yet
  // written, say); what comes before them must be ours. In the integers a zero byte is a value
  // like any other.
  const std::size_t written = tail.find_last_not_of('\0') + 1;
  auto fault = tailFieldsFault(tail);
  if (fault && written <= Selection::kLengthAt && !tailFieldsFault(tail.substr(0, written))) {
    fault.reset();
  }
  return fault;
}
