/*
 * Checks which 16K bank of a snapshot is shown as the screen, and how its border colour and flash
 * state are reported. Most bank tests fill each possible screen position with its own ink number,
 * so the colour that comes out names the place that was read. The expected place is derived from
 * the paging byte by a separate model, expectedSlot, and snapshotBankOffset is also tested
 * directly. Tests that build Format_SNA themselves call attach and then detect before they ask for
 * the border or flash.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/format_sna.h"
#include "formats/select_format.h"
#include "rendered.h"
#include "screen_builder.h"

namespace {

// A screen whose every pixel shows ink `mark`: all bits set, ink = mark.
void markScreen(std::vector<uint8_t>& bytes, size_t offset, uint8_t mark) {
    // With all 6144 bitmap bytes set no paper shows, and a mark from 0 to 7 is a steady,
    // non-bright attribute, so the pixel index equals the mark.
    std::memset(&bytes[offset], 0xFF, 6144);
    std::memset(&bytes[offset + 6144], mark, 768);
}

uint8_t shownMark(const std::vector<uint8_t>& bytes) {
    Settings settings = testSettings();
    FormatStorage storage;
    EXPECT_FALSE(failed(selectFormat(bytes.data(), bytes.size(), settings, storage)));
    Rendered r = renderWith(*formatIn(storage), RenderOptions{false, false, true}, settings);
    // A marked screen has a single colour, so pixel 0 may speak for the picture only if all others
    // agree.
    for (uint8_t p : r.pixels) EXPECT_EQ(p, r.pixels[0]);
    return r.pixels[0];
}

// The banks that follow the paged bank in a 128K snapshot, for each paged bank n.
const unsigned furtherBanks[8][5] = {
    {1, 3, 4, 6, 7}, {0, 3, 4, 6, 7}, {0, 1, 3, 4, 6}, {0, 1, 4, 6, 7},
    {0, 1, 3, 6, 7}, {0, 1, 3, 4, 6}, {0, 1, 3, 4, 7}, {0, 1, 3, 4, 6},
};

// Each of the eight 16K slots of the file carries its slot number as ink:
// slot 0 at 27, 1 at 16411, 2 at 32795, 3-7 from 49183 on.
std::vector<uint8_t> snapshotWithMarkedSlots(uint8_t paging) {
    std::vector<uint8_t> bytes(131103, 0);
    const size_t slots[8] = {27, 16411, 32795, 49183, 65567, 81951, 98335, 114719};
    for (uint8_t slot = 0; slot < 8; ++slot) markScreen(bytes, slots[slot], slot);
    // The paging byte lies in the four-byte gap between the end of slot 2 at 49179 and slot 3 at
    // 49183, so it disturbs no mark.
    bytes[49181] = paging;
    return bytes;
}

unsigned expectedSlot(uint8_t paging) {
    const unsigned n = paging & 7;
    unsigned bank = (paging & 8) ? 7 : 5;
    // This has to precede the comparison with n: for 0x0D bank 7 becomes 5, which is the paged
    // bank, giving slot 2, while 0x0A falls through to slot 0.
    if (bank == 7 && (n == 2 || n == 5)) bank = 5;  // bank 7 is not in the file: the normal screen
    // Tested before bank 5's fixed place, so paging 5 expects the copy in slot 2, not the one in
    // slot 0.
    if (bank == n) return 2;
    if (bank == 5) return 0;
    for (unsigned i = 0; i < 5; ++i)
        if (furtherBanks[n][i] == bank) return 3 + i;
    // No slot has this number, so a bank missing from the table makes the comparison fail.
    return 99;
}

TEST(FormatSNA, EachPagingByteShowsTheRightBank) {
    for (unsigned paging = 0; paging < 16; ++paging)
        EXPECT_EQ(shownMark(snapshotWithMarkedSlots(static_cast<uint8_t>(paging))), expectedSlot(paging))
            << "paging " << paging;
    EXPECT_EQ(shownMark(snapshotWithMarkedSlots(0x10)), 0u) << "only bits 0-3 count";
    EXPECT_EQ(shownMark(snapshotWithMarkedSlots(0x08)), 7u) << "bank 7 from 114719";
    EXPECT_EQ(shownMark(snapshotWithMarkedSlots(0x0F)), 2u) << "bank 7 paged, at 32795";
    EXPECT_EQ(shownMark(snapshotWithMarkedSlots(0x05)), 2u) << "bank 5 paged, at 32795";
}

// With bank 2 or 5 paged, a 147487-byte file stores that bank twice and all
// six others after the registers, bank 7 last.
TEST(FormatSNA, TheLongerFileHoldsBankSevenLast) {
    std::vector<uint8_t> bytes = snapshotWithMarkedSlots(0x0D);
    bytes.resize(147487);
    // resize keeps the marked slots, and the added 16384 bytes begin exactly where the shorter
    // file ended.
    markScreen(bytes, 131103, 1);
    EXPECT_EQ(shownMark(bytes), 1u) << "bank 5 paged, bank 7 shown";
    bytes[49181] = 0x0A;
    EXPECT_EQ(shownMark(bytes), 1u) << "bank 2 paged, bank 7 shown";
    bytes[49181] = 0x02;
    EXPECT_EQ(shownMark(bytes), 0u) << "bank 5 shown";
    bytes[49181] = 0x08;  // bank 0 paged: nothing would be stored twice
    Settings settings = testSettings();
    FormatStorage storage;
    // The length alone does not decide: the same bytes are refused once the paging byte disagrees
    // with it.
    EXPECT_TRUE(failed(selectFormat(bytes.data(), bytes.size(), settings, storage)));
}

TEST(FormatSNA, BankOffsets) {
    for (unsigned n = 0; n < 8; ++n) {
        EXPECT_EQ(snapshotBankOffset(n, n, 131103), 32795u);
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_EQ(snapshotBankOffset(furtherBanks[n][i], n, 131103), 49183u + 16384 * i);
    }
    // Zero means the bank is absent; it cannot be a real position, as the earliest bank starts at
    // 27.
    EXPECT_EQ(snapshotBankOffset(7, 2, 131103), 0u);
    EXPECT_EQ(snapshotBankOffset(7, 5, 131103), 0u);
    EXPECT_EQ(snapshotBankOffset(7, 2, 147487), 131103u) << "the sixth further bank";
    EXPECT_EQ(snapshotBankOffset(7, 5, 147487), 131103u);
}

TEST(FormatSNA, Snapshot48ShowsTheScreenAfterTheHeader) {
    std::vector<uint8_t> bytes(49179, 0);
    markScreen(bytes, 27, 6);
    EXPECT_EQ(shownMark(bytes), 6u);
}

TEST(FormatSNA, BorderFromHeaderByteFollowsThePalette) {
    std::vector<uint8_t> bytes(49179, 0);
    // Only the low three bits choose the colour: 0x0A & 7 = 2.
    bytes[26] = 0x0A;
    Settings settings = testSettings();
    Format_SNA format;
    format.attach(bytes.data(), bytes.size());
    int32_t score = 0;
    EXPECT_FALSE(failed(format.detect(settings, score)));
    EXPECT_EQ(score, 10);
    EXPECT_EQ(format.borderHint(), static_cast<int32_t>(builtInPalette[2]));
    settings.paletteColours[2] = 0x00ABCDEF;
    format.applyPalette(settings);
    EXPECT_EQ(format.borderHint(), 0x00ABCDEF);
}

TEST(FormatSNA, StaysValidWhenItsBytesAreCopied) {
    std::vector<uint8_t> bytes = snapshotWithMarkedSlots(0x08);
    bytes[26] = 3;
    Settings settings = testSettings();
    FormatStorage first, second;
    ASSERT_FALSE(failed(selectFormat(bytes.data(), bytes.size(), settings, first)));
    std::memcpy(second.bytes, first.bytes, sizeof first.bytes);
    // Wiping the original exposes any pointer into the old storage. A format may point at the file
    // bytes, which stay put, but not at itself.
    std::memset(first.bytes, 0xCD, sizeof first.bytes);
    const Format* format = formatIn(second);
    EXPECT_EQ(renderWith(*format, RenderOptions{false, false, true}, settings).pixels[0], 7);
    EXPECT_EQ(format->borderHint(), static_cast<int32_t>(builtInPalette[3]));
    EXPECT_FALSE(format->hasFlash(RenderOptions{false, false, true}, settings));
}

TEST(FormatSNA, HasFlashIsThatOfTheScreen) {
    std::vector<uint8_t> bytes(49179, 0);
    bytes[27 + 6144 + 5] = 0x80;
    Settings settings = testSettings();
    Format_SNA format;
    format.attach(bytes.data(), bytes.size());
    int32_t score;
    format.detect(settings, score);
    EXPECT_TRUE(format.hasFlash(RenderOptions{false, false, true}, settings));
    EXPECT_FALSE(format.hasFlash(RenderOptions{false, false, false}, settings));
    format.detach();
    EXPECT_EQ(format.attachedBytes(), nullptr);
}

}  // namespace
