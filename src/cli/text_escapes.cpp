#include "cli/text_escapes.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the UTF-8 character at text[at] and its code point; 0 when
// the bytes there are none (a stray continuation, an overlong form, a
// surrogate, a character cut short or beyond U+10FFFF).
size_t utf8Character(const std::string& text, size_t at, uint32_t& code) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) return code = lead, 1;
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
    code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isControl(uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Embedding, override and isolate marks: they reorder what a terminal shows.
bool reordersText(uint32_t code) { return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069); }

void appendHex(std::string& out, const char* form, unsigned value) {
    char escaped[16];  // room for any unsigned, though the callers give at most 0xFFFF
    std::snprintf(escaped, sizeof escaped, form, value);
    out += escaped;
}

}  // namespace

std::string terminalText(const std::string& name) {
    std::string out;
    for (size_t at = 0; at < name.size();) {
        uint32_t code = 0;
        const size_t length = utf8Character(name, at, code);
        if (length == 0 || isControl(code) || reordersText(code)) {
            for (size_t i = 0; i < (length ? length : 1); ++i) appendHex(out, "\\x%02X", uint8_t(name[at + i]));
        } else {
            out.append(name, at, length);
        }
        at += length ? length : 1;
    }
    return out;
}

std::string jsonText(const std::string& bytes) {
    std::string out;
    for (size_t at = 0; at < bytes.size();) {
        uint32_t code = 0;
        const size_t length = utf8Character(bytes, at, code);
        if (length == 0) {
            out += "\\ufffd";
            ++at;
            continue;
        }
        if (code == '"' || code == '\\')
            out += '\\', out += char(code);
        else if (isControl(code) || reordersText(code))
            appendHex(out, "\\u%04x", code);
        else
            out.append(bytes, at, length);
        at += length;
    }
    return out;
}

bool isUtf8(const std::string& bytes) {
    uint32_t code = 0;
    for (size_t at = 0, length; at < bytes.size(); at += length)
        if ((length = utf8Character(bytes, at, code)) == 0) return false;
    return true;
}
