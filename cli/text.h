// Record texts as the browse window shows them, turned into UTF-8 for other programs.
#pragma once

#include <string>
#include <string_view>

bool isUtf8(std::string_view bytes);

// The bytes themselves when they are valid UTF-8, else each byte as its Latin-1 character (a
// record written on another system), encoded as UTF-8. Appended to `out`.
void appendAsUtf8(std::string& out, std::string_view bytes);
