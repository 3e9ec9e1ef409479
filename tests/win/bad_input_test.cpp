// What comes from outside and is not ours to trust: files rewritten or
// locked by someone else while we read them, and configuration files that are
// huge, binary, full of sections or of very long lines. Each gives the
// message the plug-in has for it or nothing, and the host lives on.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "expected_picture.h"
#include "lister_fixture.h"
#include "message_box_catcher.h"
#include "screen_builder.h"

namespace {

// A round here costs the emulated 32-bit process some 40 times what it costs
// the 64-bit one (it reads and decodes files of up to 131 103 bytes).
constexpr int RaceRounds = sizeof(void*) == 8 ? 400 : 40;

struct Rewriter {
    std::wstring path;
    std::vector<std::vector<uint8_t>> contents;
    volatile LONG stop;
    LONG rewrites;
};

// Rewrites the file over and over with contents of other sizes and kinds,
// sharing it as a writer would.
DWORD WINAPI rewriteFile(void* context) {
    auto& rewriter = *static_cast<Rewriter*>(context);
    for (size_t i = 0; !rewriter.stop; ++i) {
        const std::vector<uint8_t>& bytes = rewriter.contents[i % rewriter.contents.size()];
        HANDLE file = CreateFileW(rewriter.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        DWORD written;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
        InterlockedIncrement(&rewriter.rewrites);
    }
    return 0;
}

// Whatever the moment the viewer or the thumbnail reads the file, it sees
// one whole version of it or cannot open it for the writer: a picture, the
// system's sharing-violation text, or nothing for sizes it does not show.
TEST_F(Lister, AFileRewrittenWhileItIsReadGivesAPictureOrTheSystemsMessage) {
    std::vector<uint8_t> snapshot = randomBytes(131103, 71);
    snapshot[49181] = 0x0F;
    Rewriter rewriter{temp_.path(L"changing.scr"),
                      {randomBytes(6912, 72), randomBytes(300000, 73), snapshot, {}, randomBytes(5, 74),
                       randomBytes(12288, 75)},
                      0,
                      0};
    writeBytes(rewriter.path, rewriter.contents[0]);
    const auto preview = get<PreviewFn>("ListGetPreviewBitmapW");
    std::vector<CaughtBox> boxes;
    int shown = 0, thumbnails = 0;
    HANDLE writer = CreateThread(nullptr, 0, rewriteFile, &rewriter, 0, nullptr);
    {
        MessageBoxCatcher catcher(boxes);
        for (int i = 0; i < RaceRounds; ++i) {
            std::wstring path = rewriter.path;
            if (HWND viewer = listLoad_(lister_, path.data(), 0)) {
                MoveWindow(viewer, 0, 0, 300, 200, FALSE);
                UpdateWindow(viewer);
                DestroyWindow(viewer);
                ++shown;
            }
            if (HBITMAP bitmap = preview(path.data(), 64, 64, nullptr, 0)) {
                DeleteObject(bitmap);
                ++thumbnails;
            }
        }
    }
    InterlockedExchange(&rewriter.stop, 1);
    WaitForSingleObject(writer, INFINITE);
    CloseHandle(writer);
    EXPECT_GT(rewriter.rewrites, 0);
    EXPECT_GT(shown, 0);
    EXPECT_GT(thumbnails, 0);
    for (const CaughtBox& box : boxes) {
        EXPECT_EQ(box.text, systemText(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(box.caption, L"Mirel plugin");
    }
}

// Held by another handle without sharing or as a writer: the viewer says
// what the system says and is not made; a thumbnail is quietly absent.
TEST_F(Lister, ALockedFileGivesTheSystemsMessage) {
    const std::wstring path = temp_.path(L"locked.scr");
    writeBytes(path, randomBytes(6912, 76));
    const auto preview = get<PreviewFn>("ListGetPreviewBitmapW");
    const struct {
        const char* name;
        DWORD access, share;
    } cases[] = {
        {"opened without sharing", GENERIC_READ, 0},
        {"opened for writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    for (const auto& c : cases) {
        HANDLE holder = CreateFileW(path.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.name;
        std::vector<CaughtBox> boxes;
        HWND viewer;
        HBITMAP thumbnail;
        {
            MessageBoxCatcher catcher(boxes);
            std::wstring name = path;
            viewer = listLoad_(lister_, name.data(), 0);
            thumbnail = preview(name.data(), 64, 64, nullptr, 0);
        }
        CloseHandle(holder);
        EXPECT_EQ(viewer, nullptr) << c.name;
        EXPECT_EQ(thumbnail, nullptr) << c.name;
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text, systemText(ERROR_SHARING_VIOLATION)) << c.name;
        EXPECT_EQ(boxes[0].owner, lister_) << c.name;
    }
}

std::string paletteSection(const char* name, const std::string& before, const std::string& after) {
    std::string text = std::string("[") + name + "]\r\n" + before;
    for (int i = 0; i < 16; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "%X=%06X\r\n", i, 0x111111 * i);
        text += line;
    }
    return text + after;
}

std::string greyPaletteSections(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += paletteSection(("palette_" + std::to_string(i)).c_str(), "", "");
    return text;
}

std::string binaryJunk(size_t count) {
    const std::vector<uint8_t> bytes = randomBytes(count, 77);
    return std::string(bytes.begin(), bytes.end());
}

// What one load of the module with a configuration gave: the boxes shown,
// the viewer's first paint, a thumbnail, the options dialog from the menu.
struct ConfigOutcome {
    std::vector<CaughtBox> boxes;
    bool dialogShown = false;
    bool thumbnail = false;
    BitmapPixels shown;
};

class BadConfig : public Lister {
protected:
    // Loads the module with the configuration, shows a steady screen, makes
    // a thumbnail, and opens the options dialog and cancels it.
    ConfigOutcome showWith(const std::string& config) {
        ConfigOutcome outcome;
        FreeLibrary(module_);  // settings are read at load
        writeConfig(config);
        {
            MessageBoxCatcher catcher(outcome.boxes);
            module_ = LoadLibraryW(temp_.path(MIREL_MODULE_NAME).c_str());
            if (!module_) return outcome;
            listLoad_ = get<ListLoadWFn>("ListLoadW");
            HWND viewer = open(screen_);
            if (!viewer) return outcome;
            outcome.shown = painted(viewer);
            std::wstring path = temp_.path(L"screen.bin");
            HBITMAP bitmap = get<PreviewFn>("ListGetPreviewBitmapW")(path.data(), 64, 64, nullptr, 0);
            outcome.thumbnail = bitmap != nullptr;
            DeleteObject(bitmap);
            std::function<void(HWND)> cancel = [&](HWND dialog) {
                outcome.dialogShown = true;
                SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
            };
            dialogScript = &cancel;
            const UINT_PTR timer = SetTimer(nullptr, 0, 20, answerDialog);
            contextMenu(viewer, 7, MAKELPARAM(50, 60));  // Config...
            KillTimer(nullptr, timer);
            dialogScript = nullptr;
            DestroyWindow(viewer);
        }
        return outcome;
    }

    static void expectQuietlyShown(const ConfigOutcome& outcome, const char* what) {
        EXPECT_TRUE(outcome.boxes.empty()) << what << ": " << (outcome.boxes.empty() ? L"" : outcome.boxes[0].text);
        EXPECT_TRUE(outcome.thumbnail) << what;
        EXPECT_TRUE(outcome.dialogShown) << what;
        ASSERT_FALSE(outcome.shown.pixels.empty()) << what;
    }

    // At 1:1 in the palette given.
    void expectShownIn(const ConfigOutcome& outcome, const uint32_t* palette, const char* what) {
        expectQuietlyShown(outcome, what);
        expectShown(outcome.shown, standardPicture(screen_, 0, palette), 22, 4, 1, nullptr, what);
    }

    const std::vector<uint8_t> screen_ = steady(randomBytes(6912, 78));
};

// The colours paletteSection writes.
const uint32_t* greyPalette() {
    static const auto greys = [] {
        std::array<uint32_t, 16> colours;
        for (uint32_t i = 0; i < 16; ++i) colours[i] = 0x111111u * i;
        return colours;
    }();
    return greys.data();
}

TEST_F(BadConfig, HugeBinaryOrCrowdedFilesAreReadOrIgnored) {
    const std::string settings = "[mirel]\r\nzoom=4\r\n";
    const struct {
        const char* name;
        std::string config;
        const uint32_t* palette;
    } cases[] = {
        {"8 MB of comments before the palette",
         settings + "palette=palette_grey\r\n" + std::string(8 << 20, ';') + "\r\n" +
             paletteSection("palette_grey", "", ""),
         greyPalette()},
        {"binary bytes after the settings", settings + binaryJunk(65536), builtInPalette},
        {"10 000 palette sections", settings + "palette=palette_9999\r\n" + greyPaletteSections(10000),
         greyPalette()},
    };
    for (const auto& c : cases) expectShownIn(showWith(c.config), c.palette, c.name);
    // A file of nothing but binary bytes holds no settings: the viewer is
    // the one an empty file gives.
    const ConfigOutcome binary = showWith(binaryJunk(65536)), empty = showWith("");
    expectQuietlyShown(binary, "binary bytes");
    EXPECT_EQ(binary.shown.pixels, empty.shown.pixels);
}

// A section read is cut at its buffer: a long line among the sixteen leaves
// a palette that cannot be used, and the built-in one stays; after them it
// is ignored.
TEST_F(BadConfig, PaletteSectionsWithVeryLongLines) {
    const std::string longLine = "0=" + std::string(100000, '7') + "\r\n";
    const struct {
        const char* name;
        std::string section;
        const uint32_t* palette;
    } cases[] = {
        {"a long first line", paletteSection("palette_long", longLine, ""), builtInPalette},
        {"a long key", "[palette_long]\r\n" + std::string(100000, 'K') + "=000000\r\n", builtInPalette},
        {"a long line after the sixteen", paletteSection("palette_long", "", longLine), greyPalette()},
    };
    for (const auto& c : cases)
        expectShownIn(showWith("[mirel]\r\nzoom=4\r\npalette=palette_long\r\n" + c.section), c.palette, c.name);
}

}  // namespace
