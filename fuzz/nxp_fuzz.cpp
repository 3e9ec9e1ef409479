// libFuzzer target for the palette file a Next picture may have beside it
// (.nxp, .npl, .pal), read as the viewer reads it for a picture without a
// palette of its own: at most as many bytes as the viewer keeps, in a copy
// of their exact size, for a small picture at 8 bits a pixel and one at 4.
// The colour table is exactly as long as the picture's colours, so
// AddressSanitizer sees an entry written past them or a byte read past the
// file. Input: byte 0 picks the picture (bit 0) and the inverse (bit 1);
// the rest is the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "formats/format_next.h"
#include "view/viewer_state.h"

namespace {

// Shapes the column turners take whole: 16 byte columns of 32 rows.
constexpr NextLayout Rows8{16 * 4, 16, 4, 8, false, 0, 0, 0, 0, 1, 1};
constexpr NextLayout Columns4{16 * 32, 32, 32, 4, true, 0, 0, 0, 0, 1, 1};

// Bytes of many values, both nibbles of each set, so that a wrong turn or
// split of the pixels gives indexes past the colours.
const uint8_t* picturePixels() {
    static const auto pixels = [] {
        std::array<uint8_t, Columns4.bytes> bytes{};
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 0x11);
        return bytes;
    }();
    return pixels.data();
}

void checkParse(const uint8_t* bytes, uint32_t count) {
    unsigned entries = 0, entryBytes = 0;
    if (!nextPaletteFile(bytes, count, entries, entryBytes)) return;
    if ((entryBytes != 1 && entryBytes != 2) || entries < 1 || entries > 256 || entries * entryBytes > count)
        __builtin_trap();
}

void render(const NextLayout& layout, const uint8_t* palette, uint32_t count, bool invert) {
    const int32_t colourTable = layout.bitsPerPixel == 4 ? 16 : 256;
    const size_t pixels = size_t(layout.width) * layout.height;
    std::unique_ptr<uint32_t[]> colours(new uint32_t[colourTable]);
    std::unique_ptr<uint8_t[]> indexes(new uint8_t[pixels]);
    int32_t colourCount = 0;
    renderNext(layout, picturePixels(), palette, count, indexes.get(), colours.get(), colourCount, {invert, false, false});
    if (colourCount != colourTable) __builtin_trap();
    for (size_t i = 0; i < pixels; ++i)
        if (indexes[i] >= colourCount) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t kept = sizeof ViewerState::neighbourPalette;
    const uint32_t count = static_cast<uint32_t>(size - 1 < kept ? size - 1 : kept);
    std::unique_ptr<uint8_t[]> palette(new uint8_t[count ? count : 1]);
    std::memcpy(palette.get(), data + 1, count);
    checkParse(palette.get(), count);
    render(data[0] & 1 ? Columns4 : Rows8, palette.get(), count, data[0] & 2);
    return 0;
}
