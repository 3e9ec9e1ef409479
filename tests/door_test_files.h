#pragma once
// Files the lister doors' tests write, read and expect a save to make; the
// GTK and the Qt door are held to the same files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
#include "screen_builder.h"

// A folder of this process's own: the GTK and the Qt door's tests run side
// by side and write files of the same names.
inline const std::string& filesFolder() {
    static const std::string folder = [] {
        const std::string made = std::string(testing::TempDir()) + "mirel-door-" + std::to_string(getpid()) + "/";
        mkdir(made.c_str(), 0700);
        return made;
    }();
    return folder;
}

inline std::string writeFile(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = filesFolder() + name;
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

// Paths a lister refuses quietly: no layout, empty, missing, a folder, and
// a FIFO it must never wait for (made here under `fifoName`); none when the
// FIFO cannot be made.
struct RefusedFile {
    const char* what;
    std::string path;
};
inline std::vector<RefusedFile> filesNoViewerShows(const char* fifoName) {
    const std::string fifo = std::string(testing::TempDir()) + fifoName;
    unlink(fifo.c_str());
    if (mkfifo(fifo.c_str(), 0666) != 0) return {};
    return {
        {"no layout", writeFile("door.bin", randomBytes(5000, 902))},
        {"empty", writeFile("door.empty", {})},
        {"missing", filesFolder() + "no such file.scr"},
        {"a folder", testing::TempDir()},
        {"a FIFO, never waited for", fifo},
    };
}

// Names a save may be asked to replace: a file on the full disk (made by
// tools/setup.sh) that a failed write must leave as it was, and a link whose
// target must stay untouched while the link itself gives way to the picture.
struct NamesToSaveOver {
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    const std::string full = "/tmp/mirel-full/door-old-" + std::to_string(getpid()) + ".bmp";
    const std::string link = filesFolder() + "linked.bmp";
    const std::string target = writeFile("link-target.txt", old);

    struct Case {
        std::string path;
        const char* box;
    };
    // Empty when the full disk is missing.
    std::vector<Case> cases() const {
        std::remove(link.c_str());
        FILE* f = std::fopen(full.c_str(), "wb");
        if (!f || symlink(target.c_str(), link.c_str()) != 0) return {};
        std::fwrite(old.data(), 1, old.size(), f);
        std::fclose(f);
        return {{full, "No space left on device"}, {link, nullptr}};
    }
    void expectKept(const std::vector<uint8_t>& picture) const {
        EXPECT_EQ(readFile(full), old) << "the old file lost to a write that failed";
        struct stat at{};
        EXPECT_EQ(lstat(link.c_str(), &at), 0);
        EXPECT_TRUE(S_ISREG(at.st_mode)) << "the link itself is replaced";
        EXPECT_EQ(readFile(link), picture);
        EXPECT_EQ(readFile(target), old) << "written through a link";
        std::remove(full.c_str());
        std::remove(link.c_str());
    }
};
