// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The character sets a CSV to import may be written in; records keep their texts as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class TextEncoding { utf8, windows1252, latin1 };

// "utf-8", "windows-1252" or "latin-1", in any case.
std::optional<TextEncoding> encodingNamed(std::string_view name);

// Appends `bytes` to `out` as UTF-8. False, with `out` incomplete, when a byte is no character of
// `encoding`: invalid UTF-8, or one of the five bytes Windows-1252 leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D). Latin-1 takes every byte.
bool appendDecoded(std::string& out, std::string_view bytes, TextEncoding encoding);

// What an error says of a text that appendDecoded refused, with the way on.
const char* notDecodedReason(TextEncoding encoding);
