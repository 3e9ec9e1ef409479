// Disks, the Next's pictures and the small layouts through the module: each
// shown and made a thumbnail of as the core shows the same bytes alone, the
// file's name choosing the layout where sizes collide; a disk's pictures
// stepped through, each at its own size; hostile disks refused without a word.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "disk_files.h"
#include "kinds_of_files.h"
#include "lister_fixture.h"
#include "message_box_catcher.h"
#include "rgb_picture.h"

namespace {

constexpr int Margin = 10;

// The picture at (left, top), every pixel.
void expectPicture(const BitmapPixels& got, const std::vector<uint32_t>& picture, uint32_t width, uint32_t height,
                   int left, int top, const std::string& what) {
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            ASSERT_EQ(got.at(left + int(x), top + int(y)), picture[y * width + x]) << what << " at " << x << "," << y;
}

TEST_F(Lister, EveryNewKindIsShownAndMadeAThumbnailOf) {
    for (const KindOfFile& c : everyNewKindOfFile()) {
        const std::string what = c.name;
        const std::wstring name(what.begin(), what.end());
        uint32_t width, height;
        const std::vector<uint32_t> picture = shownAlone(c.picture, c.extension, width, height);
        std::vector<CaughtBox> boxes;
        HWND viewer;
        {
            MessageBoxCatcher catcher(boxes);
            viewer = open(c.file, 0, int(width) + 2 * Margin, int(height) + 2 * Margin, name.c_str());
        }
        ASSERT_NE(viewer, nullptr) << what;
        EXPECT_TRUE(boxes.empty()) << what;
        expectPicture(painted(viewer), picture, width, height, Margin, Margin, what);
        DestroyWindow(viewer);
        // The thumbnail of the picture's own size, from the file (no host bytes).
        const std::wstring path = temp_.path(name.c_str());
        HBITMAP bitmap = get<PreviewFn>("ListGetPreviewBitmapW")(const_cast<wchar_t*>(path.c_str()), int(width),
                                                                  int(height), nullptr, 0);
        const BitmapPixels thumbnail = readBitmap(bitmap);
        if (bitmap) DeleteObject(bitmap);
        EXPECT_EQ(thumbnail.pixels, picture) << what << " thumbnail";
    }
}

// '.' steps from a screen to a 320x256 Next picture: the frame is made again
// at the new size, the picture centred in the window.
TEST_F(Lister, ADisksStepToAPictureOfAnotherSize) {
    const Bytes screen = steady(randomBytes(6912, 970)), wide = randomBytes(82176, 971);
    const Bytes trd = trdImage({
        {"screen", 'C', 16384, 6912, screen},
        {"wide", 's', 'l' | '2' << 8, 0, Bytes(wide.begin(), wide.begin() + 255 * 256), 255},
        {"wide", '0', 0, 82176 - 255 * 256, Bytes(wide.begin() + 255 * 256, wide.end())},
    });
    HWND viewer = open(trd, 0, 320 + 2 * Margin, 256 + 2 * Margin, L"disk.trd");
    ASSERT_NE(viewer, nullptr);
    uint32_t width, height;
    const std::vector<uint32_t> first = shownAlone(screen, "", width, height);
    expectPicture(painted(viewer), first, width, height, Margin + 32, Margin + 32, "the screen, centred");
    SendMessageW(viewer, WM_CHAR, '.', 0);
    SendMessageW(viewer, WM_TIMER, 2, 0);  // the screen number's moment over
    const std::vector<uint32_t> second = shownAlone(wide, "sl2", width, height);
    ASSERT_EQ(width, 320u);
    expectPicture(painted(viewer), second, width, height, Margin, Margin, "the Next picture");
    SendMessageW(viewer, WM_CHAR, ',', 0);
    SendMessageW(viewer, WM_TIMER, 2, 0);
    expectPicture(painted(viewer), first, 256, 192, Margin + 32, Margin + 32, "back to the screen");
    DestroyWindow(viewer);
}

// A NEX program's loading screens stepped through as a disk's are: its ULA
// screen, then its 320x256 Layer 2 screen in the file's palette.
TEST_F(Lister, ANexProgramsScreensStepped) {
    const NexFixture nex = nexFile({0x42, '3', 2, 0, 1, false, 1, true, 972});
    HWND viewer = open(nex.bytes, 0, 320 + 2 * Margin, 256 + 2 * Margin, L"game.nex");
    ASSERT_NE(viewer, nullptr);
    uint32_t width, height;
    const Bytes ula(nex.bytes.begin() + nex.ulaAt, nex.bytes.begin() + nex.ulaAt + 6912);
    const std::vector<uint32_t> first = shownAlone(ula, "", width, height);
    expectPicture(painted(viewer), first, width, height, Margin + 32, Margin + 32, "the ULA screen, centred");
    SendMessageW(viewer, WM_CHAR, '.', 0);
    SendMessageW(viewer, WM_TIMER, 2, 0);  // the screen number's moment over
    const std::vector<uint32_t> second = shownAlone(paletteAndPixels(nex, nex.wideAt, 81920), "nxi", width, height);
    ASSERT_EQ(width, 320u);
    expectPicture(painted(viewer), second, width, height, Margin, Margin, "the Layer 2 screen");
    SendMessageW(viewer, WM_CHAR, ',', 0);
    SendMessageW(viewer, WM_TIMER, 2, 0);
    expectPicture(painted(viewer), first, 256, 192, Margin + 32, Margin + 32, "back to the ULA screen");
    DestroyWindow(viewer);
}

TEST_F(Lister, HostileDisksAreRefusedQuietly) {
    Bytes pastTheEnd = trdImage({{"screen", 'C', 16384, 6912, randomBytes(6912, 980)}});
    pastTheEnd[15] = 250;  // the file's track past the image
    Bytes noFiles = sclArchive({{"screen", 'C', 16384, 6912, randomBytes(6912, 981)}});
    noFiles[8] = 0;
    Bytes lyingTracks = plus3Disk({{"SCREEN", "SCR", plus3Code(randomBytes(6912, 982))}});
    lyingTracks[51] = 0x40;  // every track's size past the file
    Bytes sharedBlock = plus3Disk({{"SCREEN", "SCR", plus3Code(randomBytes(6912, 983))}});
    sharedBlock[dskBlockAt(0) + 17] = 2;  // the file's second block its first again
    const struct {
        const wchar_t* name;
        const Bytes& file;
    } cases[] = {{L"a.trd", pastTheEnd}, {L"a.scl", noFiles}, {L"a.dsk", lyingTracks}, {L"b.dsk", sharedBlock}};
    for (const auto& c : cases) {
        std::vector<CaughtBox> boxes;
        {
            MessageBoxCatcher catcher(boxes);
            EXPECT_EQ(open(c.file, 0, 300, 200, c.name), nullptr);
        }
        EXPECT_TRUE(boxes.empty());
    }
}

}  // namespace

namespace {

// A palette file of the picture's name beside it colours a picture without
// its own palette, in the view and the thumbnail: .nxp first, then .npl and
// .pal; a picture with its own palette keeps it; none beside: the default.
TEST_F(Lister, APaletteFileBesideANextPicture) {
    const Bytes pixels = randomBytes(49152, 990);
    Bytes pairs = randomBytes(512, 991), other = randomBytes(512, 992);
    for (size_t i = 1; i < 512; i += 2) pairs[i] &= 1, other[i] &= 1;
    Bytes withOwn = other;
    withOwn.insert(withOwn.end(), pixels.begin(), pixels.end());
    const struct {
        const char* what;
        std::vector<std::pair<const wchar_t*, Bytes>> besides;
        const wchar_t* picture;
        Bytes bytes;
        Bytes expectedWith;  // the picture alone as it should look: pixels and the palette taken
        const char* extension;
    } cases[] = {
        {".nxp", {{L"a.nxp", pairs}, {L"a.npl", other}}, L"a.nxi", pixels, [&] { Bytes b = pairs; b.insert(b.end(), pixels.begin(), pixels.end()); return b; }(), "nxi"},
        {".npl", {{L"b.npl", pairs}}, L"b.nxi", pixels, [&] { Bytes b = pairs; b.insert(b.end(), pixels.begin(), pixels.end()); return b; }(), "nxi"},
        {"none beside", {}, L"c.nxi", pixels, pixels, ""},
        {"its own palette", {{L"d.nxp", pairs}}, L"d.nxi", withOwn, withOwn, "nxi"},
    };
    for (const auto& c : cases) {
        for (const auto& [name, bytes] : c.besides) writeBytes(temp_.path(name), bytes);
        uint32_t width, height;
        const std::vector<uint32_t> picture = shownAlone(c.expectedWith, c.extension, width, height);
        HWND viewer = open(c.bytes, 0, 256 + 2 * Margin, 192 + 2 * Margin, c.picture);
        ASSERT_NE(viewer, nullptr) << c.what;
        expectPicture(painted(viewer), picture, width, height, Margin, Margin, c.what);
        DestroyWindow(viewer);
        const std::wstring path = temp_.path(c.picture);
        HBITMAP bitmap = get<PreviewFn>("ListGetPreviewBitmapW")(const_cast<wchar_t*>(path.c_str()), 256, 192,
                                                                  reinterpret_cast<char*>(const_cast<uint8_t*>(c.bytes.data())),
                                                                  8192);
        const BitmapPixels thumbnail = readBitmap(bitmap);
        if (bitmap) DeleteObject(bitmap);
        EXPECT_EQ(thumbnail.pixels, picture) << c.what << " thumbnail";
    }
}

}  // namespace
