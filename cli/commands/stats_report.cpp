// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/stats_report.h"

#include <algorithm>
#include <string>

#include "cli/export/export_formats.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "cli/terminal/progress.h"
#include "cli/terminal/terminal_text.h"
#include "storage/file/record_reader.h"
#include "storage/record/selection.h"
#include "storage/rules/collection_stats.h"
#include "storage/rules/record_text.h"

namespace {

// Appends at the end of `line`, so the caller passes the width already used, and `line` may hold a
// whole report. Text at or over `width` gets no spaces and is never cut; the test also keeps the
// unsigned subtraction from wrapping.
void pad(std::string& line, std::size_t width, std::size_t used) {
  if (used < width) line.append(width - used, ' ');
}

void appendText(std::string& out, const CollectionStats& stats) {
  out += "Videos: " + std::to_string(stats.all.videos) + "\n";
  out += "Total length: " + lengthTextOfSeconds(stats.all.seconds) + " (" +
         lengthInWords(stats.all.seconds) + ")\n";
  out += "Average length: " + lengthTextOfSeconds(stats.all.averageSeconds()) + "\n";
  const auto video = [&](const char* label, const NumberedVideo& named) {
    // Records are numbered from 1, so 0 stands for no such video. The line is left out here, where
    // the JSON writes null.
    if (named.number == 0) return;
    out += std::string(label) + lengthTextOfSeconds(named.seconds) + ", No. " +
           std::to_string(named.number) + " " + terminalText(named.record.titleText()) + "\n";
  };
  video("Longest: ", stats.longest);
  video("Shortest: ", stats.shortest);

  // The name column is at least 5 wide, enough for a decade such as "1990s", and both tables share
  // it. Owners are measured as terminalText gives them, the same form the rows print.
  std::size_t width = 5;
  for (const OwnerTotal& owner : stats.owners) {
    width = std::max(width, displayWidth(terminalText(owner.owner)));
  }
  // Names are padded after and counts before, so names align left and counts right. With width 5,
  // "Ann" gets 4 spaces to fill 7 columns, then a count of 12 gets 5 spaces to fill the next 7.
  const auto row = [&](const std::string& name, const LengthTotal& total) {
    out += "  " + name;
    pad(out, width + 2, displayWidth(name));
    std::string count = std::to_string(total.videos);
    pad(out, 7, count.size());
    out += count + "  " + lengthTextOfSeconds(total.seconds) + "\n";
  };
  if (!stats.owners.empty()) out += "\nPer owner:\n";
  for (const OwnerTotal& owner : stats.owners) row(terminalText(owner.owner), owner.total);
  if (!stats.decades.empty()) out += "\nPer decade:\n";
  for (const DecadeTotal& decade : stats.decades) {
    row(std::to_string(decade.decade) + "s", decade.total);
  }
}

// Members without braces, so the caller can place them after "owner" or "decade" inside an object
// it opens and closes itself.
void appendTotal(std::string& out, const LengthTotal& total) {
  out += "\"videos\": " + std::to_string(total.videos) +
         ", \"seconds\": " + std::to_string(total.seconds);
}

void appendJson(std::string& out, const CollectionStats& stats) {
  out += "{\n  \"videos\": " + std::to_string(stats.all.videos) + ",\n";
  out += "  \"total_seconds\": " + std::to_string(stats.all.seconds) + ",\n";
  out += "  \"average_seconds\": " + std::to_string(stats.all.averageSeconds()) + ",\n";
  // Both outcomes end in a comma, which is valid JSON only because "owners" and "decades" still
  // follow.
  const auto video = [&](const char* key, const NumberedVideo& named) {
    out += std::string("  \"") + key + "\": ";
    if (named.number == 0) {
      out += "null,\n";
      return;
    }
    out += "{\"number\": " + std::to_string(named.number) + ", \"record\": ";
    appendJsonRecord(out, named.record);
    out += ", \"seconds\": " + std::to_string(named.seconds) + "},\n";
  };
  video("longest", stats.longest);
  video("shortest", stats.shortest);
  out += "  \"owners\": [";
  for (std::size_t i = 0; i < stats.owners.size(); ++i) {
    // The comma goes before every element but the first, so none trails the last. An empty list
    // closes at once as [], without a line break.
    out += i == 0 ? "\n    {\"owner\": " : ",\n    {\"owner\": ";
    appendJsonText(out, stats.owners[i].owner);
    out += ", ";
    appendTotal(out, stats.owners[i].total);
    out += "}";
  }
  out += stats.owners.empty() ? "],\n" : "\n  ],\n";
  out += "  \"decades\": [";
  for (std::size_t i = 0; i < stats.decades.size(); ++i) {
    out += i == 0 ? "\n    {\"decade\": " : ",\n    {\"decade\": ";
    out += std::to_string(stats.decades[i].decade) + ", ";
    appendTotal(out, stats.decades[i].total);
    out += "}";
  }
  // "decades" is the last member, so no comma follows its bracket, and the outer object is closed
  // here too.
  out += stats.decades.empty() ? "]\n}\n" : "\n  ]\n}\n";
}

}  // namespace

// The report is built only after the whole file has been tallied and is then written in one piece,
// so a read failure that ends the loop leaves no partial report, which matters most for the JSON.
void reportStats(RecordReader& records, Output& out, StatsFormat format) {
  Progress progress("counting", records.recordCount());
  StatsTally tally;
  while (const Selection* record = checked(records.next())) {
    tally.add(*record, records.delivered());
    if (records.delivered() % 4096 == 0) progress.update(records.delivered());
  }
  const CollectionStats stats = tally.result();
  // Cleared before anything is written, so that the progress display does not mix with the report.
  progress.clear();
  std::string text;
  if (format == StatsFormat::json) {
    appendJson(text, stats);
  } else {
    appendText(text, stats);
  }
  out.write(text);
  out.flush();
}
