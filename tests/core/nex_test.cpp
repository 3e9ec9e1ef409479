// NEX files' loading screens: each kind the header names, pixel by pixel
// against its layout written out here, stepped through in the file's order
// at each one's size, with the file's palette (or the default) and border;
// files without a screen shown, or whose blocks do not fit, refused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "container_files.h"
#include "containers/container_screen.h"
#include "nex_files.h"
#include "rgb_picture.h"
#include "view/border_colour.h"
#include "viewer_fixture.h"

namespace {

uint32_t rgbOf9(unsigned c) {
    auto level = [](unsigned v) { return uint32_t(std::lround(v * 255.0 / 7)); };
    return level(c >> 6 & 7) << 16 | level(c >> 3 & 7) << 8 | level(c & 7);
}
uint32_t rgbOf8(unsigned c) { return rgbOf9(c << 1 | ((c & 3) ? 1 : 0)); }

// Palette entry i of the file, or of the default palette without one.
uint32_t paletteColour(const NexFixture& f, unsigned i) {
    if (!f.paletteAt) return rgbOf8(i);
    return rgbOf9(unsigned(f.bytes[f.paletteAt + 2 * i]) << 1 | (f.bytes[f.paletteAt + 2 * i + 1] & 1));
}

struct ExpectedScreen {
    const char* what;
    uint32_t width, height;
    std::function<uint32_t(unsigned, unsigned)> pixel;
};

// The viewer's record on the file, its screens in turn: each at its size,
// every pixel, and the border the viewer chose.
// Inverted, every colour is its complement.
void expectScreens(const NexBytes& file, const std::vector<ExpectedScreen>& screens, uint32_t border,
                   bool invert = false, bool aLayoutsSize = false) {
    PlainViewer viewer(file);
    ASSERT_EQ(viewer.selected, aLayoutsSize) << "a layout of its own";
    ViewerState& state = *viewer.state;
    if (aLayoutsSize) {
        viewerFormat(state)->detach();
        state.formatAttached = false;
    }
    state.file.data = viewer.bytes.data();
    state.file.size = uint32_t(viewer.bytes.size());
    ASSERT_FALSE(failed(selectPicture(state)));
    ASSERT_EQ(state.screenCount, screens.size());
    for (uint32_t i = 0; i < screens.size(); ++i) {
        const ExpectedScreen& want = screens[i];
        if (i > 0) {
            ASSERT_TRUE(selectContainerScreen(state, i)) << want.what;
        }
        ASSERT_EQ(state.width, want.width) << want.what;
        ASSERT_EQ(state.height, want.height) << want.what;
        viewer.indexPixels.assign(size_t(want.width) * want.height, 0);
        viewer.rgbPixels.assign(viewer.indexPixels.size(), 0);
        state.indexPixels = viewer.indexPixels.data();
        state.rgbPixels = viewer.rgbPixels.data();
        state.frameState = frameReady;
        state.invert = invert;
        renderWithBorderColour(state);
        for (uint32_t y = 0; y < want.height; ++y)
            for (uint32_t x = 0; x < want.width; ++x)
                ASSERT_EQ(viewer.rgbPixels[y * want.width + x], want.pixel(x, y) ^ (invert ? 0xFFFFFFu : 0u))
                    << want.what << " at " << x << "," << y;
        // A hi-res screen's border is its paper, as the machine shows it.
        if (std::string(want.what) != "hi-res") {
            EXPECT_EQ(state.borderColour, border) << want.what;
        }
    }
    EXPECT_FALSE(selectContainerScreen(state, uint32_t(screens.size())));
}

const Settings settings = testSettings();

ExpectedScreen layer2Screen(const NexFixture& f) {
    return {"Layer 2", 256, 192, [&f](unsigned x, unsigned y) { return paletteColour(f, f.bytes[f.layer2At + y * 256 + x]); }};
}
ExpectedScreen ulaScreen(const NexFixture& f) {
    return {"ULA", 256, 192, [&f](unsigned x, unsigned y) {
                const uint8_t a = f.bytes[f.ulaAt + cellAttributeOffset(x, y)];
                return settings.paletteColours[expectedIndex(pixelSet(f.bytes, unsigned(f.ulaAt), x, y), a, false, false)];
            }};
}
ExpectedScreen loResScreen(const NexFixture& f) {
    return {"LoRes", 256, 192,
            [&f](unsigned x, unsigned y) { return paletteColour(f, f.bytes[f.loResAt + (y / 2) * 128 + x / 2]); }};
}
// 512x384: columns of 8 pixels from the two bitmaps in turn, each line twice;
// ink the port value's bits 3-5, bright, paper its complement.
ExpectedScreen hiResScreen(const NexFixture& f) {
    return {"hi-res", 512, 384, [&f](unsigned x, unsigned y) {
                const unsigned ink = (f.bytes[138] >> 3) & 7;
                const size_t bitmap = f.hiResAt + ((x / 8) % 2) * 6144;
                const bool set = pixelSet(f.bytes, unsigned(bitmap), (x / 16) * 8 + x % 8, y / 2);
                return settings.paletteColours[8 + (set ? ink : 7 - ink)];
            }};
}
// Attributes one per pixel row of a cell, at the bitmap's own offset 6144 on.
ExpectedScreen hiColourScreen(const NexFixture& f) {
    return {"hi-colour", 256, 192, [&f](unsigned x, unsigned y) {
                const uint8_t a = f.bytes[f.hiColourAt + 6144 + displayOffset(x, y)];
                return settings.paletteColours[expectedIndex(pixelSet(f.bytes, unsigned(f.hiColourAt), x, y), a, false, false)];
            }};
}

}  // namespace

// Every classic flag at once, in the fixed order, one palette for the Layer 2 and LoRes screens.
TEST(NexScreens, EveryKindInTheFilesOrderSteppedThrough) {
    for (const uint8_t noPalette : {0, 0x80}) {
        const NexFixture f = nexFile({uint8_t(0x1F | noPalette), '2', 3, 0x28, 0, false, 3});
        expectScreens(f.bytes, {layer2Screen(f), ulaScreen(f), loResScreen(f), hiResScreen(f), hiColourScreen(f)},
                      settings.paletteColours[3]);
    }
}

// V1.3's wide Layer 2 screens, stored in columns, their 16 or 256 colours
// moved by the palette offset in byte 138; the copper block after them.
TEST(NexScreens, WideScreensWithThePaletteOffset) {
    for (const uint8_t offset : {0, 5, 13}) {
        for (const uint8_t flags : {0x40, 0xC0}) {
            const NexFixture wide = nexFile({flags, '3', 1, offset, 1, true, 2, true, 11});
            expectScreens(wide.bytes, {{"320x256", 320, 256, [&](unsigned x, unsigned y) {
                                            const unsigned p = wide.bytes[wide.wideAt + x * 256 + y];
                                            return paletteColour(wide, (((p >> 4) + offset) & 15) << 4 | (p & 15));
                                        }}},
                          settings.paletteColours[1]);
            const NexFixture fine = nexFile({flags, '3', 6, offset, 2, false, 1, true, 12});
            for (const bool invert : {false, true})
                expectScreens(fine.bytes, {{"640x256", 640, 512, [&](unsigned x, unsigned y) {
                                                const uint8_t byte = fine.bytes[fine.wideAt + (x / 2) * 256 + y / 2];
                                                return paletteColour(fine, 16 * offset + (x % 2 ? byte & 15 : byte >> 4));
                                            }}},
                              settings.paletteColours[6], invert);
        }
    }
}

// Byte 138 moves only the wide screens' colours: a Layer 2 or LoRes screen
// of a file that sets it keeps the palette as it is.
TEST(NexScreens, ThePaletteOffsetMovesOnlyTheWideScreens) {
    for (const char version : {'2', '3'}) {
        const NexFixture f = nexFile({0x05, version, 4, 0x25, 0, false, 1, version == '3', 14});
        expectScreens(f.bytes, {layer2Screen(f), loResScreen(f)}, settings.paletteColours[4]);
    }
}

// A program of one screen without a palette and no banks has the size of a
// Layer 2 file with its palette last; pixels whose last 512 bytes read as
// such a palette would pass for one. The whole header says it is a NEX, and
// one without a screen is refused.
TEST(NexScreens, AProgramAtALayoutsSizeIsStillItsScreens) {
    NexFixture small = nexFile({0x81, '2', 2, 0, 0, false, 0, false, 15});
    NexFixture wide = nexFile({0xC0, '3', 6, 0, 1, false, 0, true, 16});
    for (NexFixture* f : {&small, &wide})
        for (size_t i = f->bytes.size() - 511; i < f->bytes.size(); i += 2) f->bytes[i] &= 1;
    ASSERT_EQ(small.bytes.size(), 49152u + 512);
    ASSERT_EQ(wide.bytes.size(), 81920u + 512);
    expectScreens(small.bytes, {layer2Screen(small)}, settings.paletteColours[2], false, true);
    expectScreens(wide.bytes, {{"320x256", 320, 256, [&wide](unsigned x, unsigned y) {
                                    return paletteColour(wide, wide.bytes[wide.wideAt + x * 256 + y]);
                                }}},
                  settings.paletteColours[6], false, true);
    // Three banks and no screen are as many bytes: a program without a loading screen is refused.
    NexFixture banks = nexFile({0x00, '2', 2, 0, 0, false, 3, false, 17});
    for (size_t i = banks.bytes.size() - 511; i < banks.bytes.size(); i += 2) banks.bytes[i] &= 1;
    PlainViewer viewer(banks.bytes);
    ASSERT_TRUE(viewer.selected) << "a layout's size";
    viewerFormat(*viewer.state)->detach();
    viewer.state->formatAttached = false;
    viewer.state->file.data = viewer.bytes.data();
    viewer.state->file.size = uint32_t(viewer.bytes.size());
    const Status refused = selectPicture(*viewer.state);
    EXPECT_TRUE(failed(refused) && !(refused.flags & StatusReport)) << "no screen";
}

// With a hi-res screen too, byte 138 is its port value and moves no palette.
TEST(NexScreens, AHiResScreensPortValueIsNoPaletteOffset) {
    const NexFixture f = nexFile({0x48, '3', 0, 0x2D, 1, false, 1, true, 13});
    expectScreens(f.bytes, {hiResScreen(f), {"320x256", 320, 256, [&f](unsigned x, unsigned y) {
                                                 return paletteColour(f, f.bytes[f.wideAt + x * 256 + y]);
                                             }}},
                  settings.paletteColours[0]);
}

// The border byte's low three bits; a LoRes screen alone with its palette.
TEST(NexScreens, TheBorderIsTheFilesColour) {
    const NexFixture f = nexFile({0x04, '1', 0xFA, 0, 0, false, 0});
    expectScreens(f.bytes, {loResScreen(f)}, settings.paletteColours[2]);
    const NexFixture ula = nexFile({0x02, '0', 0x0E, 0, 0, false, 2});
    expectScreens(ula.bytes, {ulaScreen(ula)}, settings.paletteColours[6]);
}

// Files whose header does not fit their bytes, or which hold no screen the
// viewer shows, are refused without a word (nothing else is read in them).
TEST(NexScreens, WhatIsRefused) {
    auto screens = [](const NexBytes& file) {
        ContainerScreen screen;
        return findContainerScreen(file.data(), uint32_t(file.size()), 0, screen, viewerPictures());
    };
    const NexFixture good = nexFile({0x03, '3', 0, 0, 0, true, 2, true});
    ASSERT_EQ(screens(good.bytes), 2u);
    // Asked for a screen past the last, it tells how many there are and fills in none.
    ContainerScreen past{};
    past.layout = ContainerLayout::ulaPlus;
    EXPECT_EQ(findContainerScreen(good.bytes.data(), uint32_t(good.bytes.size()), 2, past, viewerPictures()), 2u);
    EXPECT_EQ(past.stored, nullptr);
    EXPECT_EQ(past.layout, ContainerLayout::ulaPlus) << "no screen past the last";
    ASSERT_EQ(screens(nexFile({0x03, '3', 0, 0, 0, false, 2, false}).bytes), 2u) << "no first bank offset";
    struct Case {
        const char* what;
        std::function<void(NexBytes&)> change;
    } cases[] = {
        {"no screen flag", [](NexBytes& b) { b[10] = 0; }},
        {"a bank count unlike the flags", [](NexBytes& b) { b[9] = 3; }},
        {"a bank flag too many", [](NexBytes& b) { b[18 + 111] = 1; }},
        {"a bank short", [](NexBytes& b) { b.resize(b.size() - 1); }},
        {"the first bank elsewhere", [](NexBytes& b) { b[144] ^= 1; }},
        {"a copper block not there", [](NexBytes& b) { b[153] = 0; }},
        {"another version", [](NexBytes& b) { b[5] = '2'; }},
        {"no signature", [](NexBytes& b) { b[0] = 'n'; }},
        {"a header short", [](NexBytes& b) { b.resize(511); }},
    };
    for (const Case& c : cases) {
        NexBytes bytes = good.bytes;
        c.change(bytes);
        EXPECT_EQ(screens(bytes), 0u) << c.what;
    }
    // A tilemap screen is no block of its own, and not shown: its file has no screen.
    EXPECT_EQ(screens(nexFile({0x40, '3', 0, 0, 3, false, 1, true}).bytes), 0u) << "tilemap";
    EXPECT_EQ(screens(nexFile({0x40, '3', 0, 0, 9, false, 1, true}).bytes), 0u) << "unknown kind";
    // An unknown kind beside a screen that is shown: that screen alone, the banks where it ends.
    EXPECT_EQ(screens(nexFile({0x42, '3', 0, 0, 9, false, 1, true}).bytes), 1u) << "unknown kind beside ULA";
    // No banks and no first bank offset: the screen block itself must be whole.
    for (const uint8_t flags : {0x02, 0x01, 0x84}) {
        NexBytes cut = nexFile({flags, '2', 0, 0, 0, false, 0}).bytes;
        ASSERT_EQ(screens(cut), 1u) << "whole, flags " << int(flags);
        cut.resize(cut.size() - 1);
        EXPECT_EQ(screens(cut), 0u) << "a screen block short, flags " << int(flags);
    }
    // A later version keeps V1.3's fields.
    EXPECT_EQ(screens(nexFile({0x40, '4', 0, 0, 1, false, 1, true}).bytes), 1u) << "V1.4";
    // Before V1.3 the extended fields are not read, nor the extended flag (which would bring a palette).
    NexFixture older = nexFile({0x02, '2', 0, 0, 0, false, 1});
    older.bytes[10] |= 0x40;
    older.bytes[152] = 1, older.bytes[153] = 1, older.bytes[144] = 0x55;
    EXPECT_EQ(screens(older.bytes), 1u) << "V1.2";
    // A NEX file without a screen is no other container either: with data
    // appended after its banks to 30 + 48K bytes, it would read as a
    // version 1 Z80 snapshot.
    NexBytes noScreen = nexFile({0x00, '2', 0, 0, 0, false, 2}).bytes;
    noScreen.resize(30 + 49152, 0x11);
    EXPECT_EQ(screens(noScreen), 0u) << "appended data";
    noScreen[0] = 'n';
    EXPECT_NE(screens(noScreen), 0u) << "the same bytes without the signature";
}
