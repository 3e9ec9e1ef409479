// The about text both options dialogs show: every family of files the
// viewer opens is named, the step keys say what they step, and the text
// fits the Windows dialog's box (eight lines of at most 80 characters; a
// longer line wraps and pushes the last one out of sight).
#include <gtest/gtest.h>

#include <string>

#include "view/about_text.h"

TEST(AboutText, NamesEveryFamilyAndFitsTheBox) {
    const std::string text = AboutText;
    const char* const named[] = {"Gigascreen", "three-colour", "multicolour", "Timex", "Next", "SXG",
                                 "SNA",        "Z80",          "SZX",         "TAP",   "TZX",  "TRD",
                                 "SCL",        "+3 disks",     "Hobeta",      "+3DOS", ". and , a tape's or disk's screens"};
    for (const char* name : named) EXPECT_NE(text.find(name), std::string::npos) << name;
    size_t lines = 0;
    for (size_t start = 0; start <= text.size(); ++lines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_LE(lines, 8u);
}
