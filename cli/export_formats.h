// `export`: every whole record exactly as stored (numbers as they are, texts as UTF-8) as CSV by
// RFC 4180 or as a JSON array of objects, both with the keys of kColumns.
#pragma once

#include <string>

class Output;
class RecordReader;
class Selection;

enum class ExportFormat { csv, json };

// The columns of an export, and of the CSV that `import` takes, in the order exported.
inline constexpr const char* kColumns[] = {"title", "owner", "hours", "minutes", "seconds", "year"};

// One record as one CSV line, ended by CR LF.
void appendCsvRecord(std::string& out, const Selection& record);
// One record as a JSON object on one line, with no separator.
void appendJsonRecord(std::string& out, const Selection& record);

void exportRecords(RecordReader& records, Output& out, ExportFormat format);
