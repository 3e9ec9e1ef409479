/*
 * Checks that a settings file can be decoded, changed in one value and encoded again with its
 * other bytes intact, in each supported encoding. decodeProfile reports the encoding it found, and
 * encodeProfile needs that same value to write the text back. Input that could not make the round
 * trip has to be refused at decoding, before anything is changed.
 */
#include "settings/profile_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/profile_text.h"

namespace {

// A stand-in for the system's code page: Latin-1, without a character for 0x81.
std::u16string latinDecode(const std::string& bytes) {
    std::u16string text;
    // The cast comes first because char may be signed: 0xE9 must become U+00E9 and not U+FFE9.
    for (const char c : bytes) text += uint8_t(c) == 0x81 ? u'\xFFFD' : char16_t(uint8_t(c));
    return text;
}

std::string latinEncode(const std::u16string& text) {
    std::string bytes;
    // U+FFFD turns into '?' here, so byte 0x81 does not survive the way there and back.
    for (const char16_t unit : text) bytes += unit < 0x100 ? char(unit) : '?';
    return bytes;
}

const AnsiCodePage latin{latinDecode, latinEncode};

// The units' bytes with the UTF-16 mark, low byte first or high byte first.
std::string utf16(const std::u16string& units, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : units) {
        const char pair[2] = {char(bigEndian ? u >> 8 : u & 0xFF), char(bigEndian ? u & 0xFF : u >> 8)};
        // Appended with its length, because ASCII characters have a zero byte in each pair that
        // would end a C string.
        bytes.append(pair, 2);
    }
    return bytes;
}

TEST(ProfileEncoding, EachEncodingReadsAsItsTextAndChangesInItsOwnForm) {
    const struct {
        const char* what;
        std::string before;  // [mirel] zoom=12 and a note "café"
        // The mark at the start decides, not the content: a lone 0xE9 after the UTF-8 mark still
        // counts as utf8 and must come back as that one byte.
        ProfileEncoding encoding;
        std::string after;  // the same with zoom=8
    } cases[] = {
        {"ANSI", "[mirel]\r\nzoom=12\r\n; caf\xE9\r\n", ProfileEncoding::ansi, "[mirel]\r\nzoom=8\r\n; caf\xE9\r\n"},
        {"UTF-8", "\xEF\xBB\xBF[mirel]\r\nzoom=12\r\n; caf\xC3\xA9\r\n", ProfileEncoding::utf8,
         "\xEF\xBB\xBF[mirel]\r\nzoom=8\r\n; caf\xC3\xA9\r\n"},
        {"UTF-8 that is not all UTF-8", "\xEF\xBB\xBF[mirel]\nzoom=12\n; caf\xE9\n", ProfileEncoding::utf8,
         "\xEF\xBB\xBF[mirel]\nzoom=8\n; caf\xE9\n"},
        {"UTF-16, low byte first", utf16(u"[mirel]\r\nzoom=12\r\n; caf\u00E9\r\n", false), ProfileEncoding::utf16le,
         utf16(u"[mirel]\r\nzoom=8\r\n; caf\u00E9\r\n", false)},
        {"UTF-16, high byte first", utf16(u"[mirel]\r\nzoom=12\r\n; caf\u00E9 \U0001F600\r\n", true),
         ProfileEncoding::utf16be, utf16(u"[mirel]\r\nzoom=8\r\n; caf\u00E9 \U0001F600\r\n", true)},
        {"no file yet", "", ProfileEncoding::ansi, "[mirel]\nzoom=8\n"},
    };
    for (const auto& c : cases) {
        ProfileEncoding encoding{};
        std::string text;
        ASSERT_TRUE(decodeProfile(c.before, latin, encoding, text)) << c.what;
        EXPECT_EQ(encoding, c.encoding) << c.what;
        // An empty file has no zoom, so the default 0 is expected there and 12 elsewhere.
        EXPECT_EQ(profileInt(text, u"mirel", u"zoom", 0), 12 * !c.before.empty()) << c.what;
        setProfileString(text, u"mirel", u"zoom", u"8");
        EXPECT_EQ(encodeProfile(text, encoding, latin), c.after) << c.what;
    }
}

TEST(ProfileEncoding, TextThatWouldNotComeBackTheSameIsRefused) {
    const struct {
        const char* what;
        // Strings holding a NUL are built with an explicit length, 20 bytes or 15 units, since
        // they would otherwise end at the NUL and the case would test nothing.
        std::string bytes;
    } cases[] = {
        {"a byte the code page has no character for", "[mirel]\nzoom=1\n; \x81\n"},
        {"a NUL", std::string("[mirel]\nzoom=1\n\0; x\n", 20)},
        {"half a UTF-16 unit", utf16(u"[mirel]\nzoom=1\n", false) + "x"},
        {"half a UTF-16 pair", utf16(u"[mirel]\nzoom=1\n; \xD83D\n", true)},
        {"a NUL in UTF-16", utf16(std::u16string(u"[mirel]\n\0zoom=1\n", 15), false)},
    };
    for (const auto& c : cases) {
        ProfileEncoding encoding{};
        std::string text;
        EXPECT_FALSE(decodeProfile(c.bytes, latin, encoding, text)) << c.what;
    }
}

}  // namespace
