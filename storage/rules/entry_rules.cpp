// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

#include "storage/rules/entry_rules.h"

#include <algorithm>
#include <cstring>

#include "storage/rules/display_text.h"
#include "storage/rules/integer_text.h"

namespace {

constexpr std::size_t indexOf(EntryField field) {
  return static_cast<std::size_t>(field);
}

EntryError failure(EntryField field, EntryFault fault, std::string_view text) {
  if (fault == EntryFault::missing) return {field, fault, "empty (every field must be filled in)"};
  return {field, fault, notAnIntegerMessage(text)};
}

// A text's bytes before and after Selection::set stored it in `record`: the bytes it reads, up
// to a zero byte should one come first, and the bytes it kept. The stored field is looked at only
// when the text was too long for it.
void noteText(EntryChanges& changes, EntryField field, std::string_view text,
              const Selection& record) {
  const std::size_t typed = Selection::fieldText(text.data(), text.size()).size();
  const std::size_t kept = typed > factsOf(field).mostBytes ? textOf(record, field).size() : typed;
  changes.note(field, static_cast<std::int64_t>(typed), static_cast<std::int64_t>(kept));
}

// One component of a length by Duration's own rule.
std::int32_t clamped(EntryField field, std::int32_t value) {
  switch (field) {
    case EntryField::hours:
      return Duration(value, 0, 0).getHours();
    case EntryField::minutes:
      return Duration(0, value, 0).getMinutes();
    default:
      return Duration(0, 0, value).getSeconds();
  }
}

void storeBytes(Selection& record, std::size_t at, const void* bytes, std::size_t size) {
  std::memcpy(reinterpret_cast<char*>(&record) + at, bytes, size);
}

}  // namespace

std::string_view EntryTexts::operator[](EntryField field) const {
  const std::string_view* const all[kEntryFieldCount] = {&title, &owner,   &year,
                                                         &hours, &minutes, &seconds};
  return *all[indexOf(field)];
}

bool EntryChanges::any() const {
  return std::find(changed.begin(), changed.end(), true) != changed.end();
}

void EntryChanges::note(EntryField field, std::int64_t was, std::int64_t is) {
  const std::size_t i = indexOf(field);
  changed[i] = was != is;
  before[i] = was;
  after[i] = is;
}

void EntryChanges::merge(const EntryChanges& later) {
  for (std::size_t i = 0; i < kEntryFieldCount; ++i) {
    if (!later.changed[i]) continue;
    changed[i] = true;
    before[i] = later.before[i];
    after[i] = later.after[i];
  }
}

std::string notAnIntegerMessage(std::string_view text) {
  return "'" + quotedText(text) + "' is not a valid integer value";
}

EntryResult applyEntryRules(const EntryTexts& texts) {
  EntryResult result;
  applyEntryRules(texts, nullptr, result);
  return result;
}

void applyEntryRules(const EntryTexts& texts, const LengthParts* length, EntryResult& result) {
  // A new record's bytes, copied over the result's record: cheaper than making one anew per row.
  static const Selection kNew;
  // The fields are numbered in the order the rules test them, the four numbers last.
  static_assert(indexOf(EntryField::year) == 2 && indexOf(EntryField::seconds) == 5);
  const std::string_view all[kEntryFieldCount] = {texts.title, texts.owner,   texts.year,
                                                  texts.hours, texts.minutes, texts.seconds};
  const std::size_t read = length ? indexOf(EntryField::year) + 1 : kEntryFieldCount;
  const auto refuse = [&](std::size_t field, EntryFault fault) {
    result.error = failure(kEntryFields[field], fault, all[field]);
    result.record = kNew;
    result.changes = EntryChanges();
  };
  result.error.reset();
  for (std::size_t i = 0; i < read; ++i) {
    if (all[i].empty()) return refuse(i, EntryFault::missing);
  }
  std::int32_t numbers[kEntryFieldCount] = {};
  for (std::size_t i = indexOf(EntryField::year); i < read; ++i) {
    // Most numbers of a record are a few digits alone: a year, the parts of a length.
    if (all[i].size() <= 4 && isShortDigits(all[i])) {
      numbers[i] = fewDigitsValue(all[i]);
      continue;
    }
    const std::optional<std::int32_t> value = parseInt32(all[i]);
    if (!value) return refuse(i, EntryFault::notAnInteger);
    numbers[i] = *value;
  }
  const std::int32_t hours = length ? length->hours : numbers[indexOf(EntryField::hours)];
  const std::int32_t minutes = length ? length->minutes : numbers[indexOf(EntryField::minutes)];
  const std::int32_t seconds = length ? length->seconds : numbers[indexOf(EntryField::seconds)];
  const Duration stored(hours, minutes, seconds);

  result.record = kNew;
  result.record.set(texts.title, texts.owner, stored, numbers[indexOf(EntryField::year)]);

  // Every field but the year, which is never changed, is marked anew.
  EntryChanges& changes = result.changes;
  noteText(changes, EntryField::title, texts.title, result.record);
  noteText(changes, EntryField::owner, texts.owner, result.record);
  changes.note(EntryField::hours, hours, stored.getHours());
  changes.note(EntryField::minutes, minutes, stored.getMinutes());
  changes.note(EntryField::seconds, seconds, stored.getSeconds());
}

FieldResult applyFieldRule(Selection& record, EntryField field, std::string_view text) {
  FieldResult result;
  if (text.empty()) {
    result.error = failure(field, EntryFault::missing, {});
    return result;
  }
  const FieldFacts& facts = factsOf(field);
  if (isTextField(field)) {
    // Through set() itself, on a record of its own, so that the text is stored by the very rule
    // applyEntryRules (SUBMIT) stores it by; its whole field is then copied over.
    const bool title = field == EntryField::title;
    Selection made;
    made.set(title ? text : std::string_view(), title ? std::string_view() : text, Duration(), 0);
    storeBytes(record, facts.at, reinterpret_cast<const char*>(&made) + facts.at, facts.width);
    noteText(result.changes, field, text, made);
    return result;
  }
  const std::optional<std::int32_t> value = parseInt32(text);
  if (!value) {
    result.error = failure(field, EntryFault::notAnInteger, text);
    return result;
  }
  if (field == EntryField::year) {
    storeBytes(record, facts.at, &*value, facts.width);
    return result;
  }
  // The component alone, by Duration's rule, beside the other two as they are stored.
  const std::int32_t stored = clamped(field, *value);
  storeBytes(record, facts.at, &stored, facts.width);
  result.changes.note(field, *value, stored);
  return result;
}
