#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "formats/detect_string.h"
#include "message_box_catcher.h"
#include "plugin_module.h"

namespace {

using DetectStringFn = void(__stdcall*)(char*, int);

// The whole extended string where it fits, else the layouts' sizes alone,
// else nothing: a cut string would mean something else to the host.
TEST(ListGetDetectString, FillsOnlyABufferThatHoldsTheWholeString) {
    PluginModule module;
    ASSERT_TRUE(module.loaded());
    auto getDetectString = module.get<DetectStringFn>("ListGetDetectString");
    ASSERT_NE(getDetectString, nullptr);
    const char* sizes = "SIZE=6912|SIZE=6144|SIZE=6913|SIZE=6929|SIZE=6161|SIZE=6930|SIZE=18432|"
                        "SIZE=18449|SIZE=13824|SIZE=13841|SIZE=12288|SIZE=12305|SIZE=49179|SIZE=131103";
    // What the string means to each host is the native detect-string test's;
    // here, that the module hands it out whole or not at all.
    const std::string extended = ExtendedDetectString;
    const int whole = static_cast<int>(extended.size()) + 1;
    struct Case {
        int size;
        const char* written;
    } cases[] = {{2048, extended.c_str()}, {whole, extended.c_str()}, {whole - 1, sizes}, {149, sizes},
                 {148, nullptr},       {0, nullptr},               {-1, nullptr},        {-2048, nullptr}};
    for (const Case& c : cases) {
        char buffer[2048];
        std::memset(buffer, '#', sizeof buffer);
        getDetectString(buffer, c.size);
        if (c.written) {
            EXPECT_STREQ(buffer, c.written) << c.size;
            EXPECT_EQ(buffer[std::strlen(c.written) + 1], '#') << "wrote past the terminator";
        } else {
            EXPECT_EQ(buffer[0], '#') << c.size;
        }
    }
}

#if defined(__i386__)
// Calls `function` with six arguments pushed by hand and returns how far the
// stack pointer moved: a __stdcall function of n arguments removes 4n bytes
// itself, one of another convention none. Compiled calls would hide the
// difference behind the caller's own stack bookkeeping.
__attribute__((noinline)) int stackLeftBehind(void* function, const uintptr_t (&arguments)[6]) {
    int moved;
    asm volatile(
        "mov %%esp, %%esi\n\t"
        "pushl 20(%%edi)\n\t"
        "pushl 16(%%edi)\n\t"
        "pushl 12(%%edi)\n\t"
        "pushl 8(%%edi)\n\t"
        "pushl 4(%%edi)\n\t"
        "pushl (%%edi)\n\t"
        "call *%%ebx\n\t"
        "mov %%esi, %%eax\n\t"
        "sub %%esp, %%eax\n\t"
        "mov %%esi, %%esp\n\t"
        : "=a"(moved)
        : "b"(function), "D"(arguments)
        : "esi", "ecx", "edx", "memory", "cc");
    return moved;
}

// The host calls every export as __stdcall.
TEST(Exports, EachRemovesItsOwnArguments) {
    PluginModule module;
    ASSERT_TRUE(module.loaded());
    char buffer[2048];
    wchar_t absent[] = L"Z:\\no such folder\\absent.scr";
    const struct {
        const char* name;
        int count;
        uintptr_t arguments[6];
    } exports[] = {
        {"ListGetDetectString", 2, {uintptr_t(buffer), sizeof buffer}},
        {"ListSendCommand", 3, {0, 2, 2}},
        {"ListLoadW", 3, {0, uintptr_t(absent), 0}},
        {"ListGetPreviewBitmapW", 5, {uintptr_t(absent), 96, 96, 0, 0}},
        {"ListGetPreviewBitmap", 5, {0, 96, 96, 0, 0}},
    };
    std::vector<CaughtBox> boxes;
    MessageBoxCatcher catcher(boxes);  // ListLoadW says the file is missing
    for (const auto& e : exports) {
        void* function = module.get<void*>(e.name);
        ASSERT_NE(function, nullptr) << e.name;
        EXPECT_EQ(stackLeftBehind(function, e.arguments), 24 - 4 * e.count) << e.name;
    }
}

// The content module's exports too: the host calls them as __stdcall, and
// a module of another convention leaves the host's stack off by each call's
// arguments, unseen by calls the compiler makes.
TEST(Exports, TheContentModulesEachRemoveTheirOwnArguments) {
    const HMODULE module = LoadLibraryW(moduleBesideProgram(MIREL_CONTENT_MODULE_NAME).c_str());
    ASSERT_NE(module, nullptr);
    char buffer[2048], name[256], units[256];
    wchar_t absent[] = L"Z:\\no such folder\\absent.scr";
    char absentAnsi[] = "Z:\\no such folder\\absent.scr";
    struct {
        int size;
        uint32_t low, high;
        char ini[260];
    } params{int(sizeof params), 50, 1, "C:\\contplug.ini"};
    int value = 0;
    const struct {
        const char* name;
        int count;
        uintptr_t arguments[6];
    } exports[] = {
        {"ContentGetDetectString", 2, {uintptr_t(buffer), sizeof buffer}},
        {"ContentSetDefaultParams", 1, {uintptr_t(&params)}},
        {"ContentGetSupportedField", 4, {0, uintptr_t(name), uintptr_t(units), sizeof name}},
        {"ContentGetValueW", 6, {uintptr_t(absent), 0, 0, uintptr_t(&value), sizeof value, 0}},
        {"ContentGetValue", 6, {uintptr_t(absentAnsi), 0, 0, uintptr_t(&value), sizeof value, 0}},
    };
    for (const auto& e : exports) {
        void* function = reinterpret_cast<void*>(GetProcAddress(module, e.name));
        EXPECT_NE(function, nullptr) << e.name;
        if (function) EXPECT_EQ(stackLeftBehind(function, e.arguments), 24 - 4 * e.count) << e.name;
    }
    FreeLibrary(module);
}
#endif

#define MIREL_WIDE_STRING(x) L## #x
#define MIREL_WIDE(x) MIREL_WIDE_STRING(x)

// The module as a user unpacks it from the release zip, in the folder that
// release_zip made (MIREL_RELEASE_FOLDER): it loads, answers the host and
// carries this build's version. The 32-bit run checks its module so.
TEST(ReleaseZip, TheUnpackedModuleLoadsAndCarriesThisVersion) {
    wchar_t folder[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"MIREL_RELEASE_FOLDER", folder, MAX_PATH);
    ASSERT_TRUE(n > 0 && n < MAX_PATH) << "MIREL_RELEASE_FOLDER names no folder";
    const std::wstring path = std::wstring(folder) + L"\\" MIREL_MODULE_NAME;
    EXPECT_EQ(versionValue(path, L"ProductVersion"), MIREL_WIDE(MIREL_VERSION));
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    auto getDetectString =
        reinterpret_cast<DetectStringFn>(reinterpret_cast<void*>(GetProcAddress(module, "ListGetDetectString")));
    ASSERT_NE(getDetectString, nullptr);
    char buffer[2048] = {};
    getDetectString(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, ExtendedDetectString);
    FreeLibrary(module);
}

}  // namespace
