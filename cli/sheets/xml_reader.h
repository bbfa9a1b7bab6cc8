// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// XML read as it comes, piece by piece, by expat with namespaces processed: the way every
// workbook's part and every other program's collection is read. Names reach a handler without
// their namespace ("row", not "URI row").
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The value of the attribute `name` (its local name) among expat's name, value pairs; null when
// it is not there.
const char* attribute(const char** attributes, std::string_view name);

// What reads one XML document. expat calls back from C, where no exception may pass: a handler
// notes its first fault in `fault`, and parseXml throws it once expat returns. After a fault the
// handler is called no more.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start(std::string_view name, const char** attributes) = 0;
  virtual void end(std::string_view name) = 0;
  virtual void text(std::string_view) {}
  // After each piece of the document, out of expat's callbacks: the place to hand rows on, where
  // whatever they throw may pass.
  virtual void afterPiece() {}

  std::string fault;
};

// Parses the XML that `read` hands out (as many bytes as it may, 0 at the end) with `handler`,
// calling `progress` (when given) with the bytes read after each piece. Throws CliError
// "NAME: PATH, line N: reason" for XML that does not parse, "NAME: " and the handler's fault,
// "NAME: out of memory"; whatever `read`, `progress` and afterPiece throw goes through.
void parseXml(const std::string& name, const std::string& path,
              const std::function<std::size_t(char*, std::size_t)>& read, XmlHandler& handler,
              const std::function<void(std::uint64_t)>& progress);
