/*
 * Converts a configuration file's bytes to UTF-8 text and back in the encoding its first bytes
 * show. Decoding picks the encoding, and the caller hands the same value to encodeProfile when it
 * writes. Except for UTF-8, decoding encodes its own result again and compares it with the input,
 * so a loss on the way shows before a save.
 */
#include "settings/profile_encoding.h"

#include "foundation/utf.h"

namespace {

const char Utf8Mark[] = "\xEF\xBB\xBF";

bool startsWith(const std::string& bytes, const char* mark, size_t length) {
    return bytes.size() >= length && bytes.compare(0, length, mark, length) == 0;
}

size_t markBytes(ProfileEncoding encoding) {
    return encoding == ProfileEncoding::utf8 ? 3 : encoding == ProfileEncoding::ansi ? 0 : 2;
}

std::u16string unitsOf(const std::string& bytes, size_t from, bool bigEndian) {
    std::u16string units;
    // An odd last byte is dropped here, and the comparison in decodeProfile then fails.
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
        // Through uint8_t, bytes from 0x80 up stay positive when combined. The bytes AC 20 give
        // 0x20AC in little-endian order and 0xAC20 in big-endian order.
        const auto first = uint8_t(bytes[i]), second = uint8_t(bytes[i + 1]);
        units += char16_t(bigEndian ? first << 8 | second : second << 8 | first);
    }
    return units;
}

std::string bytesOf(const std::u16string& units, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : units) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace

ProfileEncoding profileEncodingOf(const std::string& bytes) {
    if (startsWith(bytes, Utf8Mark, 3)) return ProfileEncoding::utf8;
    if (startsWith(bytes, "\xFF\xFE", 2)) return ProfileEncoding::utf16le;
    if (startsWith(bytes, "\xFE\xFF", 2)) return ProfileEncoding::utf16be;
    return ProfileEncoding::ansi;
}

bool decodeProfile(const std::string& bytes, const AnsiCodePage& ansi, ProfileEncoding& encoding, std::string& text) {
    encoding = profileEncodingOf(bytes);
    switch (encoding) {
        case ProfileEncoding::utf8:
            // profile_text reads UTF-8 itself, and keeps the bytes it does not change.
            text = bytes.substr(markBytes(encoding));
            return true;
        case ProfileEncoding::ansi:
            // c_str() ends the text at the first NUL, so whatever follows is lost and the
            // comparison below returns false.
            text = toUtf8(ansi.decode(bytes).c_str());
            break;
        case ProfileEncoding::utf16le:
        case ProfileEncoding::utf16be:
            text = toUtf8(unitsOf(bytes, markBytes(encoding), encoding == ProfileEncoding::utf16be).c_str());
            break;
    }
    // The bytes FF FE 41 00 42 decode to "A" and encode to four bytes, not five, so the result is
    // false. The text is filled in even then, and must not be written back.
    return encodeProfile(text, encoding, ansi) == bytes;
}

std::string encodeProfile(const std::string& text, ProfileEncoding encoding, const AnsiCodePage& ansi) {
    switch (encoding) {
        case ProfileEncoding::utf8:
            return Utf8Mark + text;
        case ProfileEncoding::ansi:
            return ansi.encode(toUtf16String(text));
        case ProfileEncoding::utf16le:
            // The mark is added as a unit, so bytesOf puts it in the file's byte order too: FF FE
            // here, FE FF for big-endian.
            return bytesOf(u"\xFEFF" + toUtf16String(text), false);
        case ProfileEncoding::utf16be:
            return bytesOf(u"\xFEFF" + toUtf16String(text), true);
    }
    // Reached only by a value outside the four encodings.
    return {};
}
