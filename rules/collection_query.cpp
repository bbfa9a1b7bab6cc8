// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "rules/collection_query.h"

#include "rules/text_folding.h"
#include "storage/selection.h"

// Folds the query once, then tests each record by its ranges first, its owner next and its title
// last, so that texts are folded only when needed. matches() writes to the scratch strings
// although const, so threads must not share a matcher.
RecordMatcher::RecordMatcher(const CollectionQuery& query)
    : text_(foldedText(query.text)),
      owner_(foldedText(query.owner)),
      years_(query.years),
      lengths_(query.lengths) {}

bool RecordMatcher::matches(const Selection& record) const {
  if (!years_.contains(record.getYear()) || !lengths_.contains(secondsOf(record.getLength()))) {
    return false;
  }
  if (text_.empty() && owner_.empty()) return true;
  storedOwner_.clear();
  appendFolded(storedOwner_, record.ownerText());
  // An empty owner_ is found at 0 and passes.
  if (storedOwner_.find(owner_) == std::string::npos) return false;
  if (text_.empty() || storedOwner_.find(text_) != std::string::npos) return true;
  title_.clear();
  appendFolded(title_, record.titleText());
  return title_.find(text_) != std::string::npos;
}
