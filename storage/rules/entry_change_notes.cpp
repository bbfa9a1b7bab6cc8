// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/entry_change_notes.h"

std::vector<std::string> entryChangeNotes(const EntryChanges& changes) {
  std::vector<std::string> notes;
  for (const EntryField field : kEntryFields) {
    if (!changes[field]) continue;
    const FieldFacts& facts = factsOf(field);
    if (isTextField(field)) {
      notes.push_back(std::string("the ") + facts.name + " " + cutRule(field));
    } else {
      notes.push_back(std::string(facts.name) + " above " + std::to_string(facts.most) +
                      " stored as " + std::to_string(changes.afterOf(field)));
    }
  }
  return notes;
}

std::string clampRule(EntryField part) {
  const FieldFacts& facts = factsOf(part);
  return std::string(facts.oneValue) + " above " + std::to_string(facts.most) + " becomes 0";
}

std::string lengthClampRules(const EntryChanges& changes) {
  std::string rules;
  for (const EntryField part : kLengthParts) {
    if (changes[part]) rules += (rules.empty() ? "" : ", ") + clampRule(part);
  }
  return rules;
}
