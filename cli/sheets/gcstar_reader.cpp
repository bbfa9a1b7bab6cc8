// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/gcstar_reader.h"

#include <fstream>
#include <string_view>

#include "cli/sheets/collection_entries.h"
#include "cli/sheets/file_start.h"
#include "cli/terminal/cli_error.h"

namespace {

// A GCstar collection (.gcs): <collection type="GCfilms"> of <item>s, each field an attribute
// (GCstar 1.2 on) or an element of the item (before): a header, then each item's title, date
// and time (the length, "117 min").
class GcstarItems : public CollectionEntries {
 public:
  explicit GcstarItems(const std::function<void(const SheetRow&)>& each)
      : CollectionEntries(each, 2) {}

  // depth_ is raised before the tests, so the root is at 1, an item at 2 and an item's field
  // elements at 3; an element nested deeper is passed over.
  void start(std::string_view name, const char** attributes) override {
    ++depth_;
    if (name == "collection" && depth_ == 1) {
      openCollection(attributes, "GCfilms", {"Title", "Released", "Length"}, [](const char* type) {
        return std::string("a GCstar collection of ") + (type != nullptr ? type : "no type") +
               ", not of films (GCfilms)";
      });
    } else if (name == "item" && depth_ == 2 && found_) {
      inEntry_ = true;
      ++entries_;
      // Emptied for each item, or one without a date would take over the date of the item before.
      texts_ = {"", "", ""};
      for (std::size_t i = 0; i < 3; ++i) {
        if (const char* value = attribute(attributes, kFields[i])) texts_[i] = value;
      }
    } else if (inEntry_ && depth_ == 3) {
      // 3 stands for none of the fields, so that an element of another name selects no column.
      at_ = 3;
      for (std::size_t i = 0; i < 3; ++i) {
        if (name == kFields[i]) at_ = i;
      }
      // A field element replaces what an attribute of the same name gave.
      if (at_ < 3) texts_[at_].clear();
    }
  }
  void end(std::string_view name) override {
    if (inEntry_ && depth_ == 2 && name == "item") {
      inEntry_ = false;
      // Converted only here, when the time is complete whether it came as an attribute or as an
      // element.
      texts_[2] = minutesOf(texts_[2]);
      // The header is row 1, so the first item, with entries_ at 1, is handed on as 2.
      hand(entries_ + 1);
    }
    // depth_ still counts the element that is closing, as it is lowered last.
    if (depth_ == 3) at_ = 3;
    --depth_;
  }

 private:
  static constexpr const char* kFields[3] = {"title", "date", "time"};
  // GCstar's time as the length grammar takes it: "117 min" or "117" as 117 (minutes), "1h57"
  // or "1 h 57 min" as 1:57; any other text as it is, for the import to name.
  static std::string minutesOf(std::string_view text) {
    std::string digits[2];
    std::size_t part = 0;
    bool hours = false;
    std::size_t at = 0;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (c >= '0' && c <= '9') {
        digits[part] += c;
      } else if ((c == 'h' || c == 'H') && part == 0 && !digits[0].empty()) {
        hours = true;
        part = 1;
      } else if (c != ' ') {
        break;
      }
    }
    // "117 min" stops at the m with "min" left, which is a unit; "117 min approx" leaves more than
    // that and is returned whole.
    const std::string_view rest = text.substr(at);
    const bool unit = rest.empty() || rest == "min" || rest == "mn" || rest == "m" ||
                      rest == "min." || rest == "mins" || rest == "minutes";
    if (!unit || digits[0].empty()) return std::string(text);
    if (!hours) return digits[0];
    // Minutes always get two digits: "1h5" gives 1:05, and "2h" gives 2:00.
    return digits[0] + ":" + (digits[1].size() == 1 ? "0" : "") +
           (digits[1].empty() ? "00" : digits[1]);
  }
};

}  // namespace

bool isGcstarCollection(const std::string& name) {
  const std::optional<std::string> start = startOfRegularFile(name, 1024);
  if (!start) return false;
  const std::string_view head(*start);
  const std::size_t collection = head.find("<collection ");
  // Any type that begins with GC passes, so that a collection of other things is recognised here
  // and then refused with its type named.
  return head.starts_with("<?xml") && collection != std::string_view::npos &&
         head.find("type=\"GC", collection) != std::string_view::npos;
}

void readGcstarCollection(const std::string& name, const std::function<void(const SheetRow&)>& each,
                          const std::function<void(std::uint64_t)>& progress) {
  std::ifstream file(name, std::ios::binary);
  if (!file) throw CliError(name + ": cannot be opened");
  GcstarItems items(each);
  parseXml(
      name, "the collection",
      [&](char* buffer, std::size_t size) {
        file.read(buffer, static_cast<std::streamsize>(size));
        // The last read usually falls short and sets the fail bit, which is no error; gcount()
        // then gives what was left, and 0 after that.
        if (file.bad()) throw CliError(name + ": cannot be read");
        return static_cast<std::size_t>(file.gcount());
      },
      items, progress);
  if (!items.found()) throw CliError(name + ": no GCstar collection in it");
}
