// The content module as Total Commander and Double Commander load and call
// it: by name from the module file, stdcall, the file's name in UTF-16 (or
// the ANSI code page): every field of every kind against what the core
// finds in the file, and files that give no value.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "content/content_exports.h"
#include "content/content_fields.h"
#include "formats/detect_string.h"
#include "foundation/guarded_heap.h"
#include "kinds_of_files.h"
#include "plugin_module.h"
#include "temp_folder.h"
#include "view/load_picture.h"

namespace {

using GetDetectStringFn = int(__stdcall*)(char*, int);
using GetSupportedFieldFn = int(__stdcall*)(int, char*, char*, int);
using SetDefaultParamsFn = void(__stdcall*)(ContentDefaultParams*);
using GetValueWFn = int(__stdcall*)(const wchar_t*, int, int, void*, int, int);
using GetValueFn = int(__stdcall*)(const char*, int, int, void*, int, int);

class ContentHost {
public:
    ContentHost() : module_(LoadLibraryW(moduleBesideProgram(MIREL_CONTENT_MODULE_NAME).c_str())) {}
    ~ContentHost() {
        if (module_) FreeLibrary(module_);
    }
    ContentHost(const ContentHost&) = delete;
    ContentHost& operator=(const ContentHost&) = delete;

    template <class Fn>
    Fn get(const char* name) const {
        return module_ ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
    }

private:
    HMODULE module_;
};

// A field's value as the host prints it in a column, or "" with the result
// for no value.
struct Value {
    int result;
    std::string text;
};

Value valueOf(int result, const unsigned char* block) {
    int32_t number;
    std::memcpy(&number, block, sizeof number);
    if (result == FieldNumeric32) return {result, std::to_string(number)};
    if (result == FieldBoolean) return {result, number ? "true" : "false"};
    if (result == FieldString || result == FieldMultipleChoice) return {result, reinterpret_cast<const char*>(block)};
    return {result, ""};
}

// What the core itself finds in the file, as each field tells it.
std::string expectedText(const PictureFacts& f, int field) {
    char border[8];
    std::snprintf(border, sizeof border, "%06X", unsigned(f.border));
    switch (field) {
    case fieldLayout: return f.layout;
    case fieldWidth: return std::to_string(f.width);
    case fieldHeight: return std::to_string(f.height);
    case fieldColours: return std::to_string(f.colours);
    case fieldScreens: return std::to_string(f.screens);
    case fieldContainer: return f.container ? f.container : "";
    case fieldBorder: return f.hasBorder ? border : "";
    case fieldFlashes: return f.flashes ? "true" : "false";
    case fieldPalette: return paletteSourceName(f.palette);
    default: return "true";
    }
}

bool coreFacts(const std::wstring& path, PictureFacts& facts) {
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    state->settings = describingSettings();
    const bool found = !failed(loadPictureFile(*state, u16(path))) && pictureFactsOf(*state, facts);
    releaseViewer(state, true);
    return found;
}

TEST(ContentModule, EveryFieldOfEveryKindThroughTheExports) {
    ContentHost host;
    const auto setDefaultParams = host.get<SetDefaultParamsFn>("ContentSetDefaultParams");
    const auto getSupportedField = host.get<GetSupportedFieldFn>("ContentGetSupportedField");
    const auto getValueW = host.get<GetValueWFn>("ContentGetValueW");
    const auto getDetectString = host.get<GetDetectStringFn>("ContentGetDetectString");
    ASSERT_TRUE(setDefaultParams && getSupportedField && getValueW && getDetectString);
    ContentDefaultParams params{int(sizeof params), 50, 1, "C:\\contplug.ini"};
    setDefaultParams(&params);
    char detect[2048] = {};
    getDetectString(detect, sizeof detect);
    EXPECT_STREQ(detect, ExtendedDetectString);
    // The host's loop: fields until the first that is none.
    int types[contentFieldCount + 1] = {};
    int count = 0;
    for (char name[256], units[256]; (types[count] = getSupportedField(count, name, units, 256)) > 0;) ++count;
    EXPECT_EQ(count, contentFieldCount);

    TempFolder temp;
    std::vector<KindOfFile> kinds = everyKindOfFile();
    for (KindOfFile& k : otherContainerKinds()) kinds.push_back(std::move(k));
    for (const KindOfFile& kind : kinds) {
        // Each under a name no ANSI code page holds whole.
        const std::wstring path = temp.path(L"\u041a\u0430\u0440\u0442\u0438\u043d\u043a\u0430-" +
                                            std::wstring(kind.name, kind.name + std::strlen(kind.name)));
        writeBytes(path, kind.file);
        PictureFacts facts{};
        ASSERT_TRUE(coreFacts(path, facts)) << kind.name;
        for (int field = 0; field < contentFieldCount; ++field) {
            unsigned char block[1024];
            const Value got = valueOf(getValueW(path.c_str(), field, 0, block, sizeof block, 0), block);
            const std::string expected = expectedText(facts, field);
            if (expected.empty()) {
                EXPECT_EQ(got.result, FieldEmpty) << kind.name << " field " << field << ": " << got.text;
            } else {
                EXPECT_EQ(got.result, types[field]) << kind.name << " field " << field;
                EXPECT_EQ(got.text, expected) << kind.name << " field " << field;
            }
        }
    }
}

// The whole extended string where it fits, else the layouts' sizes alone,
// else nothing: a cut string would mean something else to the host.
TEST(ContentModule, TheDetectStringIsGivenWholeOrNotAtAll) {
    ContentHost host;
    const auto getDetectString = host.get<GetDetectStringFn>("ContentGetDetectString");
    ASSERT_TRUE(getDetectString);
    const struct {
        int maxlen;
        const char* written;
    } cases[] = {{int(sizeof ExtendedDetectString), ExtendedDetectString},
                 {int(sizeof ExtendedDetectString) - 1, DetectString},
                 {int(sizeof DetectString), DetectString},
                 {int(sizeof DetectString) - 1, nullptr},
                 {0, nullptr}};
    for (const auto& c : cases) {
        char detect[2048];
        std::memset(detect, '#', sizeof detect);
        getDetectString(detect, c.maxlen);
        if (c.written) {
            EXPECT_STREQ(detect, c.written) << c.maxlen;
            EXPECT_EQ(detect[std::strlen(c.written) + 1], '#') << "wrote past the terminator";
        } else {
            EXPECT_EQ(detect[0], '#') << c.maxlen;
        }
    }
}

TEST(ContentModule, FilesThatGiveNoValueAndTheAnsiName) {
    ContentHost host;
    const auto getValueW = host.get<GetValueWFn>("ContentGetValueW");
    const auto getValue = host.get<GetValueFn>("ContentGetValue");
    ASSERT_TRUE(getValueW && getValue);
    TempFolder temp;
    const std::wstring junk = temp.path(L"junk.scr"), missing = temp.path(L"missing.scr"), plain = temp.path(L"a.scr");
    writeBytes(junk, Bytes(100, 'x'));
    Bytes screen(6144, 0);
    screen.resize(6912, 0x38);
    writeBytes(plain, screen);
    Bytes cutTape = {0xFF, 0x1A, 0xFF};
    cutTape.resize(300, 0x55);
    writeBytes(temp.path(L"cut.tap"), cutTape);
    unsigned char block[1024];
    for (int field = 0; field < fieldIsPicture; ++field) {
        EXPECT_EQ(getValueW(junk.c_str(), field, 0, block, sizeof block, 0), FieldEmpty) << field;
        EXPECT_EQ(getValueW(temp.path(L"cut.tap").c_str(), field, 0, block, sizeof block, 0), FieldEmpty) << field;
        EXPECT_EQ(getValueW(missing.c_str(), field, 0, block, sizeof block, 0), FieldFileError) << field;
        EXPECT_EQ(getValueW(temp.folder().c_str(), field, 0, block, sizeof block, 0), FieldEmpty) << field;
    }
    EXPECT_EQ(valueOf(getValueW(junk.c_str(), fieldIsPicture, 0, block, sizeof block, 0), block).text, "false");
    EXPECT_EQ(getValueW(junk.c_str(), contentFieldCount, 0, block, sizeof block, 0), FieldNoSuchField);
    EXPECT_EQ(getValueW(nullptr, fieldLayout, 0, block, sizeof block, 0), FieldFileError);
    // An old host's name in the ANSI code page.
    char ansi[MAX_PATH];
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, plain.c_str(), -1, ansi, MAX_PATH, nullptr, nullptr), 0);
    EXPECT_EQ(valueOf(getValue(ansi, fieldLayout, 0, block, sizeof block, 0), block).text, "standard screen");
    // A name with a letter of the code page's upper half, given in the code
    // page's bytes: 0xE9 ("e" with an acute accent in Western Europe) alone
    // is no character in UTF-8.
    wchar_t letter[2] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xE9", 1, letter, 1), 1);
    const std::wstring accented = temp.path(std::wstring(L"caf") + letter[0] + L".scr");
    writeBytes(accented, screen);
    char accentedAnsi[MAX_PATH];
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, accented.c_str(), -1, accentedAnsi, MAX_PATH, nullptr, nullptr), 0);
    EXPECT_EQ(valueOf(getValue(accentedAnsi, fieldLayout, 0, block, sizeof block, 0), block).text, "standard screen");
    // A path longer than the old limit, as hosts give it (after \\?\), is
    // read; in the ANSI form, which cannot carry one, it gives no value.
    std::wstring deep = L"\\\\?\\" + temp.folder();
    std::vector<std::wstring> made;
    for (int level = 0; level < 8; ++level) {
        deep += L"\\" + std::wstring(40, wchar_t(L'a' + level));
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
        made.push_back(deep);
    }
    const std::wstring deepFile = deep + L"\\a.scr";
    writeBytes(deepFile, screen);
    EXPECT_EQ(valueOf(getValueW(deepFile.c_str(), fieldLayout, 0, block, sizeof block, 0), block).text, "standard screen");
    const std::string deepAnsi(deepFile.begin() + 4, deepFile.end());  // the folder's name is plain ASCII
    EXPECT_EQ(getValue(deepAnsi.c_str(), fieldLayout, 0, block, sizeof block, 0), FieldFileError);
    DeleteFileW(deepFile.c_str());
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) RemoveDirectoryW(folder->c_str());
    // A device is no file: no value, as for a folder.
    EXPECT_EQ(getValueW(L"NUL", fieldIsPicture, 0, block, sizeof block, 0), FieldEmpty);
    EXPECT_EQ(getValueW(L"\\\\.\\NUL", fieldLayout, 0, block, sizeof block, 0), FieldEmpty);
    EXPECT_EQ(getValue(nullptr, fieldLayout, 0, block, sizeof block, 0), FieldFileError);
}

// A folder of screens often holds many files of one size and one time: a
// file moved over another, or written again with its old time put back, is
// another file to the host, and to the module.
TEST(ContentModule, AFileMovedOverOrWrittenAgainIsReadAgain) {
    ContentHost host;
    const auto getValueW = host.get<GetValueWFn>("ContentGetValueW");
    ASSERT_TRUE(getValueW);
    TempFolder temp;
    const std::wstring a = temp.path(L"a.scr"), b = temp.path(L"b.scr");
    Bytes white(6144, 0x00), twoTone(6144, 0xAA);
    white.resize(6912, 0x38);
    twoTone.resize(6912, 0x31);  // blue ink on yellow paper
    const auto colours = [&] {
        unsigned char block[64];
        return valueOf(getValueW(a.c_str(), fieldColours, 0, block, sizeof block, 0), block).text;
    };
    const auto putOldTime = [](const std::wstring& path) {
        const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                        nullptr);
        FILETIME old{0x12345678, 0x01D00000};
        const bool put = file != INVALID_HANDLE_VALUE && SetFileTime(file, &old, &old, &old);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        return put;
    };
    writeBytes(a, white);
    ASSERT_TRUE(putOldTime(a));
    EXPECT_EQ(colours(), "1");
    writeBytes(b, twoTone);
    ASSERT_TRUE(putOldTime(b));
    ASSERT_TRUE(MoveFileExW(b.c_str(), a.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(colours(), "2");
    Sleep(30);  // later than the file system's clock can tell apart
    writeBytes(a, white);
    ASSERT_TRUE(putOldTime(a));
    EXPECT_EQ(colours(), "1");
}

}  // namespace
