#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "formats/format_3color.h"
#include "formats/format_gigascreen.h"
#include "formats/multicolor.h"
#include "formats/format_sna.h"
#include "formats/format_standard.h"
#include "formats/select_format.h"
#include "screen_builder.h"

namespace {

std::string selectedClass(const std::vector<uint8_t>& bytes) {
    Settings settings = testSettings();
    FormatStorage storage;
    Status status = selectFormat(bytes.data(), bytes.size(), settings, storage);
    if (failed(status)) {
        EXPECT_EQ(status.flags, StatusFailed);
        EXPECT_EQ(status.message, nullptr);
        return "none";
    }
    const Format* format = formatIn(storage);
    int32_t width = 0, height = 0;
    format->dimensions(width, height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 192);
    EXPECT_EQ(format->attachedBytes(), bytes.data());
    if (typeid(*format) == typeid(Format_Standard)) return "Format_Standard";
    if (typeid(*format) == typeid(Format_3Color)) return "Format_3Color";
    if (typeid(*format) == typeid(Format_Gigascreen)) return "Format_Gigascreen";
    if (typeid(*format) == typeid(Format_SNA)) return "Format_SNA";
    if (typeid(*format) == typeid(Format_Multitech)) return "Format_Multitech";
    if (typeid(*format) == typeid(Format_TimexMulticolor)) return "Format_TimexMulticolor";
    return typeid(*format).name();
}

// Every size of the detection string and its neighbours. The Hobeta sizes
// reach selection whole when their header is not valid (here: all zero bytes
// carry no checksum 105), so no class takes them.
TEST(SelectFormat, PicksTheClassBySize) {
    struct Case {
        size_t size;
        const char* want;
    } cases[] = {
        {6912, "Format_Standard"},   {6144, "Format_Standard"},   {6913, "Format_Standard"},
        {18432, "Format_3Color"},    {13824, "Format_Gigascreen"}, {12288, "Format_Multitech"},
        {49179, "Format_SNA"},       {131103, "Format_SNA"},
        {6929, "none"},  {6161, "none"},  {6930, "none"},  {18449, "none"}, {13841, "none"}, {12305, "none"},
        {6911, "none"},  {6914, "none"},  {6143, "none"},  {6145, "none"},  {18431, "none"}, {18433, "none"},
        {13823, "none"}, {13825, "none"}, {12287, "none"}, {12289, "none"}, {49178, "none"}, {49180, "none"},
        {131102, "none"}, {131104, "none"}, {0, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(selectedClass(std::vector<uint8_t>(c.size, 0)), c.want) << c.size;
}

TEST(SelectFormat, BorderByteOfEightOrMoreIsNoScreen) {
    std::vector<uint8_t> bytes(6913, 0);
    bytes[6912] = 8;
    EXPECT_EQ(selectedClass(bytes), "none");
    bytes[6912] = 0xFF;
    EXPECT_EQ(selectedClass(bytes), "none");
}

}  // namespace
