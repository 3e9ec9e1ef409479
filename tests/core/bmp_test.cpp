/*
 * Checks the bytes of encoded BMP files and the handling of file names around an export. A local
 * helper runs the encoder, copies the block it hands back and frees it, so the layout tests read
 * offsets from an ordinary vector. The name tests cover a function that rewrites a path in place,
 * one that picks the file type from a name and a filter number, and one that stores a path in the
 * viewer's state. Path limits are counted in 16-bit units, with one more needed for the
 * terminator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/guarded_heap.h"
#include "screen_builder.h"
#include "view/bmp.h"
#include "view/export_name.h"
#include "view/viewer_state.h"

namespace {

// Copies instead of casting because fields such as the one at offset 2 are not aligned for a
// 32-bit load. The bytes keep the host's order, so the expected values hold on a little-endian
// machine.
uint32_t read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct Encoded {
    std::vector<uint8_t> file;
};

Encoded encode(const std::vector<uint8_t>& pixels, const uint32_t* colours, int32_t count) {
    uint8_t* block = nullptr;
    // Starts at an arbitrary number so that a size the encoder never set would fail the callers'
    // size checks.
    size_t bytes = 12345;
    Status s = encodeBmp(pixels.data(), colours, count, 256, 192, block, bytes);
    EXPECT_FALSE(failed(s));
    Encoded e{std::vector<uint8_t>(block, block + bytes)};
    // The caller owns the block; it is released only after the vector above has taken its copy.
    guardedFree(block);
    return e;
}

// Both counts get a full 16-entry palette, so pixel data starts at 14 + 40 + 16 * 4 = 118 and the
// file ends at 118 + 192 * 128 = 24694.
TEST(EncodeBmp, FourBitForSixteenColoursOrFewer) {
    for (int32_t count : {8, 16}) {
        std::vector<uint8_t> pixels = randomBytes(PicturePixels, 4);
        // Keeps each index below the colour count, and so within one nibble.
        for (auto& p : pixels) p %= count;
        uint32_t colours[16];
        // Entry 2 becomes 0x00306090; its three different colour bytes would expose swapped
        // channels.
        for (int i = 0; i < 16; ++i) colours[i] = 0x00102030u * (i + 1);
        Encoded e = encode(pixels, colours, count);
        const uint8_t* f = e.file.data();
        ASSERT_EQ(e.file.size(), 24694u) << count;
        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(f[1], 'M');
        EXPECT_EQ(read32(f + 2), 24694u);
        EXPECT_EQ(read32(f + 6), 0u);
        EXPECT_EQ(read32(f + 10), 118u);
        EXPECT_EQ(read32(f + 14), 40u);
        EXPECT_EQ(read32(f + 18), 256u);
        EXPECT_EQ(read32(f + 22), 192u);
        EXPECT_EQ(read16(f + 26), 1);
        EXPECT_EQ(read16(f + 28), 4);
        // The six header fields from compression to important colours. Zero colours used means the
        // full palette for the bit depth, which is why 8 colours still take 16 entries.
        for (int at = 30; at < 54; at += 4) EXPECT_EQ(read32(f + at), 0u) << at;
        // Palette: blue, green, red, 0; entries past the colour count are zero.
        EXPECT_EQ(f[54 + 4 * 2 + 0], 0x90);
        EXPECT_EQ(f[54 + 4 * 2 + 1], 0x60);
        EXPECT_EQ(f[54 + 4 * 2 + 2], 0x30);
        EXPECT_EQ(f[54 + 4 * 2 + 3], 0);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(read32(f + 54 + 4 * i), i < count ? colours[i] : 0u) << i;
        // The first data row is the bottom picture row; the left pixel is the high nibble.
        for (unsigned y = 0; y < 192; ++y)
            for (unsigned x = 0; x < 256; ++x) {
                // Two pixels share a byte. For x = 3, y = 191 this reads offset 118 + 0 + 1 = 119
                // and the low nibble.
                uint8_t byte = f[118 + (191 - y) * 128 + x / 2];
                ASSERT_EQ(x % 2 ? byte & 15 : byte >> 4, pixels[y * 256 + x]) << x << "," << y;
            }
    }
}

// With 256 palette entries the data starts at 54 + 1024 = 1078, and 192 rows of 256 bytes bring
// the file to 50230.
TEST(EncodeBmp, EightBitForMoreColours) {
    std::vector<uint8_t> pixels = randomBytes(PicturePixels, 6);
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = static_cast<uint32_t>(i * 0x010203);
    Encoded e = encode(pixels, colours, 256);
    const uint8_t* f = e.file.data();
    ASSERT_EQ(e.file.size(), 50230u);
    EXPECT_EQ(read32(f + 2), 50230u);
    EXPECT_EQ(read32(f + 10), 1078u);
    EXPECT_EQ(read16(f + 28), 8);
    EXPECT_EQ(read32(f + 54 + 4 * 200), colours[200]);
    for (unsigned y = 0; y < 192; ++y)
        ASSERT_EQ(std::memcmp(f + 1078 + (191 - y) * 256, &pixels[y * 256], 256), 0) << y;
    // Seventeen colours are already too many for four bits.
    EXPECT_EQ(encode(pixels, colours, 17).file.size(), 50230u);
}

TEST(ProposeExportName, ReplacesOnlyTheFileNamesExtension) {
    struct Case {
        std::u16string path, want;
    } cases[] = {
        {u"DIR\\PIC.SCR", u"DIR\\PIC.bmp"},
        {u"a.b.scr", u"a.b.bmp"},
        {u"C:\\A.B\\SCREEN", u"C:\\A.B\\SCREEN"},
        {u"C:/A.B/SCREEN", u"C:/A.B/SCREEN"},
        {u"C:\\X\\PIC.", u"C:\\X\\PIC.bmp"},
        {u"C:\\X\\PIC.s", u"C:\\X\\PIC.bmp"},
        {u"NOEXT", u"NOEXT"},
        {u"", u""},
        // Never the viewed file itself: no name when "bmp" and the
        // terminator would not fit, or when the file is a .bmp or .png
        // already (the dialog's PNG filter would make it the file's name).
        {std::u16string(257, u'x') + u".s", u""},
        {std::u16string(256, u'x') + u".s", u""},
        {u"C:\\X\\PIC.BMP", u""},
        {u"C:\\X\\PIC.bMp", u""},
        {u"C:\\X\\PIC.png", u""},
        {u"C:\\X\\PIC.PnG", u""},
        {u"C:\\X\\PIC.pngs", u"C:\\X\\PIC.bmp"},
        {u"C:\\X\\PIC.bmpx", u"C:\\X\\PIC.bmp"},
        {u"C:\\X\\PIC.bm", u"C:\\X\\PIC.bmp"},
        {std::u16string(255, u'x') + u".s", std::u16string(255, u'x') + u".bmp"},
        {std::u16string(255, u'x') + u".scr", std::u16string(255, u'x') + u".bmp"},
    };
    for (const Case& c : cases) {
        char16_t name[FileNameUnits] = {};
        // Copies the terminator too, as the name is edited in place. A stem of 255 units plus
        // ".bmp" and the terminator makes 260 units, which still fits; a stem of 256 does not.
        std::memcpy(name, c.path.c_str(), (c.path.size() + 1) * 2);
        proposeExportName(name);
        EXPECT_EQ(std::u16string(name), c.want) << c.path.size();
    }
}

// A png or bmp extension wins in any letter case, and only the last one counts. Otherwise filter 2
// gives PNG, and 0 or 1 gives BMP; a dot in a folder's name is no extension.
TEST(ExportTypeFor, TheNamesExtensionElseTheChosenFilter) {
    struct Case {
        const char16_t* name;
        uint32_t filter;
        ExportType want;
    } cases[] = {
        {u"C:\\X\\a.png", 1, ExportType::png},  {u"C:\\X\\a.PNG", 1, ExportType::png},
        {u"C:\\X\\a.bmp", 2, ExportType::bmp},  {u"C:\\X\\a.Bmp", 2, ExportType::bmp},
        {u"C:\\X\\a.scr", 2, ExportType::png},  {u"C:\\X\\a.scr", 1, ExportType::bmp},
        {u"C:\\X.png\\a", 1, ExportType::bmp},  {u"C:\\X.png\\a", 2, ExportType::png},
        {u"C:\\X\\a.pngx", 0, ExportType::bmp}, {u"C:\\X\\a.png.bmp", 2, ExportType::bmp},
    };
    for (const Case& c : cases) EXPECT_EQ(exportTypeFor(c.name, c.filter), c.want) << c.filter;
}

TEST(SetFileName, KeepsOnlyAPathThatFitsWhole) {
    auto state = std::make_unique<ViewerState>();
    // Cut after 259 units this path would name the folder "dir.d" instead.
    const std::u16string folder = u"C:\\" + std::u16string(250, u'y') + u"\\dir.d";
    const std::u16string longPath = folder + u"\\PIC.SCR";
    setFileName(*state, longPath.c_str());
    EXPECT_EQ(std::u16string(state->fileName), u"");
    const std::u16string fits = u"C:\\" + std::u16string(252, u'y') + u".scr";  // 259 units
    setFileName(*state, fits.c_str());
    EXPECT_EQ(std::u16string(state->fileName), fits);
    // One unit too many, 260, must also clear the name stored just before, not leave the old path
    // in place.
    setFileName(*state, (fits + u"x").c_str());
    EXPECT_EQ(std::u16string(state->fileName), u"");
}

}  // namespace
