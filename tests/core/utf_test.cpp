// File names and settings text between UTF-8 and UTF-16: what is no UTF-8 is
// refused whole, never read as some other character.
#include <gtest/gtest.h>

#include <string>

#include "foundation/utf.h"

namespace {

struct Decoding {
    const char* what;
    std::string bytes;
    // No row has empty bytes, since an accepted empty text could not be told from a refusal.
    std::u16string wanted;  // empty: refused
};

TEST(Utf, DecodesUtf8AndRefusesWhatIsNot) {
    // The overlong rows carry a real code point in too many bytes: C0 AF holds the bits of 0x2F,
    // the slash, which UTF-8 writes as one byte.
    const Decoding rows[] = {
        {"ASCII", "a.scr", u"a.scr"},
        {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
        {"three bytes, the last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"four bytes, the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"Latin-1", "caf\xE9.scr", u""},
        {"a lead byte without its continuation", "\xC3.", u""},
        {"a cut character at the end", "a\xE2\x82", u""},
        {"a continuation byte alone", "\x80", u""},
        {"an overlong slash", "\xC0\xAF", u""},
        {"an overlong of three bytes", "\xE0\x80\xAF", u""},
        {"an overlong of four bytes", "\xF0\x80\x80\xAF", u""},
        {"a surrogate", "\xED\xA0\x80", u""},
        {"the last surrogate", "\xED\xBF\xBF", u""},
        {"beyond the last code point", "\xF4\x90\x80\x80", u""},
        {"a five-byte lead", "\xF8\x88\x80\x80\x80", u""},
        {"a lead byte no UTF-8 has, before what would be a character", "\xFC\x8F\xBF\xBF", u""},
    };
    // The whole result is compared, so the cut character must yield nothing at all, not the "a"
    // before it.
    for (const Decoding& row : rows) EXPECT_EQ(toUtf16String(row.bytes), row.wanted) << row.what;
}

TEST(Utf, KeepsRoomForTheTerminator) {
    // Filled with non-zero units, so the terminator read below has to come from the call.
    char16_t out[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_TRUE(toUtf16("abc", 0, 3, out, 4));
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_FALSE(toUtf16("abcd", 0, 4, out, 4)) << "four units and the terminator do not fit in four";
    // Two letters and a pair are four units, five with the terminator; stopping at three would
    // leave half a pair.
    EXPECT_FALSE(toUtf16("ab\xF0\x9F\x98\x80", 0, 6, out, 4)) << "a surrogate pair split by the end";
}

// Rows sit on both sides of each length change: U+007F is the last of one byte, U+07FF of two, and
// U+10000 the first of four.
TEST(Utf, EncodesEveryLength) {
    const struct {
        std::u16string text;
        std::string wanted;
    } rows[] = {
        {u"a", "a"},
        {u"\u007F", "\x7F"},
        {u"\u0080", "\xC2\x80"},
        {u"\u03FF", "\xCF\xBF"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\uFFFD", "\xEF\xBF\xBD"},
        {u"\U00010000", "\xF0\x90\x80\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(toUtf8(row.text.c_str()), row.wanted);
        EXPECT_EQ(toUtf16String(row.wanted), row.text) << "and back";
    }
}

}  // namespace
