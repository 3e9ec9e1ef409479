// Snapshots, tapes and +3DOS files through the module, as a user opens them
// in the Lister and sees their thumbnails.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "container_files.h"
#include "expected_picture.h"
#include "lister_fixture.h"
#include "message_box_catcher.h"

namespace {

Bytes szx48(const Bytes& page, uint8_t border) { return szxFile(border, {szxRamp(5, page, true)}); }

TEST_F(Lister, SnapshotsTapesAndPlus3DosFilesAreShown) {
    const Bytes screen = steady(randomBytes(6912, 700));
    const std::vector<uint32_t> picture = standardPicture(screen, 0, builtInPalette);
    Bytes page = screen;
    page.resize(16384, 0);
    Bytes z80 = z80Version2Header(0, 0, 2);
    appendPageBlock(z80, 8, compressRle(page), static_cast<uint16_t>(compressRle(page).size()));
    appendPageBlock(z80, 4, Bytes(16384, 1), 0xFFFF);
    appendPageBlock(z80, 5, Bytes(16384, 2), 0xFFFF);
    Bytes tzx = tzxHeader();
    appendStandardBlock(tzx, flagged(randomBytes(9000, 701)));  // a program first
    appendStandardBlock(tzx, flagged(screen));
    Bytes plus3 = plus3DosFile(3, 6912, 7040);
    std::copy(screen.begin(), screen.end(), plus3.begin() + 128);
    const struct {
        const char* name;
        Bytes file;
        const uint32_t* border;  // null: the automatic border, not checked here
    } cases[] = {
        {"Z80", z80, &builtInPalette[2]},
        {"SZX", szx48(page, 5), &builtInPalette[5]},
        {"TZX", tzx, nullptr},
        {"+3DOS", plus3, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<CaughtBox> boxes;
        HWND viewer;
        {
            MessageBoxCatcher catcher(boxes);
            viewer = open(c.file);
        }
        ASSERT_NE(viewer, nullptr) << c.name;
        EXPECT_TRUE(boxes.empty()) << c.name;
        expectShown(painted(viewer), picture, 22, 4, 1, c.border, c.name);
        DestroyWindow(viewer);
        // The thumbnail from the host's first 8192 bytes, or from the file when
        // those are not all of it (the tape's screen lies past them).
        const std::wstring path = temp_.path(L"screen.bin");
        Bytes first(c.file.begin(), c.file.begin() + std::min<size_t>(c.file.size(), 8192));
        HBITMAP bitmap = get<PreviewFn>("ListGetPreviewBitmapW")(const_cast<wchar_t*>(path.c_str()), 256, 192,
                                                                  reinterpret_cast<char*>(first.data()),
                                                                  static_cast<int>(first.size()));
        const BitmapPixels thumbnail = readBitmap(bitmap);
        if (bitmap) DeleteObject(bitmap);
        EXPECT_EQ(thumbnail.pixels, picture) << c.name << " thumbnail";
    }
}

// '.' and ',' step through a tape's screens; the first is shown first.
TEST_F(Lister, TheKeysStepThroughATapesScreens) {
    const Bytes first = steady(randomBytes(6912, 710)), second = steady(randomBytes(6912, 711));
    Bytes tzx = tzxHeader();
    appendStandardBlock(tzx, flagged(first));
    appendStandardBlock(tzx, flagged(second));
    HWND viewer = open(tzx);
    ASSERT_NE(viewer, nullptr);
    const std::vector<uint32_t> one = standardPicture(first, 0, builtInPalette),
                                two = standardPicture(second, 0, builtInPalette);
    expectShown(painted(viewer), one, 22, 4, 1, nullptr, "first");
    // The window right after a step: "n / N" over the picture's top left
    // corner (white on black), the picture everywhere else; once its moment
    // is over (the label's timer, 2), the picture alone.
    auto expectScreenNumberThenPicture = [&](const std::vector<uint32_t>& picture, const char* what) {
        const BitmapPixels labelled = painted(viewer);
        int changed = 0, black = 0, white = 0;
        for (int y = 4; y < 4 + 192; ++y)
            for (int x = 22; x < 22 + 256; ++x) {
                const uint32_t got = labelled.at(x, y);
                if (got == picture[(y - 4) * 256 + (x - 22)]) continue;
                ++changed;
                black += got == 0;
                white += got == 0xFFFFFF;
                ASSERT_TRUE(x < 22 + 80 && y < 4 + 32) << what << ": changed outside the label at " << x << "," << y;
            }
        EXPECT_GT(black, 20) << what << ": the label's background";
        EXPECT_GT(white, 5) << what << ": the label's text";
        EXPECT_GE(changed, black) << what;
        SendMessageW(viewer, WM_TIMER, 2, 0);
        expectShown(painted(viewer), picture, 22, 4, 1, nullptr, what);
    };
    // A step towards no screen is left to the host; one towards a screen is the viewer's.
    EXPECT_EQ(pressKey(viewer, VK_OEM_COMMA), 0) << ", at the first screen";
    EXPECT_EQ(pressKey(viewer, VK_OEM_PERIOD), 1) << ". at the first screen";
    SendMessageW(viewer, WM_CHAR, ',', 0);  // none before the first
    expectShown(painted(viewer), one, 22, 4, 1, nullptr, "still the first");
    SendMessageW(viewer, WM_CHAR, '.', 0);
    expectScreenNumberThenPicture(two, "second");
    EXPECT_EQ(pressKey(viewer, VK_OEM_PERIOD), 0) << ". at the last screen";
    EXPECT_EQ(pressKey(viewer, VK_OEM_COMMA), 1) << ", at the last screen";
    SendMessageW(viewer, WM_CHAR, '.', 0);  // none after the last
    expectShown(painted(viewer), two, 22, 4, 1, nullptr, "still the second");
    SendMessageW(viewer, WM_CHAR, ',', 0);
    expectScreenNumberThenPicture(one, "back to the first");
    // The menu's steps, after its own items, for a file of several screens.
    SeenMenu menu = contextMenu(viewer, 11, MAKELPARAM(50, 60));  // Next screen
    ASSERT_EQ(menu.items.size(), 12u);
    EXPECT_EQ(menu.items[10], L"&Next screen\t.");
    EXPECT_EQ(menu.items[11], L"&Previous screen\t,");
    EXPECT_EQ(menu.greyed, (std::vector<bool>{false, false, false, false, false, false, false, false, false, false,
                                              false, true}))
        << "no screen before the first";
    expectScreenNumberThenPicture(two, "the menu's next screen");
    menu = contextMenu(viewer, 12, MAKELPARAM(50, 60));  // Previous screen
    EXPECT_TRUE(menu.greyed[10]) << "no screen after the last";
    EXPECT_FALSE(menu.greyed[11]);
    expectScreenNumberThenPicture(one, "the menu's previous screen");
    DestroyWindow(viewer);
    HWND plain = open(first);
    painted(plain);
    EXPECT_EQ(contextMenu(plain, 0, MAKELPARAM(50, 60)).items.size(), 10u) << "one screen: no steps";
    DestroyWindow(plain);
}

// Stepping to a screen of other edges and flashing cells: the automatic
// border is chosen again from it, and the flash timer starts.
TEST_F(Lister, AStepChoosesTheBorderAgainAndStartsFlashing) {
    Bytes steadyBlue(6912, 0), flashingRed(6912, 0);
    std::fill(steadyBlue.begin() + 6144, steadyBlue.end(), 0x08);  // paper blue
    std::fill(flashingRed.begin() + 6144, flashingRed.end(), 0x10);  // paper red
    flashingRed[6144 + 12 * 32 + 16] = 0x80 | 0x10 | 7;              // a flashing cell inside: red, then white
    Bytes tzx = tzxHeader();
    appendStandardBlock(tzx, flagged(steadyBlue));
    appendStandardBlock(tzx, flagged(flashingRed));
    HWND viewer = open(tzx);
    const uint32_t blue = builtInPalette[1], red = builtInPalette[2];
    expectShown(painted(viewer), standardPicture(steadyBlue, 0, builtInPalette), 22, 4, 1, &blue, "blue border");
    SendMessageW(viewer, WM_CHAR, '.', 0);
    SendMessageW(viewer, WM_TIMER, 2, 0);  // the screen number's moment over
    const BitmapPixels first = painted(viewer);
    EXPECT_EQ(first.at(5, 5), red) << "the border chosen again";
    const uint32_t cellBefore = first.at(22 + 16 * 8 + 3, 4 + 12 * 8 + 3);
    bool flipped = false;
    for (int tries = 0; tries < 100 && !flipped; ++tries) {
        pump(10);
        flipped = painted(viewer).at(22 + 16 * 8 + 3, 4 + 12 * 8 + 3) != cellBefore;
    }
    EXPECT_TRUE(flipped) << "the flash timer runs for the second screen";
    DestroyWindow(viewer);
}

// Broken containers are refused without a word: the Lister then shows the
// file otherwise.
TEST_F(Lister, BrokenContainersAreRefusedQuietly) {
    Bytes z80 = z80Version2Header(0, 0, 2);
    appendPageBlock(z80, 8, Bytes(100, 0), 0x4000);  // a page length past the end
    Bytes tzx = tzxHeader();
    appendStandardBlock(tzx, Bytes(100, 0));  // no screen
    Bytes basic = plus3DosFile(0, 6912, 7040);
    for (const Bytes& file : {z80, tzx, basic, szx48(Bytes(16000, 0), 1)}) {
        std::vector<CaughtBox> boxes;
        {
            MessageBoxCatcher catcher(boxes);
            EXPECT_EQ(open(file), nullptr);
        }
        EXPECT_TRUE(boxes.empty());
    }
}

}  // namespace
