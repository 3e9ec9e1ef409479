#pragma once
// The encodings the Windows profile calls read a configuration file in: a
// mark at its start says UTF-8 or UTF-16 in either byte order; without one
// the bytes are in the system's ANSI code page. A save writes the file back
// in the encoding it was found in, so that the calls read it as before.
#include <cstdint>
#include <string>

enum class ProfileEncoding : uint8_t { ansi, utf8, utf16le, utf16be };

// The system's ANSI code page, which only the Windows side knows.
struct AnsiCodePage {
    std::u16string (*decode)(const std::string& bytes);
    std::string (*encode)(const std::u16string& text);
};

ProfileEncoding profileEncodingOf(const std::string& bytes);

// The file's text as UTF-8 (the form profile_text reads and changes) and
// its encoding; false when the text would not be written back as the same
// bytes (a NUL, half a character, a byte the code page has no character
// for): then no save may rewrite it.
bool decodeProfile(const std::string& bytes, const AnsiCodePage& ansi, ProfileEncoding& encoding, std::string& text);

// The bytes of the UTF-8 text in the encoding, with its mark.
std::string encodeProfile(const std::string& text, ProfileEncoding encoding, const AnsiCodePage& ansi);
