// Character sets shown as a sheet of their characters.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "formats/format_font.h"
#include "formats/select_format.h"
#include "rgb_picture.h"
#include "screen_builder.h"

namespace {

// Renders generated byte arrays through the 8-wide font reader and compares each pixel with one
// worked out from the bytes. It then checks which sizes detection scores zero and which extensions
// select a font class.
const RenderOptions plain{false, false, true}, inverted{true, false, true};

// 32 characters a row in file order, white on black, black past the last.
TEST(FontSheet, CharactersInFileOrderThirtyTwoARow) {
    const Settings settings = testSettings();
    Format_Font8 format;
    // One character, three full rows, one character into a fourth row, 256 characters, and the
    // maximum of 8192.
    for (size_t size : {8, 768, 776, 2048, 65536}) {
        const std::vector<uint8_t> bytes = randomBytes(size, uint32_t(size));
        for (RenderOptions options : {plain, inverted}) {
            const RgbPicture got = renderRgb(format, bytes, options, settings);
            ASSERT_EQ(got.width, 256);
            // Rounds up to whole rows: 776 bytes give 4 rows, so 32 pixels.
            ASSERT_EQ(size_t(got.height), (size + 255) / 256 * 8) << size;
            expectPixels(got, [&](int x, int y) {
                const size_t character = size_t(y / 8) * 32 + x / 8;
                // The bounds test comes first, so blank cells never read past the bytes. Bit 7 is
                // the leftmost pixel.
                const bool set = character < size / 8 && (bytes[character * 8 + y % 8] >> (7 - x % 8)) & 1;
                // Inverting also turns the blank cells after the last character white.
                return set != options.invert ? 0xFFFFFFu : 0u;
            }, std::to_string(size) + (options.invert ? " inverted" : ""));
        }
    }
}

// Only whole characters, and at most 8192 of them; only the name makes a font.
TEST(FontSheet, WhatIsRefusedAndWhatNamesOne) {
    const Settings settings = testSettings();
    // Empty, three sizes not divisible by 8, and 8193 characters.
    for (size_t size : {0, 7, 769, 772, 65544}) {
        const std::vector<uint8_t> bytes(size, 0x18);
        Format_Font8 format;
        format.attach(bytes.data(), bytes.size());
        // Starts nonzero so that the zero must come from detect, which reports refusal by score
        // and not by status.
        int32_t score = 1;
        EXPECT_FALSE(failed(format.detect(settings, score)));
        EXPECT_EQ(score, 0) << size;
    }
    const struct {
        const char* extension;
        const std::type_info* chosen;
    } cases[] = {{"ch8", &typeid(Format_Font8)}, {"ch6", &typeid(Format_Font6)}, {"ch4", &typeid(Format_Font4)},
                 {"", nullptr},                  {"bin", nullptr},               {"ch$", nullptr}};
    // The same bytes serve every case, so only the extension can change the outcome.
    const std::vector<uint8_t> bytes(2048, 0x3C);
    for (const auto& c : cases) {
        FormatStorage storage;
        const Status status = selectNamedFormat(bytes.data(), bytes.size(), settings, c.extension, storage);
        if (!c.chosen) {
            EXPECT_TRUE(failed(status)) << c.extension;
            continue;
        }
        ASSERT_FALSE(failed(status)) << c.extension;
        EXPECT_EQ(typeid(*formatIn(storage)), *c.chosen) << c.extension;
        formatIn(storage)->detach();
    }
}

}  // namespace
