// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/collection_order.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "storage/record/selection.h"
#include "storage/rules/collection_query.h"
#include "storage/rules/text_folding.h"

namespace {

// The first 8 bytes of a key, as a number that compares as they do (zeros after a shorter one,
// which no key holds): most keys differ there, and compare without a look at their bytes.
std::uint64_t keyPrefix(std::string_view key) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, key.data(), std::min<std::size_t>(8, key.size()));
  std::uint64_t value = 0;
  for (const unsigned char byte : bytes) value = value << 8 | byte;
  return value;
}

}  // namespace

void sortRows(std::vector<std::uint32_t>& rows, std::span<const Selection> records,
              SortColumn column, bool descending) {
  CollectionKeys keys;
  if (column == SortColumn::title || column == SortColumn::owner) {
    keys.reserve(records.size(), records.size() * 32);
    for (const Selection& record : records) keys.add(record.titleText(), record.ownerText());
  }
  CollectionOrder order;
  order.reset(records, keys);
  order.sort(rows, column, descending);
}

void CollectionOrder::reset(std::span<const Selection> records, const CollectionKeys& keys) {
  records_ = records;
  keys_ = &keys;
  for (Column& column : columns_) column = {};
}

CollectionOrder::Column& CollectionOrder::made(SortColumn which) {
  Column& column = columns_[static_cast<std::size_t>(which) - 1];
  if (column.made) return column;
  const auto count = static_cast<std::uint32_t>(records_.size());
  std::vector<std::uint32_t>& order = column.order;
  std::vector<std::uint32_t>& rank = column.rank;
  order.resize(count);
  rank.assign(count, 0);
  column.firsts.assign((std::size_t{count} + 63) / 64, 0);
  const auto begins = [&](std::uint32_t at) {
    column.firsts[at / 64] |= std::uint64_t{1} << (at % 64);
  };
  // Numbers: a stable sort of the places by the key; ranks where the key changes.
  const auto byNumber = [&](auto keyOf) {
    std::vector<std::pair<std::int64_t, std::uint32_t>> keyed(count);
    for (std::uint32_t i = 0; i < count; ++i) keyed[i] = {keyOf(records_[i]), i};
    std::sort(keyed.begin(), keyed.end());
    std::uint32_t distinct = 0;
    for (std::uint32_t at = 0; at < count; ++at) {
      if (at == 0 || keyed[at].first != keyed[at - 1].first) {
        if (at > 0) ++distinct;
        begins(at);
      }
      order[at] = keyed[at].second;
      rank[keyed[at].second] = distinct;
    }
  };
  // Texts: by their keys' first 16 bytes, and only where those are alike by the whole keys.
  const auto byText = [&](auto keyOf) {
    struct Keyed {
      std::uint64_t first, second;  // keyPrefix of the key and of the key past its first 8 bytes
      std::uint32_t place;
    };
    std::vector<Keyed> keyed(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string_view key = keyOf(i);
      keyed[i] = {keyPrefix(key), keyPrefix(key.substr(std::min<std::size_t>(8, key.size()))), i};
    }
    // By the first 16 bytes and the place, without a look at the keys; then each run alike in
    // those (often the same title) by the rest of its keys, kept in place order where they tie.
    // std::string_view compares its bytes as unsigned, as std::string does.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
      if (a.first != b.first) return a.first < b.first;
      if (a.second != b.second) return a.second < b.second;
      return a.place < b.place;
    });
    const auto rest = [&](const Keyed& k) {
      const std::string_view key = keyOf(k.place);
      return key.substr(std::min<std::size_t>(16, key.size()));
    };
    for (std::uint32_t begin = 0; begin < count;) {
      std::uint32_t end = begin + 1;
      while (end < count && keyed[end].first == keyed[begin].first &&
             keyed[end].second == keyed[begin].second) {
        ++end;
      }
      if (end - begin > 1) {
        std::stable_sort(keyed.begin() + begin, keyed.begin() + end,
                         [&](const Keyed& a, const Keyed& b) { return rest(a) < rest(b); });
      }
      begin = end;
    }
    const auto compare = [&](const Keyed& a, const Keyed& b) {
      if (a.first != b.first) return a.first < b.first ? -1 : 1;
      if (a.second != b.second) return a.second < b.second ? -1 : 1;
      return rest(a).compare(rest(b));
    };
    std::uint32_t distinct = 0;
    for (std::uint32_t at = 0; at < count; ++at) {
      if (at == 0 || compare(keyed[at], keyed[at - 1]) != 0) {
        if (at > 0) ++distinct;
        begins(at);
      }
      order[at] = keyed[at].place;
      rank[keyed[at].place] = distinct;
    }
  };
  switch (which) {
    case SortColumn::title:
      byText([&](std::uint32_t i) { return keys_->title(i); });
      break;
    case SortColumn::owner:
      byText([&](std::uint32_t i) { return keys_->owner(i); });
      break;
    case SortColumn::length:
      byNumber([](const Selection& record) { return secondsOf(record.getLength()); });
      break;
    case SortColumn::year:
      byNumber([](const Selection& record) { return std::int64_t{record.getYear()}; });
      break;
    case SortColumn::number:
      break;
  }
  column.made = true;
  return column;
}

void CollectionOrder::sort(std::vector<std::uint32_t>& rows, SortColumn which, bool descending) {
  const std::size_t count = records_.size();
  const bool many = rows.size() >= count / 32;
  if (which == SortColumn::number && !many) {
    std::sort(rows.begin(), rows.end());
    if (descending) std::reverse(rows.begin(), rows.end());
    return;
  }
  const Column* const column = which == SortColumn::number ? nullptr : &made(which);
  // A few rows sort by their ranks; many are picked out of the column's order, which costs a
  // look at every record but no comparison.
  if (!many) {
    std::vector<std::uint64_t> keyed(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::uint64_t rank = column->rank[rows[i]];
      keyed[i] = (descending ? UINT32_MAX - rank : rank) << 32 | rows[i];
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint32_t>(keyed[i]);
    return;
  }
  marks_.assign((count + 63) / 64, 0);
  for (const std::uint32_t row : rows) marks_[row / 64] |= std::uint64_t{1} << (row % 64);
  const auto marked = [&](std::uint32_t record) {
    return (marks_[record / 64] >> (record % 64) & 1) != 0;
  };
  std::size_t out = 0;
  if (column == nullptr) {
    for (std::uint32_t at = 0; at < count; ++at) {
      const std::uint32_t record = descending ? static_cast<std::uint32_t>(count - 1 - at) : at;
      if (marked(record)) rows[out++] = record;
    }
    return;
  }
  if (!descending) {
    for (const std::uint32_t record : column->order) {
      if (marked(record)) rows[out++] = record;
    }
    return;
  }
  // The keys from the last, each key's records in their order in the file.
  const std::vector<std::uint32_t>& order = column->order;
  for (std::size_t end = order.size(); end > 0;) {
    std::size_t begin = end - 1;
    while ((column->firsts[begin / 64] >> (begin % 64) & 1) == 0) --begin;
    for (std::size_t at = begin; at < end; ++at) {
      if (marked(order[at])) rows[out++] = order[at];
    }
    end = begin;
  }
}
