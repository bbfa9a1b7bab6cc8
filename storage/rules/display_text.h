// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The one rule that turns a record's text bytes into the text a user is shown, by the windows
// and by the companion alike, and the quoting of a rejected text in a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The bytes themselves when they are valid UTF-8, else each byte as its Latin-1 character (a
// record written on another system), encoded as UTF-8. Appended to `out`. Nothing is dropped or
// added: a leading byte order mark (EF BB BF) is text of the field and stays U+FEFF, so that
// UTF-8 shown or exported reads back byte for byte.
void appendAsUtf8(std::string& out, std::string_view bytes);
std::string displayText(std::string_view bytes);

// Enough of a rejected text to recognise it in a message: the first `most` characters of its
// displayText, then an ellipsis (U+2026) when there is more. Counted in characters, so that the
// cut never falls inside one, and a long paste still gives a short message.
inline constexpr std::size_t kQuotedCharacters = 32;
std::string quotedText(std::string_view bytes, std::size_t most = kQuotedCharacters);
