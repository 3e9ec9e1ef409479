// The configuration file's text read and changed as the Windows profile
// calls do, for platforms without them.
#include <gtest/gtest.h>

#include <string>

#include "settings/profile_text.h"

namespace {

// Near misses surround the entries looked up: a zoom in earlier sections, a section and a key that
// merely begin with the wanted name, and keys inside comments. Line ends are mixed, \n beside
// \r\n, and spaces stand around some names and values, so a reader has to trim both sides and drop
// the \r. The last line has no line end; a line added after it would take that case away from the
// tail lookup.
const std::string sample =
    "; comment=not a key\n"
    "[Other]\n"
    "zoom=99\n"
    "[mirel_old]\n"
    "zoom=1\n"
    "[ mirel ]\r\n"
    "zoomed=2\n"
    "  Zoom = 12 \r\n"
    "plus=+5\n"
    "; zoom=5\n"
    "border=-17\n"
    "bwattr=7x\n"
    "palette=Soft ≈ grün\n"
    "empty=\n"
    "eq=a=b\n"
    "\n"
    "[palette_soft]\n"
    "; 0=FFFFFF\n"
    "0=000000\n"
    " 1 = 2030A0\n"
    "[last]\n"
    "tail=1";

// An absent key and an empty value both come back as an empty string, so callers must look at
// found to tell them apart. A caller may lower capacity to try a value that does not fit, but must
// not raise it above 64, the size of the local buffer.
std::u16string stringOf(const std::string& text, const char16_t* section, const char16_t* key, bool& found,
                        size_t capacity = 64) {
    char16_t out[64];
    found = profileString(text, section, key, out, capacity);
    return found ? std::u16string(out) : std::u16string();
}

TEST(ProfileText, StringsAsTheProfileCallsReadThem) {
    const struct {
        const char16_t* section;
        const char16_t* key;
        bool found;
        std::u16string value;
    } cases[] = {
        {u"mirel", u"zoom", true, u"12"},          // any case, trimmed, CR dropped
        {u"MIREL", u"ZOOM", true, u"12"},
        {u"other", u"zoom", true, u"99"},          // each section its own
        {u"mirel", u"palette", true, u"Soft ≈ grün"},
        {u"mirel", u"empty", true, u""},
        {u"mirel", u"eq", true, u"a=b"},           // the first '=' ends the name
        {u"mirel", u"zoomed", true, u"2"},         // a key that only starts like another
        {u"mirel", u"zoo", false, u""},
        {u"mirel_old", u"zoom", true, u"1"},       // and a section
        {u"mire", u"zoom", false, u""},
        {u"mirel", u"comment", false, u""},        // comments are no keys
        {u"mirel", u"missing", false, u""},
        {u"nowhere", u"zoom", false, u""},
        {u"palette_soft", u"1", true, u"2030A0"},
        {u"last", u"tail", true, u"1"},            // the text's last line, without its end
    };
    for (const auto& c : cases) {
        bool found;
        // This call sets found, so it has to come before the check that reads it.
        EXPECT_EQ(stringOf(sample, c.section, c.key, found), c.value);
        EXPECT_EQ(found, c.found);
    }
    bool found;
    // "Soft ≈ grün" is 11 UTF-16 units and its closing 0 makes 12, so a capacity of 11 is one
    // short and the whole value is refused.
    stringOf(sample, u"mirel", u"palette", found, 11);
    EXPECT_FALSE(found) << "a value that does not fit";
}

TEST(ProfileText, NumbersAsGetPrivateProfileIntReadsThem) {
    EXPECT_EQ(profileInt(sample, u"mirel", u"zoom", 4), 12);
    EXPECT_EQ(profileInt(sample, u"mirel", u"border", 0), -17);
    EXPECT_EQ(profileInt(sample, u"mirel", u"plus", 0), 5) << "a plus sign";
    EXPECT_EQ(profileInt(sample, u"mirel", u"bwattr", 0), 7) << "the digits it starts with";
    // The key exists, so its value counts as 0 when no digit starts it; the default of 5 comes
    // back only when the key or its section is absent, as in the next two checks.
    EXPECT_EQ(profileInt(sample, u"mirel", u"palette", 5), 0) << "no digits";
    EXPECT_EQ(profileInt(sample, u"mirel", u"missing", 5), 5);
    EXPECT_EQ(profileInt(sample, u"nowhere", u"zoom", 5), 5);
}

TEST(ProfileText, ASectionsLinesAsGetPrivateProfileSectionGivesThem) {
    char16_t out[64];
    // The count covers each line with its own 0 but not the final 0: 8 + 1 + 8 + 1 = 18, leaving
    // out[18] as the closing 0. The comment line in the section is left out and " 1 = 2030A0"
    // comes back trimmed.
    const size_t units = profileSection(sample, u"palette_soft", out, 64);
    // The length is given because the text holds zeros, at which a plain literal would stop. An
    // octal escape takes at most three digits, so \0001 is a 0 followed by the character 1.
    EXPECT_EQ(std::u16string(out, units), std::u16string(u"0=000000\0001=2030A0\0", 18));
    EXPECT_EQ(out[units], 0);
    EXPECT_EQ(profileSection(sample, u"nowhere", out, 64), 0u);
    // The first line alone needs 9 units and would fit in 12, yet the answer is 0: a section is
    // given whole or not at all.
    EXPECT_EQ(profileSection(sample, u"palette_soft", out, 12), 0u) << "lines that do not fit";
    EXPECT_EQ(profileSection(sample, u"palette_soft", out, 19), 18u) << "lines that exactly fill it";
    EXPECT_EQ(std::u16string(out, 19), std::u16string(u"0=000000\0001=2030A0\0\0", 19));
    EXPECT_EQ(profileSection(sample, u"palette_soft", out, 18), 0u) << "a unit short of the last 0";
}

TEST(ProfileText, TheSectionsNames) {
    // Names come in the order of the text, trimmed, and in the file's own spelling.
    EXPECT_EQ(profileSectionNames(sample), (std::vector<std::u16string>{u"Other", u"mirel_old", u"mirel", u"palette_soft", u"last"}));
    EXPECT_TRUE(profileSectionNames("; [no]\nx=[1]\n").empty());
}

TEST(ProfileText, SettingAKeyKeepsEverythingElse) {
    // Every row writes the value 8. The rows differ in where the key lands: over its own line,
    // after the last key of its section but before the blank line that follows, or in a section
    // added at the end.
    const struct {
        const char* what;
        std::string before;
        const char16_t* section;
        const char16_t* key;
        std::string after;
    } cases[] = {
        {"its own line", "; c\n[mirel]\nzoom=12\nborder=1\n", u"mirel", u"ZOOM", "; c\n[mirel]\nzoom=8\nborder=1\n"},
        {"its line, as the file spells it", "[mirel]\n Zoom = 12\r\n", u"mirel", u"zoom", "[mirel]\nZoom=8\r\n"},
        {"end of its section", "[mirel]\nzoom=12\n\n[other]\nx=1\n", u"mirel", u"fresh",
         "[mirel]\nzoom=12\nfresh=8\n\n[other]\nx=1\n"},
        {"a new section", "[other]\nx=1", u"mirel", u"zoom", "[other]\nx=1\n[mirel]\nzoom=8\n"},
        {"an empty text", "", u"mirel", u"zoom", "[mirel]\nzoom=8\n"},
        {"a last line without its end", "[mirel]\nx=1", u"mirel", u"zoom", "[mirel]\nx=1\nzoom=8\n"},
        {"a section with no keys", "[mirel]\n[other]\n", u"mirel", u"zoom", "[mirel]\nzoom=8\n[other]\n"},
        {"a new line ends as the file's lines", "[mirel]\r\nx=1", u"mirel", u"zoom", "[mirel]\r\nx=1\r\nzoom=8\r\n"},
        {"a new section too", "[other]\r\nx=1", u"mirel", u"zoom", "[other]\r\nx=1\r\n[mirel]\r\nzoom=8\r\n"},
    };
    for (const auto& c : cases) {
        std::string text = c.before;
        // The text is changed in place, so each row works on a copy of its before.
        setProfileString(text, c.section, c.key, u"8");
        EXPECT_EQ(text, c.after) << c.what;
    }
    std::string text = "[mirel]\n";
    setProfileString(text, u"mirel", u"palette", u"grün");
    bool found;
    EXPECT_EQ(stringOf(text, u"mirel", u"palette", found), u"grün") << "UTF-8 there and back";
}

}  // namespace
