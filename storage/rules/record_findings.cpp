// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

#include "storage/rules/record_findings.h"

#include <string_view>

#include "storage/record/selection.h"
#include "storage/rules/record_fields.h"
#include "storage/rules/record_shape.h"
#include "storage/rules/record_text.h"
#include "storage/rules/utf8_text.h"

namespace {

// Collects what is odd about a stored record, one sentence each, in a fixed order: title, owner,
// then length. checkText appends to the list that findingsOf returns. A damaged block is told in
// damageOf's words in place of the checks for an empty text and for stray bytes, while the
// lower-case and UTF-8 checks run either way, on the text up to its first zero byte.
void checkText(std::vector<std::string>& findings, const Selection& record, EntryField field) {
  const FieldFacts& facts = factsOf(field);
  const std::string_view bytes(reinterpret_cast<const char*>(&record) + facts.at, facts.width);
  const std::string prefix = std::string("the ") + facts.name;
  if (auto damage = damageOf(record, field)) {
    findings.push_back(*damage);
  } else {
    // An undamaged block ends in zero bytes, so `end` is a real position. An empty text with bytes
    // after it gives both findings.
    const std::size_t end = bytes.find('\0');
    if (end == 0) findings.push_back(prefix + " is empty");
    if (bytes.find_first_not_of('\0', end) != std::string_view::npos) {
      findings.push_back(prefix + " has bytes after its first zero byte");
    }
  }
  const std::string_view text = textOf(record, field);
  if (text.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos) {
    findings.push_back(prefix + " has lower-case letters");
  }
  if (!isUtf8(text)) findings.push_back(prefix + " is not UTF-8 (it is shown as Latin-1)");
}

}  // namespace

std::vector<std::string> findingsOf(const Selection& record) {
  std::vector<std::string> findings;
  for (const EntryField text : {EntryField::title, EntryField::owner}) {
    checkText(findings, record, text);
  }
  const Duration length = record.getLength();
  // What Duration's constructor keeps is what SUBMIT stores.
  const Duration entered(length.getHours(), length.getMinutes(), length.getSeconds());
  // A part that differs is one the constructor changed; however many differ, the length gives one
  // finding.
  if (entered.getHours() != length.getHours() || entered.getMinutes() != length.getMinutes() ||
      entered.getSeconds() != length.getSeconds()) {
    findings.push_back(
        "the length " + lengthText(length) + " has a part above " +
        lengthText(Duration(Duration::kHoursMax, Duration::kMinutesMax, Duration::kSecondsMax)));
  }
  return findings;
}
