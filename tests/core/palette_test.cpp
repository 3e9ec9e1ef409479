/*
 * Checks how sixteen colours are read from a configuration section's text, and which section names
 * count as palettes. sectionText builds the text, sixteenEntries fills it with a palette in which
 * one line can be swapped, and parsePalette fills the colours or refuses. Entries must stand in
 * key order from 0 to F.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/palette.h"

namespace {

// Section text as the platform returns it: each line NUL-terminated, and an
// empty line at the end.
std::u16string sectionText(std::initializer_list<std::u16string> lines) {
    // Appending a character keeps the NUL inside the string. With no lines, the final NUL alone
    // makes an empty first line.
    std::u16string text;
    for (const auto& line : lines) text += line + u'\0';
    return text + u'\0';
}

// The parameter replaces the entry at index 10, key A. The last line follows a complete palette,
// so it must not make parsing fail.
std::u16string sixteenEntries(std::u16string tenth = u"A=0a0B0c") {
    return sectionText({u"0=000000", u"1=0000C0", u"2=C00000", u"3=C000C0 black and more", u"  4=00c000",
                        u"\t5=00C0C0", u"6=C0C0001", u"7=C0C0C0", u"8=000000", u"9=0000F0", tenth, u"B=F000F0",
                        u"C=00F000", u"D=00F0F0", u"E=F0F000", u"F=F0F0F0", u"garbage after the sixteenth"});
}

TEST(ParsePalette, SixteenEntriesInOrder) {
    std::u16string text = sixteenEntries();
    uint32_t colours[16] = {};
    ASSERT_TRUE(parsePalette(colours, text.c_str()));
    EXPECT_EQ(colours[2], 0xC00000u);
    EXPECT_EQ(colours[3], 0xC000C0u);   // text after the digits is ignored
    EXPECT_EQ(colours[4], 0x00C000u);   // leading spaces, lower-case digits
    EXPECT_EQ(colours[5], 0x00C0C0u);   // leading tab
    EXPECT_EQ(colours[6], 0xC0C000u);   // a seventh digit is ignored
    EXPECT_EQ(colours[10], 0x0A0B0Cu);
    EXPECT_EQ(colours[15], 0xF0F0F0u);
}

TEST(ParsePalette, Rejects) {
    // Keys are stricter than digits: a lower-case a is no key, though 0a0B0c passes as digits.
    // Each key must match its position, so B in A's place is refused.
    struct Case {
        const char* name;
        std::u16string text;
    } cases[] = {
        {"space before '='", sixteenEntries(u"A =0A0B0C")},
        {"five digits", sixteenEntries(u"A=0A0B0")},
        {"lower-case key", sixteenEntries(u"a=0A0B0C")},
        {"wrong order", sectionText({u"1=000000", u"0=000000"})},
        {"missing entry", sixteenEntries(u"B=0A0B0C")},
        {"not a digit", sixteenEntries(u"A=0A0B0G")},
        {"empty", sectionText({})},
        {"fifteen entries",
         sectionText({u"0=000000", u"1=000000", u"2=000000", u"3=000000", u"4=000000", u"5=000000", u"6=000000",
                      u"7=000000", u"8=000000", u"9=000000", u"A=000000", u"B=000000", u"C=000000", u"D=000000",
                      u"E=000000"})},
    };
    for (const Case& c : cases) {
        uint32_t colours[16] = {};
        EXPECT_FALSE(parsePalette(colours, c.text.c_str())) << c.name;
    }
}

TEST(ParsePalette, PunctuationAfterNineCountsAsTenToFifteen) {
    // The characters ':' to '?' follow '9', so their distance from '0' is 10 to 15. In :=:;<=>?
    // the first ':' is key 10, the '=' after it separates, and the later '=' is digit 13.
    std::u16string text = sectionText({u"0=000000", u"1=000000", u"2=000000", u"3=000000", u"4=000000", u"5=000000",
                                       u"6=000000", u"7=000000", u"8=000000", u"9=000000", u":=:;<=>?", u"B=000000",
                                       u"C=000000", u"D=000000", u"E=000000", u"?=000000"});
    uint32_t colours[16] = {};
    ASSERT_TRUE(parsePalette(colours, text.c_str()));
    EXPECT_EQ(colours[10], 0xABCDEFu);
}

TEST(PaletteSectionName, PrefixAndLength) {
    // The prefix is 8 units and at least one more must follow; 8 + 41 = 49 is still accepted.
    struct Case {
        std::u16string name;
        bool listed;
    } cases[] = {
        {u"palette_", false},
        {u"palette_x", true},
        {u"Palette_x", false},
        {u"palette_" + std::u16string(41, u'y'), true},   // 49 units
        {u"palette_" + std::u16string(42, u'y'), false},  // 50 units
        {u"pal", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isPaletteSectionName(c.name.c_str()), c.listed) << c.name.size();
}

}  // namespace
