// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/tellico_reader.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/sheets/collection_entries.h"
#include "cli/sheets/workbook_archive.h"

namespace {

// tellico.xml of a Tellico collection (.tc): a header, then each entry's title, year and running
// time in minutes, from the entry's own elements (not a date's year within it). Only a
// collection of videos (type 3) is one to import.
class TellicoEntries : public CollectionEntries {
 public:
  explicit TellicoEntries(const std::function<void(const SheetRow&)>& each)
      : CollectionEntries(each, 3) {}

  void start(std::string_view name, const char** attributes) override {
    ++depth_;
    if (name == "collection" && depth_ == 2) {
      openCollection(attributes, "3", {"Title", "Year", "Running Time"}, [](const char* type) {
        return "tellico.xml: a Tellico collection of " + kindOf(type) + ", not of videos (type 3)";
      });
    } else if (name == "entry" && depth_ == 3 && found_) {
      inEntry_ = true;
      ++entries_;
      texts_ = {"", "", ""};
    } else if (inEntry_ && depth_ == 4) {
      at_ = name == "title" ? 0 : name == "year" ? 1 : name == "running-time" ? 2 : 3;
    }
  }
  void end(std::string_view name) override {
    if (inEntry_ && depth_ == 3 && name == "entry") {
      inEntry_ = false;
      hand(entries_ + 1);
    }
    if (depth_ == 4) at_ = 3;
    --depth_;
  }

 private:
  static std::string kindOf(const char* type) {
    static const char* const kinds[] = {"",      "",       "books", "videos",     "music",
                                        "books", "comics", "wines", "coins",      "stamps",
                                        "cards", "games",  "files", "board games"};
    const int number = type != nullptr ? std::atoi(type) : 0;
    if (number >= 2 && number <= 13) return kinds[number];
    return "another kind";
  }
};

}  // namespace

void readTellicoCollection(const WorkbookArchive& archive,
                           const std::function<void(const SheetRow&)>& each,
                           const std::function<void(std::uint64_t)>& progress) {
  TellicoEntries entries(each);
  archive.parse(kTellicoMember, entries, progress);
  if (!entries.found()) archive.fail("tellico.xml: no collection in it");
}
