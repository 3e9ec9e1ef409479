#include <gtest/gtest.h>

#include <cstring>

#include "formats/detect_string.h"
#include "plugin_module.h"

namespace {

using DetectStringFn = void(__stdcall*)(char*, int);

TEST(ListGetDetectString, FillsOnlyABufferThatHoldsTheWholeString) {
    PluginModule module;
    ASSERT_TRUE(module.loaded());
    auto getDetectString = module.get<DetectStringFn>("ListGetDetectString");
    ASSERT_NE(getDetectString, nullptr);
    ASSERT_EQ(std::strlen(DetectString), 148u);

    struct Case {
        int size;
        bool written;
    } cases[] = {{2048, true}, {149, true}, {148, false}, {0, false}, {-1, false}, {-2048, false}};
    for (const Case& c : cases) {
        char buffer[2048];
        std::memset(buffer, '#', sizeof buffer);
        getDetectString(buffer, c.size);
        if (c.written) {
            EXPECT_STREQ(buffer, "SIZE=6912|SIZE=6144|SIZE=6913|SIZE=6929|SIZE=6161|SIZE=6930|SIZE=18432|"
                                 "SIZE=18449|SIZE=13824|SIZE=13841|SIZE=12288|SIZE=12305|SIZE=49179|SIZE=131103")
                << c.size;
            EXPECT_EQ(buffer[149], '#') << "wrote past the terminator";
        } else {
            EXPECT_EQ(buffer[0], '#') << c.size;
        }
    }
}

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
    EXPECT_STREQ(buffer, DetectString);
    FreeLibrary(module);
}

}  // namespace
