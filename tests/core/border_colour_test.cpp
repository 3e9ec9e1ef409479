#include <gtest/gtest.h>

#include <vector>

#include "view/border_colour.h"
#include "viewer_fixture.h"

namespace {

// An index image whose 6912 edge pixels take the given indexes, so many of
// each in turn (the last one for the rest); the inside is 0x77.
std::vector<uint8_t> edgeImage(std::vector<std::pair<uint8_t, int>> counts) {
    std::vector<uint8_t> pixels(PicturePixels, 0x77);
    size_t which = 0;
    int used = 0;
    for (unsigned y = 0; y < 192; ++y)
        for (unsigned x = 0; x < 256; ++x) {
            if (!(x < 8 || x >= 248 || y < 8 || y >= 184)) continue;
            if (used == counts[which].second && which + 1 < counts.size()) {
                ++which;
                used = 0;
            }
            pixels[y * 256 + x] = counts[which].first;
            ++used;
        }
    return pixels;
}

TEST(DominantEdgeColour, BrightAndNormalCountTogetherThenBrightnessDecides) {
    // Mostly bright blue, a few normal blue, some red.
    std::vector<uint8_t> pixels = edgeImage({{2, 1500}, {1, 500}, {9, 6912}});
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintOneField), 9);
    // Red outnumbers each form of blue, but not both together.
    pixels = edgeImage({{2, 3300}, {9, 1800}, {1, 6912}});
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintOneField), 1);
}

TEST(DominantEdgeColour, OnlyTheEightPixelFrameCounts) {
    std::vector<uint8_t> pixels = edgeImage({{3, 6912}});
    for (auto& p : pixels)
        if (p == 0x77) p = 5;  // 42240 inside pixels of colour 5
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintPlainIndexes), 3);
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintOneField), 3);
    // A tie (to the lower index) that any one pixel inside the frame would break.
    pixels = edgeImage({{6, 3456}, {4, 3456}});
    for (auto& p : pixels)
        if (p == 0x77) p = 6;
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintPlainIndexes), 4);
    // 14 pixels across: the left and right eight meet, and each pixel counts
    // once. Six colours of 40 pixels tie; the middle columns' 40 would win
    // if counted twice.
    std::vector<uint8_t> narrow(14 * 20);
    for (unsigned y = 0; y < 20; ++y)
        for (unsigned x = 0; x < 14; ++x)
            narrow[y * 14 + x] = x == 6 || x == 7 ? 7 : static_cast<uint8_t>(1 + (y * 12 + (x < 6 ? x : x - 2)) / 40);
    EXPECT_EQ(dominantEdgeColour(narrow.data(), 14, 20, BorderHintPlainIndexes), 1);
}

TEST(DominantEdgeColour, PlainIndexesTieToTheLowerIndex) {
    std::vector<uint8_t> pixels = edgeImage({{6, 3456}, {4, 3456}});
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintPlainIndexes), 4);
    pixels = edgeImage({{6, 3457}, {4, 3455}});
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintPlainIndexes), 6);
    std::vector<uint8_t> nothing(1, 200);
    EXPECT_EQ(dominantEdgeColour(nothing.data(), 0, 0, BorderHintPlainIndexes), 0);
}

TEST(DominantEdgeColour, GigascreenMixesBothScreensEdgeColours) {
    // Blue on the first screen, red on the second.
    std::vector<uint8_t> pixels = edgeImage({{1 + 16 * 2, 6912}});
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintTwoFields), 33);
    // Three indexes, equally often: green/white, green/bright white, bright
    // green/bright white. Counted field by field: green (4 + 12, normal more
    // often) and white (7 + 15, bright more often).
    pixels = edgeImage({{4 + 16 * 7, 2304}, {4 + 16 * 15, 2304}, {12 + 16 * 15, 2304}});
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintTwoFields), 4 + 16 * 15);
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintPlainIndexes), 4 + 16 * 7);
    // Hints below -51 add only zero fields.
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, -60), 4 + 16 * 15);
}

// A picture in which the line at depth 7 from one side (the innermost line
// of that side's 8-pixel band) holds index 10 and the line at depth 8 (the
// first line outside it) index 9; every other pixel takes one of many
// indexes, each too rare to compete. So the most frequent index is 10 only
// when the band on that side is exactly 8 deep: 7 loses index 10, and 9
// counts index 9 as often, which wins the tie.
enum class Side { left, right, top, bottom };

std::vector<uint8_t> bandDepthProbe(Side side) {
    std::vector<uint8_t> pixels(PicturePixels);
    for (unsigned y = 0; y < 192; ++y)
        for (unsigned x = 0; x < 256; ++x) {
            const bool frame = x < 8 || x >= 248 || y < 8 || y >= 184;
            pixels[y * 256 + x] = static_cast<uint8_t>(frame ? 20 + (x + y) % 50 : 100 + (x + 3 * y) % 100);
        }
    for (unsigned i = 8; i < 184; ++i) {  // along a side, outside the other sides' bands
        if (side == Side::left) pixels[i * 256 + 7] = 10, pixels[i * 256 + 8] = 9;
        if (side == Side::right) pixels[i * 256 + 248] = 10, pixels[i * 256 + 247] = 9;
    }
    for (unsigned i = 8; i < 248; ++i) {
        if (side == Side::top) pixels[7 * 256 + i] = 10, pixels[8 * 256 + i] = 9;
        if (side == Side::bottom) pixels[184 * 256 + i] = 10, pixels[183 * 256 + i] = 9;
    }
    return pixels;
}

TEST(DominantEdgeColour, TheBandIsEightPixelsDeepOnEverySide) {
    for (Side side : {Side::left, Side::right, Side::top, Side::bottom}) {
        const std::vector<uint8_t> pixels = bandDepthProbe(side);
        EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintPlainIndexes), 10) << int(side);
    }
}

TEST(DominantEdgeColour, FieldTiesGoToTheLowerColourAndToNormalBrightness) {
    // Red and cyan equally often: the lower colour, red.
    std::vector<uint8_t> pixels = edgeImage({{5, 3456}, {2, 3456}});
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintOneField), 2);
    // Normal and bright blue equally often: the normal form.
    pixels = edgeImage({{9, 3456}, {1, 3456}});
    EXPECT_EQ(dominantEdgeColour(pixels.data(), 256, 192, BorderHintOneField), 1);
}

uint32_t chosenBorder(std::vector<uint8_t> bytes, int32_t border, RenderOptions view = {false, false, true}) {
    Settings settings = testSettings();
    settings.border = border;
    PlainViewer viewer(std::move(bytes), settings);
    EXPECT_TRUE(viewer.selected);
    viewer.state->invert = view.invert;
    viewer.state->flashPhase = view.flashPhase;
    viewer.state->showAttributes = view.showAttributes;
    renderFrame(*viewer.state, false, false);
    chooseBorderColour(*viewer.state);
    return viewer.state->borderColour;
}

std::vector<uint8_t> standardScreen(uint8_t attribute, size_t size = 6912) {
    std::vector<uint8_t> bytes(size, 0);
    for (int i = 6144; i < 6912; ++i) bytes[i] = attribute;
    return bytes;
}

TEST(ChooseBorderColour, SettingsAndHints) {
    std::vector<uint8_t> bordered = standardScreen(1 << 3, 6913);
    bordered[6912] = 6;
    std::vector<uint8_t> blackBordered = standardScreen(2 << 3, 6913);  // red edges, border byte 0
    std::vector<uint8_t> snapshot(49179, 0);
    snapshot[26] = 4;
    // A Gigascreen picture of paper 2 on the first screen and 3 on the second:
    // its picture colours are mixes, its border colours the palette's own.
    std::vector<uint8_t> gigascreen(13824, 0);
    std::fill(gigascreen.begin() + 6144, gigascreen.begin() + 6912, 2 << 3);
    std::fill(gigascreen.begin() + 6912 + 6144, gigascreen.end(), 3 << 3);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t border;
        uint32_t want;
    } cases[] = {
        {"file's border wins over a colour", bordered, 0x123456, builtInPalette[6]},
        {"snapshot's border wins over auto", snapshot, -17, builtInPalette[4]},
        {"file's black border wins over auto", blackBordered, -17, 0},
        {"fixed colour", standardScreen(0), 0x00ABCDEF, 0x00ABCDEF},
        {"fixed black on red edges", standardScreen(2 << 3), 0, 0},
        {"palette entry 0 on red edges", standardScreen(2 << 3), -16, builtInPalette[0]},
        {"palette entry 7", standardScreen(0), -9, builtInPalette[7]},
        {"Gigascreen palette entry 1", gigascreen, -15, builtInPalette[1]},
        {"Gigascreen palette entry 7", gigascreen, -9, builtInPalette[7]},
        {"Gigascreen automatic mixes", gigascreen, -17, 0xC00060},
        {"automatic -17", standardScreen(2 << 3), -17, builtInPalette[2]},
        {"automatic -1000", standardScreen(2 << 3), -1000, builtInPalette[2]},
        {"-8..-1 are automatic", standardScreen(3 << 3), -8, builtInPalette[3]},
        {"-1 is automatic", standardScreen(0x40 | 3 << 3), -1, builtInPalette[11]},
    };
    for (Case& c : cases) EXPECT_EQ(chosenBorder(c.bytes, c.border), c.want) << c.name;
}

// The border comes from the plain picture: neither inverted nor in the
// second flash phase, but with attributes on or off as the viewer has them.
TEST(ChooseBorderColour, FollowsThePlainPictureWithTheViewersAttributeSwitch) {
    const std::vector<uint8_t> flashing = standardScreen(0x80 | 2 << 3);  // flashing red paper, black ink
    EXPECT_EQ(chosenBorder(flashing, -17), builtInPalette[2]);
    EXPECT_EQ(chosenBorder(flashing, -17, {true, false, true}), builtInPalette[2]) << "inverted";
    EXPECT_EQ(chosenBorder(flashing, -17, {false, true, true}), builtInPalette[2]) << "second flash phase";
    // Attributes off: every cell takes bwattr 7 (white ink on black paper).
    EXPECT_EQ(chosenBorder(flashing, -17, {false, false, false}), builtInPalette[0]) << "attributes off";
}

TEST(ChooseBorderColour, NothingBeforeTheFrameIsReady) {
    PlainViewer viewer(standardScreen(0));
    viewer.state->frameState = frameUnavailable;
    viewer.state->borderColour = 0x42;
    chooseBorderColour(*viewer.state);
    EXPECT_EQ(viewer.state->borderColour, 0x42u);
}

}  // namespace
