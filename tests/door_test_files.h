#pragma once
// Files the lister doors' tests write, read and expect a save to make; the
// GTK and the Qt door are held to the same files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/select_format.h"
#include "foundation/guarded_heap.h"
#include "settings/settings.h"
#include "view/bmp.h"
#include "view/export_name.h"
#include "view/png.h"

inline std::string writeFile(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = std::string(testing::TempDir()) + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// What the encoders make of the screen as the viewer first shows it.
inline std::vector<uint8_t> encoded(const std::vector<uint8_t>& screen, ExportType type) {
    Settings settings = defaultSettings();
    std::memcpy(settings.paletteColours, builtInPalette, sizeof builtInPalette);
    FormatStorage storage;
    EXPECT_FALSE(failed(selectFormat(screen.data(), screen.size(), settings, storage)));
    std::vector<uint8_t> indexes(PicturePixels);
    uint32_t colours[256], border[8];
    int32_t count = 0;
    formatIn(storage)->render(indexes.data(), colours, count, border, RenderOptions{false, false, true}, settings);
    formatIn(storage)->detach();
    uint8_t* block = nullptr;
    size_t bytes = 0;
    const Status made = type == ExportType::png
                            ? encodePng(indexes.data(), colours, count, PictureWidth, PictureHeight, block, bytes)
                            : encodeBmp(indexes.data(), colours, count, PictureWidth, PictureHeight, block, bytes);
    EXPECT_FALSE(failed(made));
    std::vector<uint8_t> file(block, block + bytes);
    guardedFree(block);
    return file;
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(f);
    return bytes;
}
