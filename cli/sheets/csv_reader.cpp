// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// One file past 400 lines: the marks of a buffer, the parser that takes its spans by them and
// the reader that feeds it buffers are one unit, kept in one file so that the compiler sees them
// together (apart, an import of a million rows took 5 % longer), and the row begun in one buffer
// and ended in the next (RowParser::keepRowBegun) is neither's alone.
#include "cli/sheets/csv_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "cli/terminal/cli_error.h"
#include "cli/terminal/stop_requested.h"
#include "posix/interrupted_call.h"
#include "posix/open_error.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kQuoteFault =
    "a quote inside a field that is not quoted whole, or text after a closing quote";

// Where the bytes of a chunk lie that can end a span of a field, a bit for each byte, 64 to a
// word: a quote, a CR or an LF, and the separator. Found for the whole chunk at once, 16 bytes a
// step with no branch on them, so that the end of each span is one look at a word (most fields
// end within it) rather than a search with a branch of its own at every field.
class ChunkMarks {
 public:
  // Marks `chunk`, whose bytes must stay where they are while spans are looked for in it.
  void find(std::string_view chunk, char separator) {
    base_ = chunk.data();
    end_ = base_ + chunk.size();
    words_ = (chunk.size() + 63) / 64;
    // And one word more, of no marks, for spanEnd() to read past the last.
    ends_.assign(words_ + 1, 0);
    separators_.assign(words_ + 1, 0);
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'),
                  other = _mm_set1_epi8(separator);
    for (; at + 64 <= chunk.size(); at += 64) {
      std::uint64_t ends = 0, separators = 0;
      for (std::size_t part = 0; part < 4; ++part) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(base_ + at + 16 * part));
        const __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
        ends |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << (16 * part);
        separators |= std::uint64_t{static_cast<std::uint16_t>(
                          _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, other)))}
                      << (16 * part);
      }
      ends_[at / 64] = ends;
      separators_[at / 64] = separators;
    }
#endif
    // The rest a byte at a time; no bit past the chunk's end is set.
    for (; at < chunk.size(); at += 64) {
      std::uint64_t ends = 0, separators = 0;
      for (std::size_t i = 0; at + i < chunk.size() && i < 64; ++i) {
        const char c = base_[at + i];
        ends |= std::uint64_t{c == '"' || c == '\r' || c == '\n'} << i;
        separators |= std::uint64_t{c == separator} << i;
      }
      ends_[at / 64] = ends;
      separators_[at / 64] = separators;
    }
  }

  // The first byte from `p` on (within the chunk) that ends a span of a field: a quote, a CR, an
  // LF, or, outside quotes, the separator. The chunk's end when there is none.
  [[gnu::always_inline]] const char* spanEnd(const char* p, bool quoted) const {
    const auto at = static_cast<std::size_t>(p - base_);
    std::size_t word = at / 64;
    if (word >= words_) return end_;
    const auto marks = [&](std::size_t at) { return ends_[at] | (quoted ? 0 : separators_[at]); };
    // The 64 bytes from `p` on, from its word and the next (the one past the last is 0): a span
    // shorter than that ends with no further look.
    const std::size_t shift = at % 64;
    std::uint64_t bits = marks(word) >> shift | (marks(word + 1) << 1) << (63 - shift);
    if (bits != 0) return p + std::countr_zero(bits);
    for (++word; word < words_; ++word) {  // its first bits, looked at above, hold none
      bits = marks(word);
      if (bits != 0) return base_ + 64 * word + std::countr_zero(bits);
    }
    return end_;
  }

 private:
  const char* base_ = nullptr;
  const char* end_ = nullptr;
  std::size_t words_ = 0;
  std::vector<std::uint64_t> ends_, separators_;
};

// RFC 4180, strictly: a field is quoted whole or holds no quote, a quote in a quoted field is
// doubled, and nothing follows its closing quote but a separator or a line end. A row ends at
// an LF, a CRLF or a CR alone (inside a quoted field they are text, and still count as lines);
// a blank line is no row. The bytes that can end a span are marked for a whole buffer first
// (ChunkMarks); then each span is taken at once, none copied unless it must (a doubled quote, a
// row that runs on into the next buffer). Rows go to `each` as they end, numbered by the line
// they start on, until it returns false.
class RowParser {
 public:
  RowParser(const std::string& name, char delimiter,
            const std::function<bool(const SheetRow&)>& each)
      : name_(name), delimiter_(delimiter), each_(each) {}

  // The rows that end in `chunk`, until `each` asks for no more (stopped()).
  void parse(std::string_view chunk) {
    marks_.find(chunk, delimiter_);
    // A field begun in this chunk (by startField()), not one that runs on from the last.
    bool begun = false;
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    while (p != end && !stopped_) {
      switch (state_) {
        case State::rowNotBegun:
          if (*p == '\r' || *p == '\n') {
            lineEnd(*p++);
            continue;
          }
          rowLine_ = line_;
          fields_ = 0;
          row_.quoted = 0;
          state_ = State::fieldNotBegun;
          [[fallthrough]];  // at the same byte
        case State::fieldNotBegun:
          startField();
          begun = true;
          afterCr_ = false;
          if (*p == '"') {
            startQuoted();
            ++p;
            continue;
          }
          state_ = State::unquoted;
          [[fallthrough]];
        case State::unquoted:
          // A run of unquoted fields, each begun where the one before it ends, without going
          // round the states for each.
          for (;;) {
            const char* stop = marks_.spanEnd(p, false);
            if (stop != p) afterCr_ = false;
            if (begun && stop != end) {
              // Begun here and ended within the chunk, the common field: a view of it at once.
              const auto size = static_cast<std::size_t>(stop - p);
              if (size > CsvReader::kFieldMax) failTooLong();
              if (fields_ < SheetRow::kFieldsKept) row_.fields[fields_] = std::string_view(p, size);
              ++fields_;
              p = stop;
            } else {
              append(p, stop);
              p = stop;
              if (p == end) break;
              endField();
            }
            if (*p == '"') fail(line_, kQuoteFault);
            if (*p != delimiter_) {
              endRow();
              lineEnd(*p++);
              break;
            }
            afterCr_ = false;
            ++p;
            if (p == end || *p == '"') {
              state_ = State::fieldNotBegun;
              break;
            }
            startField();
            begun = true;
          }
          continue;
        case State::quoted: {
          const char* stop = marks_.spanEnd(p, true);
          if (stop != p) afterCr_ = false;
          append(p, stop);
          p = stop;
          if (p == end) break;
          if (*p == '"') {
            afterCr_ = false;
            state_ = State::quoteInQuoted;
          } else {
            append(p, p + 1);
            lineEnd(*p);
          }
          ++p;
          continue;
        }
        case State::quoteInQuoted:
          if (*p == '"') {
            append(p, p + 1);
            state_ = State::quoted;
            ++p;
          } else if (*p == delimiter_) {
            afterCr_ = false;
            endField();
            state_ = State::fieldNotBegun;
            ++p;
          } else if (*p == '\r' || *p == '\n') {
            endField();
            endRow();
            lineEnd(*p++);
          } else {
            fail(line_, kQuoteFault);
          }
          continue;
      }
    }
  }

  // The end of the bytes: the last row ends here without a line end.
  void finish() {
    switch (state_) {
      case State::rowNotBegun:
        return;
      case State::quoted:
        fail(rowLine_, "a quoted field is never closed");
      case State::fieldNotBegun:  // after a separator: an empty field
        startField();
        [[fallthrough]];
      case State::unquoted:
      case State::quoteInQuoted:
        endField();
        endRow();
    }
  }

  // The chunk is about to be read over: the row begun in it takes its fields' bytes along.
  void keepRowBegun() {
    if (state_ == State::rowNotBegun) return;
    const std::size_t kept = std::min(fields_, SheetRow::kFieldsKept);
    for (std::size_t i = 0; i < kept; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << i;
      if ((ownedMask_ & bit) != 0) continue;
      owned_[i].assign(row_.fields[i]);
      row_.fields[i] = owned_[i];
      ownedMask_ |= bit;
    }
    if (fields_ < SheetRow::kFieldsKept &&
        (state_ == State::unquoted || state_ == State::quoted || state_ == State::quoteInQuoted)) {
      const std::uint64_t bit = std::uint64_t{1} << fields_;
      if ((ownedMask_ & bit) == 0) {
        owned_[fields_].assign(spanFrom_, spanSize_);
        ownedMask_ |= bit;
      }
      spanSize_ = 0;
    }
  }

  // `each` asked for no more rows.
  bool stopped() const { return stopped_; }

  // The line the row being read starts on.
  std::size_t rowLine() const { return rowLine_; }

 private:
  enum class State { rowNotBegun, fieldNotBegun, unquoted, quoted, quoteInQuoted };

  void startQuoted() {
    state_ = State::quoted;
    if (fields_ < SheetRow::kFieldsKept) row_.quoted |= std::uint64_t{1} << fields_;
  }

  [[noreturn]] void fail(std::size_t line, const std::string& what) const {
    throw CliError(name_ + ": line " + std::to_string(line) + ": " + what);
  }

  [[noreturn]] void failTooLong() const {
    fail(rowLine_, "a field longer than " + std::to_string(CsvReader::kFieldMax) + " bytes");
  }

  void lineEnd(char c) {
    if (c == '\r' || !afterCr_) ++line_;
    afterCr_ = c == '\r';
    if (state_ != State::quoted) state_ = State::rowNotBegun;
  }

  void startField() {
    fieldLength_ = 0;
    spanSize_ = 0;
    if (fields_ >= SheetRow::kFieldsKept) return;
    if (row_.fields.size() <= fields_) row_.fields.resize(fields_ + 1);
    ownedMask_ &= ~(std::uint64_t{1} << fields_);
  }

  // A field's bytes stay where they lie in the chunk while they run on there; only a doubled
  // quote or the end of the chunk puts them in a string of the field's own.
  [[gnu::always_inline]] void append(const char* from, const char* to) {
    const auto size = static_cast<std::size_t>(to - from);
    fieldLength_ += size;
    if (fieldLength_ > CsvReader::kFieldMax) failTooLong();
    if (fields_ >= SheetRow::kFieldsKept || size == 0) return;
    const std::uint64_t bit = std::uint64_t{1} << fields_;
    if ((ownedMask_ & bit) != 0) {
      owned_[fields_].append(from, size);
    } else if (spanSize_ == 0 || spanFrom_ + spanSize_ == from) {
      if (spanSize_ == 0) spanFrom_ = from;
      spanSize_ += size;
    } else {
      owned_[fields_].assign(spanFrom_, spanSize_);
      owned_[fields_].append(from, size);
      ownedMask_ |= bit;
    }
  }

  void endField() {
    if (fields_ < SheetRow::kFieldsKept) {
      const bool owned = (ownedMask_ & (std::uint64_t{1} << fields_)) != 0;
      row_.fields[fields_] =
          owned ? std::string_view(owned_[fields_]) : std::string_view(spanFrom_, spanSize_);
    }
    ++fields_;
  }

  void endRow() {
    row_.line = rowLine_;
    row_.count = fields_;
    if (row_.fields.size() > std::min(fields_, SheetRow::kFieldsKept)) {
      row_.fields.resize(std::min(fields_, SheetRow::kFieldsKept));
    }
    stopped_ = !each_(row_);
    state_ = State::rowNotBegun;
  }

  const std::string& name_;
  const char delimiter_;
  const std::function<bool(const SheetRow&)>& each_;
  bool stopped_ = false;
  ChunkMarks marks_;  // of the chunk being parsed
  State state_ = State::rowNotBegun;
  SheetRow row_;
  // The bytes of fields that could not stay in the chunk; never grown, so that views of them
  // hold.
  std::vector<std::string> owned_ = std::vector<std::string>(SheetRow::kFieldsKept);
  std::uint64_t ownedMask_ = 0;  // which fields of the row are in owned_
  // The field being read, where it lies in the chunk: two words, not a view, as a view written
  // in halves and read whole stalls the processor at every field.
  const char* spanFrom_ = nullptr;
  std::size_t spanSize_ = 0;
  static_assert(SheetRow::kFieldsKept <= 64, "a bit of ownedMask_ for each field kept");
  std::size_t fields_ = 0, fieldLength_ = 0;
  std::size_t line_ = 1, rowLine_ = 1;
  bool afterCr_ = false;  // the last byte was a CR, so an LF now ends no further line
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

CsvReader::CsvReader(const std::string& name, StopToken stop) : name_(name), stop_(stop) {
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

CsvReader::CsvReader(const std::string& name, std::function<std::size_t(char*, std::size_t)> bytes,
                     std::uint64_t size)
    : name_(name), bytes_(std::move(bytes)), size_(size) {}

CsvReader::~CsvReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t CsvReader::nextBytes(char* buffer, std::size_t size) {
  if (bytes_) return bytes_(buffer, size);
  for (;;) {
    const ssize_t got = retryInterrupted([&] { return ::read(fd_, buffer, size); });
    if (got > 0) return static_cast<std::size_t>(got);
    if (got < 0 && errno != EAGAIN) throw systemError(name_, errno);
    if (got == 0 && !pipe_) return 0;
    // A pipe with nothing in it, or with no writer yet: a read gives 0 either way. The end comes
    // only once a writer has come and gone, which poll reports as a hang-up with nothing to read.
    // A stop signal ends the wait, so an interrupted poll is not retried: the stop is looked
    // for first.
    pollfd ready[] = {{fd_, POLLIN, 0}, {stop_.wakeDescriptor(), POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0 && errno != EINTR) throw systemError(name_, errno);
    throwIfStopped(stop_);
    if ((ready[0].revents & (POLLIN | POLLHUP)) == POLLHUP) return 0;
  }
}

void CsvReader::read(const std::function<bool(const SheetRow&)>& each,
                     const std::function<void(std::uint64_t)>& progress) {
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::optional<RowParser> rows;
  std::optional<Utf16Decoder> utf16;
  std::string utf8;  // a UTF-16 chunk as UTF-8; reused
  std::uint64_t total = 0;
  for (;;) {
    std::size_t got = nextBytes(buffer.get(), kChunk);
    // A pipe may hand over the byte order mark, or the first units, in pieces.
    while (total == 0 && got > 0 && got < 4) {
      const std::size_t more = nextBytes(buffer.get() + got, kChunk - got);
      if (more == 0) break;
      got += more;
    }
    if (got == 0) break;
    std::string_view chunk(buffer.get(), static_cast<std::size_t>(got));
    if (total == 0) {
      const bool given = encoding_ && isUtf16(*encoding_);
      if (chunk.starts_with("\xFF\xFE") || chunk.starts_with("\xFE\xFF")) {
        if (!encoding_ || given) {
          utf16_ = true;
          bigEndian_ = chunk[0] == '\xFE';
          chunk.remove_prefix(2);
        }
      } else if (given) {
        utf16_ = true;
        bigEndian_ = *encoding_ == TextEncoding::utf16be;
      } else if (!encoding_ && chunk.size() >= 4) {
        // No mark: a first line of ASCII in UTF-16 has a zero byte in every unit.
        const bool little = chunk[0] != 0 && chunk[1] == 0 && chunk[2] != 0 && chunk[3] == 0;
        const bool big = chunk[0] == 0 && chunk[1] != 0 && chunk[2] == 0 && chunk[3] != 0;
        utf16_ = little || big;
        bigEndian_ = big;
      }
      if (utf16_) utf16.emplace(bigEndian_);
    }
    if (utf16) {
      utf8.clear();
      if (!utf16->append(utf8, chunk)) {
        throw CliError(name_ + ": " +
                       (rows ? "line " + std::to_string(rows->rowLine()) + ": " : "") +
                       "not UTF-16 (half of a surrogate pair; --encoding names another "
                       "character set)");
      }
      chunk = utf8;
    }
    if (total == 0 && chunk.starts_with(kByteOrderMark)) chunk.remove_prefix(kByteOrderMark.size());
    if (!rows) {
      if (!delimiter_) delimiter_ = delimiterOfFirstLine(chunk);
      rows.emplace(name_, *delimiter_, each);
    }
    total += static_cast<std::uint64_t>(got);
    rows->parse(chunk);
    if (rows->stopped()) return;
    rows->keepRowBegun();
    progress(total);
  }
  if (utf16 && !utf16->finish()) {
    throw CliError(name_ + ": not UTF-16 (it ends within a character)");
  }
  if (rows) rows->finish();
}
