// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The collection's rules for finding, ordering and adding up videos, on records laid out from
// the format's bytes: texts as the entry rules store them (ASCII upper-cased, other letters as
// typed) and as other writers left them (Latin-1).
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "storage/rules/collection_order.h"
#include "storage/rules/collection_query.h"
#include "storage/rules/collection_stats.h"
#include "storage/rules/text_folding.h"
#include "storage/rules/utf8_text.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;

Selection video(std::string_view title, std::string_view owner = "ANNA", std::int32_t hours = 1,
                std::int32_t minutes = 30, std::int32_t seconds = 0, std::int32_t year = 1990) {
  return selectionFrom(recordBytes(title, owner, hours, minutes, seconds, year));
}

TEST(TextFolding, CaseAndAccentsFoldAwayOnBothSides) {
  struct Case {
    std::string_view text, folded;
  };
  const Case cases[] = {
      {"ALIEN", "alien"},
      {"AM\xC3\xA9LIE", "amelie"},   // é as the entry rules keep it, in UTF-8
      {"AM\xE9LIE", "amelie"},       // the same é in Latin-1, from another writer
      {"AM\xC3\x89LIE", "amelie"},   // É
      {"AME\xCC\x81LIE", "amelie"},  // e and a combining acute accent
      {"STRA\xC3\x9F"
       "E",
       "strasse"},               // ß folds to ss
      {"\xEF\xAC\x81N", "fin"},  // the ligature fi
      {"\xC5\x81\xC3\x93"
       "D\xC5\xB9",
       "\xC5\x82odz"},  // ŁÓDŹ: ł has no mark to drop
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(foldedText(c.text), c.folded) << c.text;
}

// The folding of a whole text by ICU alone: folded, unfolded, its combining marks dropped.
std::string foldedByIcu(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  text.foldCase();
  const icu::UnicodeString decomposed =
      icu::Normalizer2::getNFKDInstance(status)->normalize(text, status);
  icu::UnicodeString bare;
  for (int32_t i = 0; i < decomposed.length(); i += U16_LENGTH(decomposed.char32At(i))) {
    if (u_charType(decomposed.char32At(i)) != U_NON_SPACING_MARK)
      bare.append(decomposed.char32At(i));
  }
  std::string out;
  bare.toUTF8String(out);
  return out;
}

TEST(TextFolding, EveryTwoByteCharacterFoldsAsIcuFoldsTheWholeText) {
  for (char32_t code = 0x80; code < 0x800; ++code) {
    std::string c;
    appendUtf8(c, code);
    // Alone, between letters, twice, and before and after a combining mark, whose place ICU may
    // change.
    for (const std::string& text :
         {c, "A" + c + "B", c + c, c + "\xCC\x81", "E\xCC\x81" + c, c + "\xCC\xA3\xCC\x81"}) {
      ASSERT_EQ(foldedText(text), foldedByIcu(text)) << "U+" << std::hex << std::uint32_t{code};
    }
  }
}

// A key made in place, eight ASCII bytes at a time up to a character beyond ASCII wherever it
// falls in a word, is the whole text's key; a needle is found at every place of a long key, the
// first, the last and those a search sixteen places at a time looks at twice.
TEST(TextFolding, KeysMadeInPlaceHoldTheirNeedleWhereverItIs) {
  for (std::size_t at = 0; at < 60; ++at) {
    const std::string text = std::string(at, 'X') + "AM\xC3\xA9LIE" + std::string(20, 'y');
    const TextKey key(text);
    ASSERT_EQ(key.view(), foldedByIcu(text)) << at;
    EXPECT_TRUE(keyHolds(key.view(), "amelie")) << at;
    EXPECT_TRUE(keyHolds(key.view(), "xamelie") == (at > 0)) << at;
    EXPECT_FALSE(keyHolds(key.view(), "amelif")) << at;
    const std::string ascii = std::string(at, 'X') + "ALIEN";
    EXPECT_TRUE(keyHolds(TextKey(ascii).view(), "alien")) << at;
    EXPECT_FALSE(keyHolds(TextKey(ascii).view(), "aliens")) << at;
  }
  // Longer than a record's field, and one for ICU: made aside, the same key.
  for (const std::string& text : {std::string(100, 'Q') + "\xC3\x89", std::string("\xE2\x80\x9C"
                                                                                  "A\xE2\x80\x9D")})
    EXPECT_EQ(TextKey(text).view(), foldedText(text));
}

// Records with few distinct keys, so that many tie: titles and owners of a few words alike but
// for case and accents, a third of the titles after the same long start.
std::vector<Selection> manyVideos(std::size_t count) {
  const char* const words[] = {"AM\xC3\xA9LIE",
                               "AMELIE",
                               "amélie",
                               "ALIEN",
                               "\xC3\x89TOILE",
                               "ETOILE",
                               "STRA\xC3\x9F"
                               "E",
                               "STRASSE",
                               "B",
                               "AM\xE9LIE"};
  std::mt19937 random(3);
  std::vector<Selection> records;
  for (std::size_t i = 0; i < count; ++i) {
    std::string title = words[random() % 10];
    if (random() % 2) title += std::string(" ") + words[random() % 10];
    // Many alike in their first 16 bytes and more, which sort by the rest.
    if (random() % 3 == 0) title = "THE SAME LONG START, " + title;
    records.push_back(video(title, words[random() % 10], static_cast<int>(random() % 3),
                            static_cast<int>(random() % 3), 0,
                            1990 + static_cast<int>(random() % 4)));
  }
  return records;
}

TEST(CollectionOrder, AnyRowsInTheOrderOfAStableSortByTheKeyBothWays) {
  const std::vector<Selection> records = manyVideos(640);
  CollectionKeys keys;
  for (const Selection& record : records) keys.add(record.titleText(), record.ownerText());
  CollectionOrder order;
  order.reset(records, keys);
  const auto keyOf = [&](SortColumn column, std::uint32_t i) -> std::string {
    const Selection& r = records[i];
    switch (column) {
      case SortColumn::title:
        return foldedText(r.titleText());
      case SortColumn::owner:
        return foldedText(r.ownerText());
      case SortColumn::length:
        return std::to_string(100000 + secondsOf(r.getLength()));
      case SortColumn::year:
        return std::to_string(r.getYear());
      case SortColumn::number:
        break;
    }
    return std::to_string(1000 + i);
  };
  std::mt19937 random(5);
  // Every row, and a few (which sort by their ranks, not through the whole order).
  for (const std::size_t shown : {std::size_t{640}, std::size_t{300}, std::size_t{12}}) {
    std::vector<std::uint32_t> rows(records.size());
    for (std::uint32_t i = 0; i < rows.size(); ++i) rows[i] = i;
    std::shuffle(rows.begin(), rows.end(), random);
    rows.resize(shown);
    for (const SortColumn column : {SortColumn::number, SortColumn::title, SortColumn::owner,
                                    SortColumn::length, SortColumn::year}) {
      for (const bool descending : {false, true}) {
        std::vector<std::uint32_t> expected = rows;
        std::sort(expected.begin(), expected.end());
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
          return descending ? keyOf(column, b) < keyOf(column, a)
                            : keyOf(column, a) < keyOf(column, b);
        });
        std::vector<std::uint32_t> sorted = rows;
        order.sort(sorted, column, descending);
        EXPECT_EQ(sorted, expected)
            << static_cast<int>(column) << " " << descending << " " << shown;
      }
    }
  }
}

TEST(RecordMatcher, FindsInKeptKeysWhatItFindsInEachRecord) {
  const std::vector<Selection> records = manyVideos(400);
  CollectionKeys keys;
  for (const Selection& record : records) keys.add(record.titleText(), record.ownerText());
  const auto query = [](std::string text, std::string owner = "",
                        std::optional<std::int64_t> fromYear = std::nullopt) {
    CollectionQuery q;
    q.text = std::move(text);
    q.owner = std::move(owner);
    q.years.least = fromYear;
    return q;
  };
  for (const CollectionQuery& q :
       {query(""), query("amelie"), query("e a"), query("\xC3\x89toile"), query("ss"),
        query("strasse", "", 1992), query("", "", 1993), query("lie", "alien"), query("zz"),
        query("b"), query("e\xC3\xA9")}) {
    const RecordMatcher matcher(q);
    std::vector<std::uint32_t> each;
    for (std::uint32_t i = 0; i < records.size(); ++i) {
      if (matcher.matches(records[i])) each.push_back(i);
    }
    std::vector<std::uint32_t> kept;
    matcher.findIn(records, keys, kept);
    EXPECT_EQ(kept, each) << q.text << " / " << q.owner;
  }
}

TEST(RecordMatcher, FindsByTitleOrOwnerIgnoringCaseAndAccentsWithinTheRanges) {
  struct Case {
    const char* about;
    CollectionQuery query;
    Selection record;
    bool found;
  };
  const auto text = [](std::string t, std::string owner = "") {
    CollectionQuery q;
    q.text = std::move(t);
    q.owner = std::move(owner);
    return q;
  };
  const auto years = [](std::optional<std::int64_t> least, std::optional<std::int64_t> most) {
    CollectionQuery q;
    q.years = {least, most};
    return q;
  };
  const auto lengths = [](std::optional<std::int64_t> least, std::optional<std::int64_t> most) {
    CollectionQuery q;
    q.lengths = {least, most};
    return q;
  };
  const Case cases[] = {
      {"nothing asked", {}, video("ALIEN"), true},
      {"lower case finds upper", text("alien"), video("ALIEN"), true},
      {"part of a title", text("lie"), video("ALIEN"), true},
      {"a letter missing", text("alien"), video("ALEN"), false},
      {"no accent finds an accent", text("amelie"), video("AM\xC3\xA9LIE"), true},
      {"an accent finds none", text("Am\xC3\xA9lie"), video("AMELIE"), true},
      {"in Latin-1", text("am\xC3\xA9lie"), video("AM\xE9LIE"), true},
      {"in the owner", text("chloe"), video("ALIEN", "CHLO\xC3\xA9"), true},
      {"owner alone: not in the title", text("", "alien"), video("ALIEN", "ANNA"), false},
      {"owner and text both", text("alien", "ann"), video("ALIEN", "ANNA"), true},
      {"owner and text, owner wrong", text("alien", "bob"), video("ALIEN", "ANNA"), false},
      {"text past the field's zero", text("x"), selectionFrom(recordBytes("A\0X", "B")), false},
      {"first year", years(1990, 1999), video("A", "B", 1, 0, 0, 1990), true},
      {"last year", years(1990, 1999), video("A", "B", 1, 0, 0, 1999), true},
      {"after the range", years(1990, 1999), video("A", "B", 1, 0, 0, 2000), false},
      {"from a year on", years(2000, std::nullopt), video("A", "B", 1, 0, 0, 2024), true},
      {"up to a year, negative", years(std::nullopt, 0), video("A", "B", 1, 0, 0, -50), true},
      {"up to a length", lengths(std::nullopt, 5400), video("A", "B", 1, 30, 0), true},
      {"a second over", lengths(std::nullopt, 5400), video("A", "B", 1, 30, 1), false},
      {"from a length", lengths(3600, std::nullopt), video("A", "B", 0, 59, 59), false},
      {"a negative part counts as it is", lengths(std::nullopt, 0), video("A", "B", -1, 30, 0),
       true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecordMatcher(c.query).matches(c.record), c.found) << c.about;
}

std::vector<std::uint32_t> order(const std::vector<Selection>& records, SortColumn column,
                                 bool descending = false) {
  std::vector<std::uint32_t> rows(records.size());
  for (std::uint32_t i = 0; i < rows.size(); ++i) rows[i] = i;
  std::reverse(rows.begin(), rows.end());  // the order rows come in makes no difference
  sortRows(rows, records, column, descending);
  return rows;
}

TEST(SortRows, EachColumnByItsKeyWithTiesInTheFilesOrderBothWays) {
  const std::vector<Selection> records = {
      video("\xC3\x89TOILE", "BOB", 2, 0, 0, 1999),  // ÉTOILE
      video("ALIEN", "anna", 0, 59, 59, -5), video("etoile", "ANNA", 1, 0, 0, 10),
      video("BRAZIL",
            "\xC3\xA1"
            "BEL",
            0, 90, 0, 1999),  // ábel; 90 minutes as another writer may
  };
  EXPECT_EQ(order(records, SortColumn::number), (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(order(records, SortColumn::number, true), (std::vector<std::uint32_t>{3, 2, 1, 0}));
  EXPECT_EQ(order(records, SortColumn::title), (std::vector<std::uint32_t>{1, 3, 0, 2}));
  EXPECT_EQ(order(records, SortColumn::title, true), (std::vector<std::uint32_t>{0, 2, 3, 1}));
  EXPECT_EQ(order(records, SortColumn::owner), (std::vector<std::uint32_t>{3, 1, 2, 0}));
  EXPECT_EQ(order(records, SortColumn::length), (std::vector<std::uint32_t>{1, 2, 3, 0}));
  EXPECT_EQ(order(records, SortColumn::year), (std::vector<std::uint32_t>{1, 2, 0, 3}));
  EXPECT_EQ(order(records, SortColumn::year, true), (std::vector<std::uint32_t>{0, 3, 2, 1}));
}

TEST(StatsTally, CountsLengthsOwnersAndDecades) {
  StatsTally tally;
  const std::vector<Selection> records = {
      video("A", "CHLO\xC3\xA9", 1, 0, 0, 1999),  // CHLOé
      video("B", "CHLO\xC3\x89", 2, 0, 1, 1990),  // CHLOÉ: the same owner
      video("C", "BOB", 2, 0, 1, 2001),           // as long as B: B stays the longest
      video("D", "ANNA", 0, 0, 0, -1),            // the decade from -10
  };
  for (std::size_t i = 0; i < records.size(); ++i) tally.add(records[i], i + 1);
  const CollectionStats stats = tally.result();
  EXPECT_EQ(stats.all.videos, 4u);
  EXPECT_EQ(stats.all.seconds, 3600 + 7201 + 7201);
  EXPECT_EQ(stats.all.averageSeconds(), 4501);  // 4500.5, rounded
  EXPECT_EQ(stats.longest.number, 2u);
  EXPECT_EQ(stats.longest.record.titleText(), "B");
  EXPECT_EQ(stats.shortest.number, 4u);
  ASSERT_EQ(stats.owners.size(), 3u);
  EXPECT_EQ(stats.owners[0].owner, "ANNA");
  EXPECT_EQ(stats.owners[1].owner, "BOB");
  EXPECT_EQ(stats.owners[2].owner, "CHLO\xC3\xA9");  // the spelling met first
  EXPECT_EQ(stats.owners[2].total.videos, 2u);
  EXPECT_EQ(stats.owners[2].total.seconds, 3600 + 7201);
  ASSERT_EQ(stats.decades.size(), 3u);
  EXPECT_EQ(stats.decades[0].decade, -10);
  EXPECT_EQ(stats.decades[1].decade, 1990);
  EXPECT_EQ(stats.decades[1].total.videos, 2u);
  EXPECT_EQ(stats.decades[2].decade, 2000);

  const CollectionStats none = StatsTally().result();
  EXPECT_EQ(none.all.averageSeconds(), 0);
  EXPECT_EQ(none.longest.number, 0u);
  EXPECT_TRUE(none.owners.empty());
}

TEST(LengthInWords, DaysHoursAndMinutesAsSaid) {
  struct Case {
    std::int64_t seconds;
    const char* words;
  };
  const Case cases[] = {
      {0, "0 minutes"},
      {59, "0 minutes"},
      {60, "1 minute"},
      {3600, "1 hour"},
      {3600 + 120, "1 hour, 2 minutes"},
      {86400, "1 day"},
      {2 * 86400 + 3 * 3600 + 4 * 60 + 5, "2 days, 3 hours, 4 minutes"},
      {-3600, "-1 hour"},
      {INT64_MIN, "-106751991167300 days, 15 hours, 30 minutes"},
  };
  for (const Case& c : cases) EXPECT_EQ(lengthInWords(c.seconds), c.words) << c.seconds;
}

}  // namespace
