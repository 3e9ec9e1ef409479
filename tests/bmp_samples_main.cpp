// Writes BMP files made by encodeBmp and PNG files made by encodePng, each
// with the pixels it must show, for an independent reader
// (tests/bmp_readback.py) to check:
//   NAME.bmp       the BMP file
//   NAME.png       the PNG file
//   NAME.rgb       the expected picture: 256 x 192 RGB triples, top row first
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/guarded_heap.h"
#include "formats/row_offset_table.h"
#include "formats/select_format.h"
#include "view/bmp.h"
#include "view/png.h"

namespace {

// The file is closed even after a short write, because fclose stands first in the condition. Its
// result counts too, since buffered bytes may fail to reach the disk only then.
bool writeFile(const std::string& path, const void* bytes, size_t count) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes, 1, count, f) == count;
    return std::fclose(f) == 0 && ok;
}

// Makes one screen of fileBytes pseudo-random bytes, renders it and writes the three files. The
// folder must exist, as fopen does not create it.
bool writeSample(const std::string& folder, const std::string& name, size_t fileBytes) {
    std::vector<uint8_t> screen(fileBytes);
    uint32_t state = 99;
    // The fixed seed gives the same files on every run. The top byte is used because the low bits
    // of such a generator repeat quickly; the first state is 1178692198, giving byte 70.
    for (auto& b : screen) b = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
    Settings settings = defaultSettings();
    // Shifts each entry but the first away from the built-in palette, so a mix-up of the two would
    // show. The largest factor, 15 * 7 = 105, fits in a byte, so no channel spills into the next.
    for (int i = 0; i < 16; ++i) settings.paletteColours[i] = builtInPalette[i] ^ (i * 0x030507u);
    FormatStorage storage;
    if (failed(selectFormat(screen.data(), screen.size(), settings, storage))) return false;
    std::vector<uint8_t> pixels(PicturePixels);
    uint32_t colours[256], border[8];
    int32_t count;
    formatIn(storage)->render(pixels.data(), colours, count, border, RenderOptions{false, false, true}, settings);

    uint8_t* block = nullptr;
    size_t bytes = 0;
    if (failed(encodeBmp(pixels.data(), colours, count, PictureWidth, PictureHeight, block, bytes))) return false;
    const bool bmpOk = writeFile(folder + "/" + name + ".bmp", block, bytes);
    // Freed before encodePng reuses the same pointer. A failed BMP write is only remembered, so
    // the PNG is still made.
    guardedFree(block);
    if (failed(encodePng(pixels.data(), colours, count, PictureWidth, PictureHeight, block, bytes))) return false;
    const bool pngOk = writeFile(folder + "/" + name + ".png", block, bytes);
    guardedFree(block);

    // Built from the same indices and colours the encoders got, so a difference points at the
    // encoding, not the rendering. A colour 0x00D70A20 becomes the bytes D7, 0A, 20.
    std::vector<uint8_t> rgb;
    for (uint8_t index : pixels) {
        rgb.push_back((colours[index] >> 16) & 0xFF);
        rgb.push_back((colours[index] >> 8) & 0xFF);
        rgb.push_back(colours[index] & 0xFF);
    }
    return bmpOk && pngOk && writeFile(folder + "/" + name + ".rgb", rgb.data(), rgb.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    fillRowOffsetTable();
    // No file name is passed on, so the lengths must lead to the two formats: 13824 is twice 6912.
    // If the first sample fails, the second is not attempted.
    const bool ok = writeSample(argv[1], "standard-4bit", 6912) && writeSample(argv[1], "gigascreen-8bit", 13824);
    return ok ? 0 : 1;
}
