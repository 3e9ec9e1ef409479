#pragma once
// UTF-8 and UTF-16, for file names and configuration text.
#include <cstddef>
#include <string>

// text[start, end) as UTF-16, at most capacity - 1 units, terminated; false
// when it does not fit or is no UTF-8 (a Latin-1 file name, a cut character).
bool toUtf16(const std::string& text, size_t start, size_t end, char16_t* out, size_t capacity);

// The terminated UTF-16 text as UTF-8.
std::string toUtf8(const char16_t* text);

// The UTF-8 text as UTF-16; empty when it is no UTF-8.
std::u16string toUtf16String(const std::string& text);
