// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/json_rows.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "cli/sheets/csv_reader.h"
#include "cli/sheets/file_start.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/terminal_text.h"

namespace {

using Json = nlohmann::json;

// Turns a JSON array of flat objects into rows while it is parsed, holding one object at a time.
// The parser calls key(), which picks the column, then value(), which fills it; end_object() hands
// the row on. depth_ is 0 outside the array, 1 in it and 2 in an object, and decides what may come
// next. The first object's keys become the header and fix the columns: later objects may leave
// keys out or reorder them, but not add any. Errors leave as CliError, not as a false result.
class ObjectRows : public nlohmann::json_sax<Json> {
 public:
  ObjectRows(const std::string& name, const std::function<void(const SheetRow&)>& each,
             const std::function<void(std::uint64_t)>& progress)
      : name_(name), each_(each), progress_(progress) {}

  // Null gives an empty unquoted field, the same as a key left out.
  bool null() override { return value({}, false); }
  bool boolean(bool value) override { return this->value(value ? "TRUE" : "FALSE", false); }
  bool number_integer(number_integer_t value) override {
    return this->value(std::to_string(value), false);
  }
  bool number_unsigned(number_unsigned_t value) override {
    return this->value(std::to_string(value), false);
  }
  // The number's own text is kept, so 1.50 stays 1.50 and is not reformatted from a double.
  bool number_float(number_float_t, const string_t& text) override { return value(text, false); }
  bool string(string_t& text) override { return value(text, true); }
  bool binary(binary_t&) override { return fail("a binary value"); }

  bool start_object(std::size_t) override {
    if (depth_ != 1) return fail("a value that is an object");
    ++depth_;
    ++objects_;
    // Columns start empty, so a key that this object lacks cannot show the value of the one
    // before. In the first object there are none yet, and key() adds them.
    values_.assign(keys_.size(), {});
    given_.assign(keys_.size(), false);
    quoted_ = 0;
    return true;
  }
  bool key(string_t& key) override {
    if (objects_ == 1) {
      // quoted_ has one bit for each column, so a 65th would have none.
      if (keys_.size() == SheetRow::kFieldsKept) return fail("more than 64 keys");
      for (const std::string& known : keys_) {
        // The given_ test below would miss this repeat: the key would get a new column, not yet
        // marked as given.
        if (known == key) return fail("the key \"" + messageText(key) + "\" twice");
      }
      keys_.push_back(key);
      values_.emplace_back();
      given_.push_back(false);
    }
    at_ = keys_.size();
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == key) at_ = i;
    }
    if (at_ == keys_.size()) {
      return fail("the key \"" + messageText(key) + "\", which the first object has not");
    }
    if (given_[at_]) return fail("the key \"" + messageText(key) + "\" twice");
    given_[at_] = true;
    return true;
  }
  bool end_object() override {
    --depth_;
    if (objects_ == 1) hand(keys_, ~std::uint64_t{0});
    hand(values_, quoted_);
    // Progress is counted in objects here, not in bytes.
    if (objects_ % 4096 == 0) progress_(objects_);
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ != 0) return fail("a value that is a list");
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    std::string what = error.what();
    // Only the reason after the last ": " is kept, without the library's own prefix.
    if (const std::size_t colon = what.rfind(": "); colon != std::string::npos) {
      what = what.substr(colon + 2);
    }
    throw CliError(name_ + ": byte " + std::to_string(position) + ": not JSON (" + what + ")");
  }

  std::uint64_t objects() const { return objects_; }

 private:
  bool value(std::string_view text, bool quoted) {
    // At depth 2 a key has just set at_; a bare value such as the 1 in [1] has no column.
    if (depth_ != 2) return fail("a value outside an object");
    if (text.size() > CsvReader::kFieldMax) return fail("a text longer than 1048576 bytes");
    values_[at_].assign(text);
    if (quoted) quoted_ |= std::uint64_t{1} << at_;
    return true;
  }
  bool fail(const std::string& what) {
    // An error before the first object is reported as being at object 1.
    throw CliError(name_ + ": object " + std::to_string(objects_ == 0 ? 1 : objects_) + ": " +
                   what);
  }
  void hand(const std::vector<std::string>& texts, std::uint64_t quoted) {
    row_.line = objects_;
    row_.count = texts.size();
    row_.fields.assign(texts.begin(), texts.end());
    row_.quoted = quoted;
    each_(row_);
  }

  const std::string& name_;
  const std::function<void(const SheetRow&)>& each_;
  const std::function<void(std::uint64_t)>& progress_;
  std::vector<std::string> keys_, values_;
  std::vector<bool> given_;
  std::uint64_t quoted_ = 0, objects_ = 0;
  std::size_t depth_ = 0, at_ = 0;
  SheetRow row_;
};

}  // namespace

bool isJsonArray(const std::string& name) {
  const std::optional<std::string> start = startOfRegularFile(name, 256);
  if (!start) return false;
  std::string_view text(*start);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Takes the next character that is not blank; '\0' at the end matches none of the tests below.
  const auto next = [&] {
    const std::size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos) return '\0';
    const char c = text[at];
    text.remove_prefix(at + 1);
    return c;
  };
  if (next() != '[') return false;
  const char second = next();
  // "[{" and "[]" are taken, while "[1" is not, as rows come from objects only.
  return second == '{' || second == ']';
}

void JsonRows::read(const std::function<void(const SheetRow&)>& each,
                    const std::function<void(std::uint64_t)>& progress) {
  std::ifstream file(name_, std::ios::binary);
  if (!file) throw CliError(name_ + ": cannot be opened");
  if (file.peek() == '\xEF') file.ignore(3);
  ObjectRows rows(name_, each, progress);
  // The result can be ignored, since the callbacks either return true or throw.
  Json::sax_parse(file, &rows);
  // Gives the final count, which the steps of 4096 mostly miss; 0 for an empty array, which hands
  // on no header either.
  progress(rows.objects());
}
