// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/collection_query.h"

#include <algorithm>

#include "storage/record/selection.h"
#include "storage/rules/text_folding.h"

RecordMatcher::RecordMatcher(const CollectionQuery& query)
    : text_(foldedText(query.text)),
      owner_(foldedText(query.owner)),
      years_(query.years),
      lengths_(query.lengths) {}

bool RecordMatcher::ranges(const Selection& record) const {
  return years_.contains(record.getYear()) && lengths_.contains(secondsOf(record.getLength()));
}

bool RecordMatcher::matches(const Selection& record) const {
  if (!ranges(record)) return false;
  if (text_.empty() && owner_.empty()) return true;
  // The owner's key and the title's, one after the other with 0xFF between (which no key holds),
  // made in place and searched at once; the title's only when the owner's does not settle it.
  const std::string_view ownerText = record.ownerText(), titleText = record.titleText();
  char keys[2 * (Selection::kOwnerField + Selection::kTitleField) + 17];
  char* const ownerEnd = writeFolded(keys, ownerText);
  if (ownerEnd == nullptr) {
    const TextKey owner(ownerText);
    if (!keyHolds(owner.view(), owner_)) return false;
    return keyHolds(owner.view(), text_) || keyHolds(TextKey(titleText).view(), text_);
  }
  const std::string_view owner(keys, static_cast<std::size_t>(ownerEnd - keys));
  if (!keyHolds(owner, owner_)) return false;
  *ownerEnd = '\xFF';
  if (const char* const end = writeFolded(ownerEnd + 1, titleText)) {
    return keyHolds({keys, static_cast<std::size_t>(end - keys)}, text_);
  }
  return keyHolds(owner, text_) || keyHolds(TextKey(titleText).view(), text_);
}

bool RecordMatcher::matches(const Selection& record, std::string_view title,
                            std::string_view owner) const {
  return ranges(record) && keyHolds(owner, owner_) &&
         (keyHolds(owner, text_) || keyHolds(title, text_));
}

void RecordMatcher::findIn(std::span<const Selection> records, const CollectionKeys& keys,
                           std::vector<std::uint32_t>& out) const {
  const auto count = static_cast<std::uint32_t>(records.size());
  if (findsEverything()) {
    for (std::uint32_t i = 0; i < count; ++i) out.push_back(i);
    return;
  }
  if (owner_.empty() && !text_.empty()) {
    // The keys are searched as one block; the ranges are looked at only where the text is.
    const std::size_t from = out.size();
    keys.holding(text_, out);
    if (!years_.open() || !lengths_.open()) {
      const auto kept = std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                                       [&](std::uint32_t i) { return !ranges(records[i]); });
      out.erase(kept, out.end());
    }
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    if (matches(records[i], keys.title(i), keys.owner(i))) out.push_back(i);
  }
}
