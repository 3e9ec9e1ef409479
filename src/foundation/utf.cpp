/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Decoding in toUtf16 is strict and
 * refuses the whole text at the first bad sequence; toUtf8 refuses nothing and writes a lone
 * surrogate as three bytes, which toUtf16 would not take back.
 */
#include "foundation/utf.h"

#include <cstdint>

bool toUtf16(const std::string& text, size_t start, size_t end, char16_t* out, size_t capacity) {
    // The least code point of each length: a longer form of a smaller one is no UTF-8.
    static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
    size_t n = 0;
    for (size_t i = start; i < end;) {
        const uint8_t b = uint8_t(text[i]);
        // Counts the continuation bytes after the lead byte; -1 marks a byte that cannot lead,
        // 0x80-0xBF or 0xF8 and above.
        const int more = b < 0x80 ? 0 : b >= 0xF8 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        if (more < 0 || end - i <= size_t(more)) return false;
        // The mask keeps the lead byte's payload: E2 82 AC has more = 2 and mask 0x0F, giving 0x2,
        // then 0x82, then 0x20AC.
        uint32_t c = more == 0 ? b : b & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const uint8_t next = uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        if (c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
        i += size_t(more) + 1;
        const size_t units = c >= 0x10000 ? 2 : 1;
        // Equality fails too, since one unit stays reserved for the terminator.
        if (n + units >= capacity) return false;
        if (units == 2) {
            out[n++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
            out[n++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[n++] = char16_t(c);
        }
    }
    out[n] = 0;
    return true;
}

std::string toUtf8(const char16_t* text) {
    std::string out;
    for (size_t i = 0; text[i] != 0; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string toUtf16String(const std::string& text) {
    // Never more units than bytes, and room for the terminator.
    std::u16string wide(text.size() + 1, u'\0');
    if (!toUtf16(text, 0, text.size(), wide.data(), wide.size())) return {};
    // Cuts at the first zero unit, so a zero byte inside the text ends the result there.
    wide.resize(std::char_traits<char16_t>::length(wide.data()));
    return wide;
}
