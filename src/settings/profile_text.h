#pragma once
// The configuration file's text where no system profile calls read it: an
// INI text of "[section]" lines and "key=value" lines, read and changed as
// the Windows profile calls do. Sections and keys match in any case of
// ASCII letters; names and values are trimmed of spaces and tabs; lines
// starting with ';' are comments; the file's bytes are UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The key's value, UTF-16, at most capacity - 1 units; false when the
// section or the key is missing.
bool profileString(const std::string& text, const char16_t* section, const char16_t* key, char16_t* out,
                   size_t capacity);

// The key's value as a number: a sign and the digits it starts with (0 when
// it starts with none), or `fallback` when the key is missing.
int32_t profileInt(const std::string& text, const char16_t* section, const char16_t* key, int32_t fallback);

// The section's "key=value" lines, each ended by a 0 unit, the whole ended by
// another, as GetPrivateProfileSection gives them; the units written (without
// the last 0), or 0 when the section is missing or they do not fit.
size_t profileSection(const std::string& text, const char16_t* section, char16_t* out, size_t capacity);

// The sections' names, in file order, UTF-16.
std::vector<std::u16string> profileSectionNames(const std::string& text);

// Sets the key's value: in its line where there is one, else as a new line
// at the end of the section, else in a new section at the end of the text.
void setProfileString(std::string& text, const char16_t* section, const char16_t* key, const char16_t* value);
