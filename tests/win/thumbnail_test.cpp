/*
 * Asks the module's thumbnail exports for bitmaps and compares their size and pixels with pictures
 * the tests work out themselves. Files are written to a temporary folder or left absent, so a test
 * decides whether a picture can come from disk or only from the bytes handed over. Most requests
 * go through one helper that reads the bitmap's pixels and deletes it; tests expecting a null
 * result or counting GDI objects handle the raw bitmap. The last two tests cover a second thread
 * beside painting, and a long run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "canvas.h"
#include "expected_picture.h"
#include "resource_counts.h"
#include "message_box_catcher.h"
#include "plugin_module.h"
#include "temp_folder.h"
#include "lister_win/frame_buffer.h"
#include "lister_win/paint_view.h"
#include "viewer_record.h"

namespace {

using PreviewFn = HBITMAP(__stdcall*)(wchar_t*, int, int, char*, int);
using AnsiPreviewFn = HBITMAP(__stdcall*)(char*, int, int, char*, int);

// The module as the host loads it, asked for thumbnails the host's way.
class Thumbnails : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can call preview_
    // without checking it for null.
    void SetUp() override {
        ASSERT_TRUE(module_.loaded());
        preview_ = module_.get<PreviewFn>("ListGetPreviewBitmapW");
        ASSERT_NE(preview_, nullptr);
    }

    // The export takes non-const pointers, so it gets copies of the path and bytes that live until
    // the call returns. A null hostBytes becomes a null pointer with size 0. The caller deletes
    // the returned bitmap.
    HBITMAP request(const std::wstring& path, int width, int height, const std::vector<uint8_t>* hostBytes) {
        std::wstring name = path;
        std::vector<uint8_t> buffer = hostBytes ? *hostBytes : std::vector<uint8_t>();
        return preview_(name.data(), width, height, hostBytes ? reinterpret_cast<char*>(buffer.data()) : nullptr,
                        static_cast<int>(buffer.size()));
    }

    // The thumbnail's pixels; the bitmap is the caller's and deleted here.
    BitmapPixels thumbnail(const std::wstring& path, int width, int height, const std::vector<uint8_t>* hostBytes) {
        HBITMAP bitmap = request(path, width, height, hostBytes);
        BitmapPixels pixels = readBitmap(bitmap);
        if (bitmap) DeleteObject(bitmap);
        return pixels;
    }

    // What a host holding the first 8192 bytes of a larger file hands over.
    static std::vector<uint8_t> firstBytes(const std::vector<uint8_t>& bytes) {
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 8192));
    }

    PluginModule module_;
    PreviewFn preview_ = nullptr;
    TempFolder temp_;
};

// Without flashing cells: the picture then does not depend on the phase.
std::vector<uint8_t> steadyGigascreen(uint32_t seed) {
    std::vector<uint8_t> bytes = randomBytes(13824, seed);
    // Attributes follow 6144 bitmap bytes in both screens: 6144 to 6911 and 13056 to 13823.
    // Clearing bit 7 there turns flashing off.
    for (size_t screen : {size_t(0), size_t(6912)})
        for (size_t i = screen + 6144; i < screen + 6912; ++i) bytes[i] &= 0x7F;
    return bytes;
}

// The size is checked first because the loop indexes got.pixels by the length of want. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void expectPicture(const BitmapPixels& got, const std::vector<uint32_t>& want, const char* what) {
    ASSERT_EQ(got.width, 256) << what;
    ASSERT_EQ(got.height, 192) << what;
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got.pixels[i], want[i]) << what << " pixel " << i;
}

TEST_F(Thumbnails, SizeWithinTheLimitsKeepingProportions) {
    const std::vector<uint8_t> screen = randomBytes(6912, 61);
    // The picture is 256 x 192, or 4:3. A 96 x 96 limit gives 96 x 72; in 100 x 50 the height
    // decides, and 50 * 4 / 3 is cut to 66. 300 x 300 does not enlarge it. At 1 x 1 the height
    // would round down to 0 but stays 1, and limits of zero or less also give 1 x 1.
    struct Case {
        int W, H, width, height;
    } cases[] = {{96, 96, 96, 72}, {100, 50, 66, 50}, {300, 300, 256, 192}, {1, 1, 1, 1},
                 {0, 0, 1, 1},     {-96, 96, 1, 1},   {96, -1, 1, 1},       {-5, -5, 1, 1}};
    for (const Case& c : cases) {
        // This file is never written, so the picture can come only from the bytes passed in.
        const BitmapPixels got = thumbnail(temp_.path(L"absent.scr"), c.W, c.H, &screen);
        EXPECT_EQ(got.width, c.width) << c.W << "x" << c.H;
        EXPECT_EQ(got.height, c.height) << c.W << "x" << c.H;
    }
}

TEST_F(Thumbnails, FlashingCellsShowTheirSecondPhase) {
    std::vector<uint8_t> screen = randomBytes(6912, 62);
    // Sets the flash bit in every third of the 768 attributes, so at least 256 cells flash
    // whatever the random bytes hold.
    for (size_t i = 6144; i < 6912; i += 3) screen[i] |= 0x80;
    const std::vector<uint32_t> want = standardPicture(screen, 0, builtInPalette, true);
    expectPicture(thumbnail(temp_.path(L"absent.scr"), 300, 300, &screen), want, "flashing screen");
}

TEST_F(Thumbnails, HobetaHeaderInTheHostsBytesIsSkipped) {
    std::vector<uint8_t> file(17, 0);
    // The sum adds each byte's position to 257 times its value; for zeros that leaves 0 + 1 + ...
    // + 14 = 105. It is stored low byte first, so byte 16 stays 0.
    file[15] = 105;  // the checksum of fifteen zero bytes
    const std::vector<uint8_t> screen = randomBytes(6912, 63);
    file.insert(file.end(), screen.begin(), screen.end());
    expectPicture(thumbnail(temp_.path(L"absent.$c"), 300, 300, &file),
                  standardPicture(screen, 0, builtInPalette, true), "Hobeta file");
}

TEST_F(Thumbnails, LargerFilesAreReadFromDiskNotFromTheHostsBytes) {
    const std::vector<uint8_t> gigascreen = steadyGigascreen(64);
    writeBytes(temp_.path(L"giga.img"), gigascreen);
    // Unrelated to the file's content, so a match shows that the pixels came from disk.
    const std::vector<uint8_t> garbage = randomBytes(8192, 65);
    expectPicture(thumbnail(temp_.path(L"giga.img"), 300, 300, &garbage), gigascreenPicture(gigascreen, builtInPalette),
                  "Gigascreen");

    // A 48K snapshot: the screen at 27, border colour 5 from header byte 26.
    std::vector<uint8_t> snapshot = randomBytes(49179, 66);
    snapshot[26] = 5;
    for (size_t j = 27 + 6144; j < 27 + 6912; ++j) snapshot[j] &= 0x7F;
    writeBytes(temp_.path(L"game.sna"), snapshot);
    const std::vector<uint8_t> head = firstBytes(snapshot);
    std::vector<uint8_t> screen(snapshot.begin() + 27, snapshot.begin() + 27 + 6912);
    expectPicture(thumbnail(temp_.path(L"game.sna"), 300, 300, &head), standardPicture(screen, 0, builtInPalette),
                  "snapshot");
    // 100 x 50 gives 66 x 50, and the picture fills it: its last row and
    // column are picture, not the snapshot's border colour.
    const BitmapPixels small = thumbnail(temp_.path(L"game.sna"), 100, 50, &head);
    ASSERT_EQ(small.width, 66);
    ASSERT_EQ(small.height, 50);
    int lastRowBorder = 0, lastColumnBorder = 0;
    for (int x = 0; x < 66; ++x) lastRowBorder += small.at(x, 49) == builtInPalette[5];
    for (int y = 0; y < 50; ++y) lastColumnBorder += small.at(65, y) == builtInPalette[5];
    // A border row would match in all 66 pixels; fewer than half leaves room for picture pixels
    // that happen to have that colour.
    EXPECT_LT(lastRowBorder, 33) << "the last row";
    EXPECT_LT(lastColumnBorder, 25) << "the last column";

    // A multicolour file of one grey: the host's bytes would show noise.
    std::vector<uint8_t> multicolour(12288, 0);
    // The bitmap half stays zero, so every pixel shows paper, and all attributes are the same 16:
    // one colour throughout.
    std::fill(multicolour.begin() + 6144, multicolour.end(), 2 << 3);
    writeBytes(temp_.path(L"multi.mlt"), multicolour);
    const std::vector<uint8_t> noise = randomBytes(8192, 67);
    const BitmapPixels grey = thumbnail(temp_.path(L"multi.mlt"), 300, 300, &noise);
    ASSERT_EQ(grey.width, 256);
    for (uint32_t p : grey.pixels) ASSERT_EQ(p, grey.pixels[0]);
    // Compares the two outer colour bytes, so the order of red and blue does not matter; the next
    // check rules out black.
    EXPECT_EQ(grey.pixels[0] & 0xFF, (grey.pixels[0] >> 16) & 0xFF) << "a grey";
    EXPECT_NE(grey.pixels[0], 0u);
}

TEST_F(Thumbnails, NoThumbnailAndNoMessageForFilesItCannotShow) {
    const std::vector<uint8_t> odd(1000, 0);
    writeBytes(temp_.path(L"huge.sna"), std::vector<uint8_t>(131121, 0));
    std::vector<CaughtBox> boxes;
    {
        // The inner scope ends the catching before boxes is examined.
        MessageBoxCatcher catcher(boxes);
        EXPECT_EQ(request(temp_.path(L"absent.scr"), 100, 100, &odd), nullptr) << "no format accepts it";
        EXPECT_EQ(request(temp_.path(L"absent.scr"), 100, 100, nullptr), nullptr) << "missing file";
        EXPECT_EQ(request(temp_.path(L"huge.sna"), 100, 100, nullptr), nullptr) << "too large";
    }
    EXPECT_TRUE(boxes.empty());
    auto ansi = module_.get<AnsiPreviewFn>("ListGetPreviewBitmap");
    ASSERT_NE(ansi, nullptr);
    std::vector<uint8_t> screen = randomBytes(6912, 68);
    char name[] = "screen.scr";
    // The ANSI export returns null even for 6912 bytes, a size the wide one accepts.
    EXPECT_EQ(ansi(name, 100, 100, reinterpret_cast<char*>(screen.data()), 6912), nullptr);
}

// The host may ask on a thread of its own while its windows paint.
TEST_F(Thumbnails, WorkerThreadGivesTheSamePicturesWhileTheMainThreadPaints) {
    const std::vector<uint8_t> gigascreen = steadyGigascreen(69);
    const std::vector<uint32_t> want = gigascreenPicture(gigascreen, builtInPalette);
    writeBytes(temp_.path(L"giga.img"), gigascreen);
    const std::vector<uint8_t> head = firstBytes(gigascreen);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            const BitmapPixels got = thumbnail(temp_.path(L"giga.img"), 300, 300, &head);
            // The worker only counts mismatches; the main thread checks the total after join.
            if (got.pixels != want) wrong.fetch_add(1);
        }
        done.store(true);
    });
    int paints = 0;
    const std::vector<uint8_t> screen = randomBytes(6912, 70);
    // Paints until the worker has finished its 100 requests; the check on paints confirms that the
    // two overlapped.
    while (!done.load()) {
        ViewerState* s = newViewer(screen);
        Canvas canvas(300, 300, 0);
        EXPECT_TRUE(paintView(canvas.dc(), 300, 300, *s, false, nullptr));
        releaseViewer(s, true);
        ++paints;
    }
    worker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(paints, 0);
}

TEST_F(Thumbnails, ThousandThumbnailsLeaveTheGdiObjectCountAlone) {
    const std::vector<uint8_t> screen = randomBytes(6912, 71);
    writeBytes(temp_.path(L"game.sna"), std::vector<uint8_t>(49179, 1));
    DeleteObject(request(temp_.path(L"absent.scr"), 96, 96, &screen));  // anything made once per process
    // Counted after the first request, so objects made once and kept are not taken for a leak.
    const size_t before = liveGdiObjects();
    for (int i = 0; i < 1000; ++i) {
        DeleteObject(request(temp_.path(L"absent.scr"), 96, 96, &screen));
        // Ten of the thousand rounds also read from disk, with zero limits and no host bytes.
        if (i % 100 == 0) DeleteObject(request(temp_.path(L"game.sna"), 0, 0, nullptr));
    }
    EXPECT_EQ(liveGdiObjects(), before);
}

}  // namespace
