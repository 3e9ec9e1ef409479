#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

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
    if (typeid(*format) == typeid(Format_Standard)) return "Format_Standard";
    return typeid(*format).name();
}

TEST(SelectFormat, PicksTheClassBySize) {
    struct Case {
        size_t size;
        const char* want;
    } cases[] = {
        {6912, "Format_Standard"}, {6144, "Format_Standard"}, {6913, "Format_Standard"},
        {6911, "none"},            {6914, "none"},            {6145, "none"},
        {6143, "none"},            {0, "none"},               {6929, "none"},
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
