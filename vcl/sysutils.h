// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// Strings, the base exception class and the platform's text/number conversions.
// Nothing here knows Qt: a window's text is bytes, turned into screen text only in the controls.

#include <cstddef>
#include <exception>
#include <ostream>
#include <string>

// The string type of every control text: a run of bytes (std::string inside). Controls show it by
// displayText (storage/rules/display_text.h): as UTF-8, or, when the bytes are not valid UTF-8 (a
// record written on another system), one for one as Latin-1 characters.
class AnsiString {
 public:
  AnsiString() = default;
  AnsiString(const char* text);  // NOLINT: converts implicitly, like a literal; nullptr is empty
  AnsiString(std::string text) : bytes_(std::move(text)) {}  // NOLINT

  const char* c_str() const { return bytes_.c_str(); }
  const std::string& str() const { return bytes_; }
  int Length() const { return static_cast<int>(bytes_.size()); }
  bool IsEmpty() const { return bytes_.empty(); }

  AnsiString& operator+=(const AnsiString& other) {
    bytes_ += other.bytes_;
    return *this;
  }
  friend AnsiString operator+(AnsiString a, const AnsiString& b) { return a += b; }
  friend bool operator==(const AnsiString& a, const AnsiString& b) = default;
  friend std::ostream& operator<<(std::ostream& out, const AnsiString& s) {
    return out << s.bytes_;
  }

 private:
  std::string bytes_;
};

// Base of the layer's exceptions. One that escapes an event handler is shown by the application's
// default display with its Message, and the message loop goes on.
class Exception : public std::exception {
 public:
  explicit Exception(const AnsiString& message) : Message(message) {}
  const char* what() const noexcept override { return Message.c_str(); }

  AnsiString Message;
};

// Raised for text that is not an integer in range: by StrToInt, and by SUBMIT with the entry
// rules' message.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The entry rules' integer (parseInt32): an optionally signed decimal integer in the 32-bit range,
// nothing else. Throws EConvertError with the rules' message, which quotes the rejected text by
// quotedText: its first 32 characters, then an ellipsis when there is more.
int StrToInt(const AnsiString& text);
// Decimal digits, with a minus sign when negative.
AnsiString IntToStr(int value);
