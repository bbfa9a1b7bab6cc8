// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// `stats`: the totals of a record file (storage/rules/collection_stats.h) as lines to read or as
// one JSON object, lengths in seconds there.
#pragma once

class Output;
class RecordReader;

enum class StatsFormat { text, json };

void reportStats(RecordReader& records, Output& out, StatsFormat format);
