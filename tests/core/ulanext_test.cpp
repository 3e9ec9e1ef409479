// Next screens saved with their ULANext palette: each ink mask's split of
// the attribute, pixel by pixel against the rule written out here (ink =
// attribute AND mask from the inks, paper = the attribute past the mask's
// bits from the papers after them, or the fallback colour when every
// attribute is an ink); the border entries; which files are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "formats/format_ulanext.h"
#include "formats/select_format.h"
#include "rgb_picture.h"
#include "screen_builder.h"
#include "ulanext_files.h"

namespace {

uint32_t rgbOf9(unsigned c) {
    auto level = [](unsigned v) { return uint32_t(std::lround(v * 255.0 / 7)); };
    return level(c >> 6 & 7) << 16 | level(c >> 3 & 7) << 8 | level(c & 7);
}

unsigned onesIn(unsigned mask) {
    unsigned n = 0;
    for (; mask; mask >>= 1) n += mask & 1;
    return n;
}

uint32_t entry(const std::vector<uint8_t>& file, unsigned i) {
    return rgbOf9(unsigned(file[6913 + 2 * i]) << 1 | (file[6914 + 2 * i] & 1));
}

uint32_t fallbackOf(const std::vector<uint8_t>& file) {
    const unsigned c = file.back();
    return rgbOf9(c << 1 | ((c & 3) ? 1 : 0));
}

// What pixel (x, y) shows under attribute `a`.
uint32_t expectedColour(const std::vector<uint8_t>& file, unsigned x, unsigned y, uint8_t a, bool invert) {
    const unsigned mask = file[6912];
    const bool ink = pixelSet(file, 0, x, y) != invert;
    if (ink) return entry(file, a & mask);
    if (mask == 255) return fallbackOf(file);
    return entry(file, mask + 1 + (a >> onesIn(mask)));
}

}  // namespace

TEST(UlaNext, EveryMaskSplitsTheAttributeIntoItsInksAndPapers) {
    const struct {
        uint8_t mask;
        size_t size;
    } cases[] = {{1, 7173}, {3, 7049}, {7, 6993}, {15, 6977}, {31, 6993}, {63, 7049}, {127, 7173}, {255, 7426}};
    Settings settings = testSettings();
    settings.bwattr = 0x9D;
    for (const auto& c : cases) {
        const std::string what = "mask " + std::to_string(c.mask);
        const std::vector<uint8_t> file = ulaNextFile(c.mask, 100 + c.mask);
        ASSERT_EQ(file.size(), c.size) << what;
        FormatStorage storage;
        ASSERT_FALSE(failed(selectFormat(file.data(), file.size(), settings, storage))) << what;
        EXPECT_EQ(typeid(*formatIn(storage)), typeid(Format_UlaNext)) << what;
        formatIn(storage)->detach();
        Format_UlaNext format;
        for (const RenderOptions options : {RenderOptions{false, false, true}, RenderOptions{true, true, true},
                                            RenderOptions{false, false, false}}) {
            const RgbPicture got = renderRgb(format, file, options, settings);
            ASSERT_EQ(got.width, 256) << what;
            ASSERT_EQ(got.height, 192) << what;
            expectPixels(got, [&](int x, int y) {
                const uint8_t a = options.showAttributes ? file[cellAttributeOffset(x, y)] : settings.bwattr;
                return expectedColour(file, x, y, a, options.invert);
            }, what + (options.invert ? " inverted" : "") + (options.showAttributes ? "" : " attributes off"));
            // The border is paper entry 128 + colour where the file holds it, else the fallback.
            const unsigned papers = c.mask == 255 ? 0 : 256u / (c.mask + 1u);
            for (unsigned b = 0; b < 8; ++b) {
                const uint32_t want = c.mask == 255 ? fallbackOf(file)
                                      : b < papers  ? entry(file, c.mask + 1 + b)
                                                    : settings.paletteColours[b];
                EXPECT_EQ(got.borderColours[b], want) << what << " border " << b;
            }
        }
        EXPECT_FALSE(format.hasFlash({false, false, true}, settings)) << what;
    }
}

// Every attribute shown, every ink unlike the fallback: the papers take the
// ink nearest to it, the one colour of 257 that cannot have its own slot.
TEST(UlaNext, AFallbackUnlikeEveryInkOfAFullScreen) {
    std::vector<uint8_t> file = ulaNextFile(255, 7);
    // Attribute 255 only in the last cell.
    for (unsigned i = 0; i < 768; ++i) file[6144 + i] = uint8_t(i == 767 ? 255 : i % 255);
    for (unsigned i = 0; i < 256; ++i) file[6913 + 2 * i] = uint8_t(i), file[6914 + 2 * i] = 0;  // 9-bit 2i
    file.back() = 0x01;  // 9-bit 3: odd, so no ink's
    uint32_t nearest = 0;
    double best = 1e9;
    for (unsigned i = 0; i < 256; ++i) {
        const uint32_t a = entry(file, i), f = fallbackOf(file);
        double d = 0;
        for (int s = 0; s < 24; s += 8) d += std::pow(double(a >> s & 255) - double(f >> s & 255), 2);
        if (d < best) best = d, nearest = a;
    }
    Format_UlaNext format;
    const RgbPicture got = renderRgb(format, file, {false, false, true}, testSettings());
    expectPixels(got, [&](int x, int y) {
        return pixelSet(file, 0, x, y) ? entry(file, file[cellAttributeOffset(x, y)]) : nearest;
    }, "nearest ink");
    // The border has no slot to share: the fallback colour itself.
    for (unsigned b = 0; b < 8; ++b) EXPECT_EQ(got.borderColours[b], fallbackOf(file)) << "border " << b;
    // With one attribute shown nowhere, its slot is the fallback's own.
    for (unsigned i = 0; i < 768; ++i) file[6144 + i] = uint8_t(i % 255);
    const RgbPicture spare = renderRgb(format, file, {false, false, true}, testSettings());
    expectPixels(spare, [&](int x, int y) {
        return pixelSet(file, 0, x, y) ? entry(file, file[cellAttributeOffset(x, y)]) : fallbackOf(file);
    }, "a spare slot");
}

TEST(UlaNext, WhatIsRefused) {
    const Settings settings = testSettings();
    auto accepted = [&](const std::vector<uint8_t>& file) {
        Format_UlaNext format;
        format.attach(file.data(), file.size());
        int32_t score = 0;
        format.detect(settings, score);
        return score > 0;
    };
    const std::vector<uint8_t> good = ulaNextFile(15, 3), full = ulaNextFile(255, 4);
    ASSERT_TRUE(accepted(good));
    ASSERT_TRUE(accepted(full));
    std::vector<uint8_t> withPriority = good;
    withPriority[6914] |= 0x80;
    EXPECT_TRUE(accepted(withPriority)) << "the priority bit";
    for (int bit = 1; bit < 7; ++bit) {
        std::vector<uint8_t> notEntry = good;
        notEntry[6912 + 2 * 32] |= uint8_t(1 << bit);  // the last entry's second byte
        EXPECT_FALSE(accepted(notEntry)) << "bit " << bit;
        std::vector<uint8_t> notFull = full;
        notFull[6914] |= uint8_t(1 << bit);
        EXPECT_FALSE(accepted(notFull)) << "full ink, bit " << bit;
    }
    // The fallback byte is a colour, not an entry's second byte.
    std::vector<uint8_t> anyFallback = full;
    anyFallback.back() = 0xFE;
    EXPECT_TRUE(accepted(anyFallback));
    for (uint8_t mask : {0, 2, 5, 16, 0x7E, 0x80, 0xFE}) {
        std::vector<uint8_t> wrongMask = good;
        wrongMask[6912] = mask;
        EXPECT_FALSE(accepted(wrongMask)) << "mask " << int(mask);
    }
    // Masks of another entry count than the size holds.
    std::vector<uint8_t> otherCount = good;
    otherCount[6912] = 7;
    EXPECT_FALSE(accepted(otherCount));
    EXPECT_FALSE(accepted(std::vector<uint8_t>(good.begin(), good.end() - 1)));
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(accepted(longer));
    EXPECT_FALSE(accepted(std::vector<uint8_t>(good.begin(), good.begin() + 6912)));
}
