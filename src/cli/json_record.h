#pragma once
// One JSON object on a line, for scripts that read what a run did.
#include <cstdint>
#include <string>

struct JsonRecord {
    std::string fields;  // "key": value, ...

    // A text; one that is no UTF-8 (a Latin-1 file name) is written with
    // U+FFFD for each stray byte, and beside it KEY_hex holds its bytes
    // exactly, in hexadecimal.
    JsonRecord& text(const char* key, const std::string& value);
    JsonRecord& number(const char* key, uint64_t value);
    JsonRecord& null(const char* key);
    // The object and its newline.
    std::string line() const { return "{" + fields + "}\n"; }
};
