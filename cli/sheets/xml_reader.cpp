// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/xml_reader.h"

#include <expat.h>

#include <memory>

#include "cli/terminal/cli_error.h"

namespace {

// Pulls XML from a caller's read function in pieces of this size, runs it through expat and passes
// elements and text to an XmlHandler under their local names. A handler reports trouble by setting
// its fault, which silences the remaining callbacks of the piece and is thrown once expat has
// returned. After each good piece come afterPiece() and then the progress.
constexpr std::size_t kChunk = 64 * 1024;
// expat gives an element's name as "URI\x01local" once namespaces are processed.
constexpr char kNamespaceEnd = '\x01';

// A name in no namespace has no separator and is returned whole.
std::string_view localName(const char* name) {
  const std::string_view full(name);
  const std::size_t end = full.rfind(kNamespaceEnd);
  return end == std::string_view::npos ? full : full.substr(end + 1);
}

struct ParserFree {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

}  // namespace

// expat lists names and values in turn, ended by a null. Of two attributes with the same local
// name in different namespaces, the first is returned.
const char* attribute(const char** attributes, std::string_view name) {
  for (; *attributes != nullptr; attributes += 2) {
    if (localName(attributes[0]) == name) return attributes[1];
  }
  return nullptr;
}

void parseXml(const std::string& name, const std::string& path,
              const std::function<std::size_t(char*, std::size_t)>& read, XmlHandler& handler,
              const std::function<void(std::uint64_t)>& progress) {
  const auto fail = [&](const std::string& what) { throw CliError(name + ": " + what); };
  const std::unique_ptr<XML_ParserStruct, ParserFree> parser(
      XML_ParserCreateNS(nullptr, kNamespaceEnd));
  if (!parser) fail("out of memory");
  XML_SetUserData(parser.get(), &handler);
  // The callbacks are captureless lambdas, as a C function pointer requires, so the handler
  // reaches them as the user data.
  XML_SetElementHandler(
      parser.get(),
      [](void* self, const XML_Char* name, const XML_Char** attributes) {
        auto* handler = static_cast<XmlHandler*>(self);
        if (handler->fault.empty()) handler->start(localName(name), attributes);
      },
      [](void* self, const XML_Char* name) {
        auto* handler = static_cast<XmlHandler*>(self);
        if (handler->fault.empty()) handler->end(localName(name));
      });
  XML_SetCharacterDataHandler(parser.get(), [](void* self, const XML_Char* text, int length) {
    auto* handler = static_cast<XmlHandler*>(self);
    if (handler->fault.empty())
      handler->text(std::string_view(text, static_cast<std::size_t>(length)));
  });
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  std::uint64_t done = 0;
  for (;;) {
    const std::size_t got = read(buffer.get(), kChunk);
    // An empty read marks the final piece, at which expat reports a document that breaks off, such
    // as one with an element left open.
    if (XML_Parse(parser.get(), buffer.get(), static_cast<int>(got), got == 0) ==
        XML_STATUS_ERROR) {
      fail(path + ", line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
           XML_ErrorString(XML_GetErrorCode(parser.get())));
    }
    // Comes before afterPiece(), so a piece in which the handler found a fault hands nothing on;
    // what earlier pieces handed on stays.
    if (!handler.fault.empty()) fail(handler.fault);
    handler.afterPiece();
    done += got;
    if (progress) progress(done);
    if (got == 0) break;
  }
}
