// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The records of another program's collection (Tellico, GCstar) as rows of three texts, a
// title, a year and a length: a header, then one row an entry, handed on after each piece of the
// XML, out of expat's callbacks, where a row may throw. A reader of one program's collection
// derives from it and says where an entry and its three texts are.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/sheets/csv_reader.h"
#include "cli/sheets/xml_reader.h"

class CollectionEntries : public XmlHandler {
 public:
  // Hands each row to `each`, which must outlive this.
  explicit CollectionEntries(const std::function<void(const SheetRow&)>& each) : each_(each) {
    row_.count = 3;
    row_.fields.resize(3);
  }
  // Text directly inside the element of the entry's text `at_`; a text past
  // CsvReader::kFieldMax notes the fault "entry N: a text longer than ... bytes".
  void text(std::string_view text) override {
    if (!inEntry_ || depth_ != entryDepth_ + 1 || at_ >= 3) return;
    if (texts_[at_].size() + text.size() > CsvReader::kFieldMax) {
      fault = "entry " + std::to_string(entries_) + ": a text longer than " +
              std::to_string(CsvReader::kFieldMax) + " bytes";
      return;
    }
    texts_[at_] += text;
  }
  // Hands on the rows complete so far; whatever `each` throws goes through.
  void afterPiece() override {
    for (const auto& [line, texts] : ready_) {
      row_.line = line;
      for (std::size_t i = 0; i < 3; ++i) row_.fields[i] = texts[i];
      each_(row_);
    }
    ready_.clear();
  }
  // The collection was one of the kind to import.
  bool found() const { return found_; }

 protected:
  // An entry is an element at `entryDepth` (the document's root at 1), its texts its children.
  explicit CollectionEntries(const std::function<void(const SheetRow&)>& each, int entryDepth)
      : CollectionEntries(each) {
    entryDepth_ = entryDepth;
  }
  // Keeps the texts of the entry as the row numbered `line`, to hand on after the piece.
  void hand(std::size_t line) { ready_.emplace_back(line, texts_); }
  // At the collection's element: takes it, handing on `header`, when its type is `wanted`; else
  // notes the fault `refusal` words for the type it has.
  void openCollection(const char** attributes, std::string_view wanted,
                      std::array<std::string, 3> header,
                      const std::function<std::string(const char*)>& refusal) {
    const char* type = attribute(attributes, "type");
    if (type == nullptr || std::string_view(type) != wanted) {
      fault = refusal(type);
      return;
    }
    found_ = true;
    texts_ = std::move(header);
    hand(1);
  }

  // What a reader keeps up to date as it parses: the entry's title, year and length; the depth
  // of the element it is in; which text the element is (3 for none); the entries so far.
  std::array<std::string, 3> texts_;
  int depth_ = 0, entryDepth_ = 0;
  std::size_t at_ = 3, entries_ = 0;
  bool found_ = false, inEntry_ = false;

 private:
  const std::function<void(const SheetRow&)>& each_;
  std::vector<std::pair<std::size_t, std::array<std::string, 3>>> ready_;
  SheetRow row_;
};
