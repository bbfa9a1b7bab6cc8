// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/csv_reader.h"

#include <csv.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "cli/cli_error.h"
#include "cli/stop_signals.h"
#include "storage/open_error.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

int noBlanks(unsigned char) {
  return 0;
}

// Line ends of every kind: LF, CRLF and a CR alone. `afterCr` carries a CR at the end of one
// piece of text over to the next, whose first LF then ends no further line.
std::size_t lineEnds(std::string_view text, bool& afterCr) {
  if (text.empty()) return 0;
  // Without a CR every LF is one line end, counted by the library's vectorised loop.
  if (std::memchr(text.data(), '\r', text.size()) == nullptr) {
    const auto count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const bool firstEndsNothing = afterCr && text.front() == '\n';
    afterCr = false;
    return count - (firstEndsNothing ? 1 : 0);
  }
  std::size_t count = 0;
  for (const char c : text) {
    if (c == '\r' || (c == '\n' && !afterCr)) ++count;
    afterCr = c == '\r';
  }
  return count;
}

// libcsv calls back from C, where no exception may pass: the callbacks only collect whole rows
// and note the first fault, and the rows are handed on once csv_parse has returned.
class RowCollector {
 public:
  std::vector<CsvRow> rows;  // rows[0, ready) are complete; kept for their buffers
  std::size_t ready = 0;
  std::string fault;     // the first fault, with its line
  std::size_t line = 1;  // where the row being read starts

  static void onField(void* data, std::size_t length, void* self) {
    static_cast<RowCollector*>(self)->field(static_cast<const char*>(data), length);
  }
  static void onRowEnd(int terminator, void* self) {
    static_cast<RowCollector*>(self)->rowEnd(terminator);
  }

  CsvRow& current() {
    if (rows.size() == ready) rows.emplace_back();
    return rows[ready];
  }

 private:
  void field(const char* data, std::size_t length) {
    // A quoted field may hold line ends: they move the start of the next row on.
    const std::string_view text(data == nullptr ? "" : data, data == nullptr ? 0 : length);
    // Most fields are short and hold none: one pass the compiler vectorises tells.
    bool ends = false;
    for (const char c : text) ends |= c == '\n' || c == '\r';
    if (ends) {
      bool afterCr = false;
      linesInRow_ += lineEnds(text, afterCr);
    }
    afterCr_ = false;
    if (!fault.empty()) return;
    if (length > CsvReader::kFieldMax) {
      fault = "line " + std::to_string(line) + ": a field longer than " +
              std::to_string(CsvReader::kFieldMax) + " bytes";
      return;
    }
    CsvRow& row = current();
    if (fieldsInRow_ < row.fields.size()) {
      row.fields[fieldsInRow_].assign(text);
    } else if (fieldsInRow_ < CsvRow::kFieldsKept) {
      row.fields.emplace_back(text);
    }
    ++fieldsInRow_;
  }

  void rowEnd(int terminator) {
    if (fieldsInRow_ > 0 && fault.empty()) {
      CsvRow& row = current();
      row.line = line;
      row.count = fieldsInRow_;
      row.fields.resize(std::min(fieldsInRow_, CsvRow::kFieldsKept));
      ++ready;
    }
    fieldsInRow_ = 0;
    // libcsv ends a row at a CR and again at the LF of a CRLF, with nothing between them.
    const bool lineEnd = terminator == '\r' || (terminator == '\n' && !afterCr_);
    line += linesInRow_ + (lineEnd ? 1 : 0);
    linesInRow_ = 0;
    afterCr_ = terminator == '\r';
  }

  std::size_t fieldsInRow_ = 0;
  std::size_t linesInRow_ = 0;
  bool afterCr_ = false;  // the last row ended at a CR
};

struct ParserFree {
  void operator()(csv_parser* parser) const {
    csv_free(parser);
    delete parser;
  }
};

}  // namespace

char delimiterOfFirstLine(std::string_view text) {
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

CsvReader::CsvReader(const std::string& name) : name_(name) {
  fd_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw systemError(name_, errno);
  struct stat status;
  if (::fstat(fd_, &status) != 0) {
    const int error = errno;
    ::close(fd_);
    throw systemError(name_, error);
  }
  if (S_ISREG(status.st_mode)) {
    size_ = static_cast<std::uint64_t>(status.st_size);
  } else if (S_ISFIFO(status.st_mode)) {
    pipe_ = true;  // kept non-blocking: nextBytes() waits on it
  } else {
    ::close(fd_);
    throw CliError(name_ + ": " + notRegularFileText(status.st_mode));
  }
}

CsvReader::~CsvReader() {
  ::close(fd_);
}

std::size_t CsvReader::nextBytes(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got > 0) return static_cast<std::size_t>(got);
    if (got < 0 && errno != EINTR && errno != EAGAIN) throw systemError(name_, errno);
    if (got == 0 && !pipe_) return 0;
    if (got < 0 && errno == EINTR) continue;
    // A pipe with nothing in it, or with no writer yet: a read gives 0 either way. The end comes
    // only once a writer has come and gone, which poll reports as a hang-up with nothing to read.
    // A stop signal ends the wait.
    pollfd ready[] = {{fd_, POLLIN, 0}, {stopDescriptor(), POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0 && errno != EINTR) throw systemError(name_, errno);
    throwIfStopRequested();
    if ((ready[0].revents & (POLLIN | POLLHUP)) == POLLHUP) return 0;
  }
}

void CsvReader::read(const std::function<void(const CsvRow&)>& each,
                     const std::function<void(std::uint64_t)>& progress) {
  std::unique_ptr<csv_parser, ParserFree> parser(new csv_parser);
  if (csv_init(parser.get(), CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0) {
    throw CliError(name_ + ": out of memory");
  }
  csv_set_space_func(parser.get(), noBlanks);
  csv_set_blk_size(parser.get(), kChunk);

  RowCollector rows;
  const auto handOn = [&] {
    for (std::size_t i = 0; i < rows.ready; ++i) each(rows.rows[i]);
    // The row still being read goes first, where the next fields of it will land.
    if (rows.ready < rows.rows.size()) std::swap(rows.rows[0], rows.rows[rows.ready]);
    rows.ready = 0;
    if (!rows.fault.empty()) throw CliError(name_ + ": " + rows.fault);
  };

  std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::uint64_t total = 0;
  std::size_t lineEndsBefore = 0;  // in the chunks already parsed
  bool afterCr = false;            // the chunks already parsed end with a CR
  for (;;) {
    std::size_t got = nextBytes(buffer.get(), kChunk);
    // A pipe may hand over the byte order mark in pieces.
    while (total == 0 && got > 0 && got < kByteOrderMark.size() &&
           kByteOrderMark.starts_with(std::string_view(buffer.get(), got))) {
      const std::size_t more = nextBytes(buffer.get() + got, kChunk - got);
      if (more == 0) break;
      got += more;
    }
    if (got == 0) break;
    std::string_view chunk(buffer.get(), static_cast<std::size_t>(got));
    if (total == 0 && chunk.starts_with(kByteOrderMark)) chunk.remove_prefix(kByteOrderMark.size());
    if (total == 0) {
      if (!delimiter_) delimiter_ = delimiterOfFirstLine(chunk);
      csv_set_delim(parser.get(), static_cast<unsigned char>(*delimiter_));
    }
    total += static_cast<std::uint64_t>(got);

    const std::size_t parsed = csv_parse(parser.get(), chunk.data(), chunk.size(),
                                         RowCollector::onField, RowCollector::onRowEnd, &rows);
    if (parsed != chunk.size() && rows.fault.empty()) {
      bool faultAfterCr = afterCr;
      const std::size_t line = 1 + lineEndsBefore + lineEnds(chunk.substr(0, parsed), faultAfterCr);
      rows.fault = "line " + std::to_string(line) + ": " +
                   (csv_error(parser.get()) == CSV_EPARSE
                        ? "a quote inside a field that is not quoted whole, or text after a "
                          "closing quote"
                        : csv_strerror(csv_error(parser.get())));
    }
    // A field still being read lies in libcsv's buffer, which grows with it.
    if (csv_get_buffer_size(parser.get()) > kFieldMax + 2 * kChunk && rows.fault.empty()) {
      rows.fault = "line " + std::to_string(rows.line) + ": a field longer than " +
                   std::to_string(kFieldMax) + " bytes";
    }
    lineEndsBefore += lineEnds(chunk, afterCr);
    handOn();
    progress(total);
  }
  if (csv_fini(parser.get(), RowCollector::onField, RowCollector::onRowEnd, &rows) != 0 &&
      rows.fault.empty()) {
    rows.fault = "line " + std::to_string(rows.line) + ": a quoted field is never closed";
  }
  handOn();
}
