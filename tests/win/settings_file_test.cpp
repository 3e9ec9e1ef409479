/*
 * Checks how settings are read from Mirel.cfg beside the module and written back. The fixture's
 * load() puts a file in a temporary folder, resets the shared settings and runs the same
 * initialisation as module load; tests then compare the snapshot it returns. Saving tests change a
 * snapshot, pass it to saveSettings and look at the file, its encoding and the error reported.
 * Shared settings and the configuration path are global, so the fixture restores the first and
 * clears the second after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "message_box_catcher.h"
#include "settings/config_file.h"
#include "settings/settings_store.h"
#include "temp_folder.h"

namespace {

// The lines of a palette section without its header, which a test puts in front under the name it
// needs. Each key is one hex digit, 0 to F, and each value a colour of six hex digits; the grey
// section mixes upper and lower case in them.
const char BuiltInSection[] =
    "0=000000\r\n1=0000C0\r\n2=C00000\r\n3=C000C0\r\n4=00C000\r\n5=00C0C0\r\n6=C0C000\r\n7=C0C0C0\r\n"
    "8=000000\r\n9=0000F0\r\nA=F00000\r\nB=F000F0\r\nC=00F000\r\nD=00F0F0\r\nE=F0F000\r\nF=F0F0F0\r\n";

// A palette whose entry i is 0x010101 * (i + 1).
const char GreySection[] =
    "0=010101\r\n1=020202\r\n2=030303\r\n3=040404\r\n4=050505\r\n5=060606\r\n6=070707\r\n7=080808\r\n"
    "8=090909\r\n9=0a0a0a\r\nA=0B0B0B\r\nB=0c0c0c\r\nC=0D0D0D\r\nD=0e0e0e\r\nE=0F0F0F\r\nF=101010\r\n";

// Starts the settings as module load does, for a module in `temp` whose
// configuration file holds `config` (none when null).
class SettingsFile : public testing::Test {
protected:
    // Taken before a test touches the globals, so that TearDown can put the same record back
    // whatever the test loaded.
    void SetUp() override { saved_ = snapshotSettings(); }
    void TearDown() override {
        sharedSettings = saved_;
        // Leaves no path into this test's temporary folder for whatever runs next in the process.
        std::memset(configPath, 0, sizeof configPath);
    }

    // A null config writes nothing but also removes nothing: a Mirel.cfg already in the folder is
    // read again, which is how a save is checked by reloading. A non-null one replaces the whole
    // file, so earlier lines do not carry over.
    Settings load(const char* config) {
        if (config) {
            std::string text(config);
            writeBytes(temp_.path(L"Mirel.cfg"), std::vector<uint8_t>(text.begin(), text.end()));
        }
        // Starts from the defaults, as otherwise values from an earlier load in the same test
        // could pass for ones just read.
        sharedSettings = defaultSettings();
        // Only the path matters; no module is written there. Its folder is where the configuration
        // file is looked for.
        std::wstring module = temp_.path(L"Mirel.wlx64");
        EXPECT_TRUE(initSettingsForModuleName(u16(module), static_cast<uint32_t>(module.size())));
        return snapshotSettings();
    }

    // Reads through the Windows profile call rather than the code under test, so a mistake shared
    // by its reader and writer would still show. The default text tells an absent key from an
    // empty one.
    std::wstring configValue(const wchar_t* key) {
        wchar_t value[64];
        GetPrivateProfileStringW(L"mirel", key, L"<missing>", value, 64, temp_.path(L"Mirel.cfg").c_str());
        return value;
    }

    TempFolder temp_;
    Settings saved_;
};

TEST_F(SettingsFile, NoFileGivesTheDefaults) {
    Settings s = load(nullptr);
    Settings want = defaultSettings();
    // With no palette named, the built-in colours must be in the record, so they are put over the
    // defaults before the comparison.
    std::memcpy(want.paletteColours, builtInPalette, sizeof want.paletteColours);
    // Compares the whole record byte by byte, which also catches a field that no other check here
    // names.
    EXPECT_EQ(std::memcmp(&s, &want, sizeof s), 0);
    EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t*>(configPath)), temp_.path(L"Mirel.cfg"));
}

TEST_F(SettingsFile, OutOfRangeValuesReadAsTheKeysSay) {
    // Out-of-range values are treated by key. Zoom is held between 4 and 400, and a negative one
    // ends at 400, as it would if taken as a large unsigned number. An unknown fitToWindow becomes
    // 0. A border above 0xFFFFFF becomes -17, while negative borders are kept, as -100 shows.
    struct Case {
        const char* line;
        int32_t Settings::*field;
        int32_t want;
    } cases[] = {
        {"zoom=2", &Settings::zoom, 4},
        {"zoom=1000", &Settings::zoom, 400},
        {"zoom=-5", &Settings::zoom, 400},
        {"fitToWindow=4", &Settings::fitToWindow, 0},
        {"fitToWindow=-1", &Settings::fitToWindow, 0},
        {"fitToWindow=2", &Settings::fitToWindow, 2},
        {"border=-17", &Settings::border, -17},
        {"border=16777216", &Settings::border, -17},
        {"border=16777215", &Settings::border, 0xFFFFFF},
        {"border=-100", &Settings::border, -100},
    };
    for (const Case& c : cases) {
        Settings s = load((std::string("[mirel]\r\n") + c.line + "\r\n").c_str());
        EXPECT_EQ(s.*c.field, c.want) << c.line;
    }
    // These fields have other types, so one int32_t member pointer cannot reach them. Every row
    // lists all three, which shows that the keys not set keep their defaults of 320, 7 and false.
    // bwattr keeps its low byte: 300 - 256 = 44, and -1 gives 255.
    struct Other {
        const char* line;
        uint32_t flashrate;
        uint8_t bwattr;
        bool filterSmooth;
    } others[] = {
        {"flashrate=5000", 2000, 7, false}, {"flashrate=-1", 2000, 7, false}, {"flashrate=0", 0, 7, false},
        {"bwattr=300", 320, 44, false},     {"bwattr=-1", 320, 255, false},   {"filterSmooth=5", 320, 7, true},
    };
    for (const Other& c : others) {
        Settings s = load((std::string("[mirel]\r\n") + c.line + "\r\n").c_str());
        EXPECT_EQ(s.flashrate, c.flashrate) << c.line;
        EXPECT_EQ(s.bwattr, c.bwattr) << c.line;
        EXPECT_EQ(s.filterSmooth, c.filterSmooth) << c.line;
    }
}

TEST_F(SettingsFile, NamedPaletteSectionLoads) {
    std::string config = std::string("[mirel]\r\npalette=palette_grey\r\n[palette_grey]\r\n") + GreySection;
    Settings s = load(config.c_str());
    // Entry 0 is 0x010101 and entry 15 is 16 times that, 0x101010.
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(s.paletteColours[i], 0x010101u * (i + 1)) << i;
    EXPECT_EQ(std::u16string(s.paletteName), u"palette_grey");

    // Any section the key names is tried, listed by the dialog or not.
    config = std::string("[mirel]\r\npalette=Custom\r\n[Custom]\r\n") + GreySection;
    s = load(config.c_str());
    EXPECT_EQ(s.paletteColours[15], 0x101010u);
    EXPECT_EQ(std::u16string(s.paletteName), u"Custom");
}

// Leaves non-zero bytes in the stack below the caller's frame, where the
// next calls will find them in their uninitialised locals.
__attribute__((noinline)) void dirtyTheStack() {
    // Nothing reads the array, so volatile is what keeps the writes from being dropped. 32768
    // units of 2 bytes cover 64 KiB of stack.
    volatile char16_t junk[32768];
    for (auto& unit : junk) unit = u'#';
}

// Whole records are compared (a window's settings against the shared ones):
// the name must carry zeros, not stack bytes, after its terminator.
TEST_F(SettingsFile, PaletteNameIsZeroAfterItsTerminator) {
    std::string config = std::string("[mirel]\r\npalette=palette_grey\r\n[palette_grey]\r\n") + GreySection;
    // Has to come directly before load(), since calls in between could overwrite the marks.
    dirtyTheStack();
    Settings s = load(config.c_str());
    // The literal fills the front of the array and the language sets the rest to zero, so the
    // comparison covers every unit up to PaletteNameLength.
    char16_t want[PaletteNameLength] = u"palette_grey";
    EXPECT_EQ(std::memcmp(s.paletteName, want, sizeof want), 0);
}

// A palette is taken whole or not at all. The section is absent, has one key, or has two keys in
// reverse order; each time all sixteen colours stay built in and the name is empty, so a partly
// read palette does not mix with them.
TEST_F(SettingsFile, UnusablePaletteLeavesTheBuiltInOne) {
    const char* configs[] = {
        "[mirel]\r\npalette=palette_absent\r\n",
        "[mirel]\r\npalette=palette_short\r\n[palette_short]\r\n0=1\r\n",
        "[mirel]\r\npalette=palette_bad\r\n[palette_bad]\r\n1=000000\r\n0=000000\r\n",
    };
    for (const char* config : configs) {
        Settings s = load(config);
        EXPECT_EQ(std::memcmp(s.paletteColours, builtInPalette, sizeof builtInPalette), 0) << config;
        EXPECT_EQ(s.paletteName[0], 0) << config;
    }
}

TEST_F(SettingsFile, SaveWritesAllKeysAndTheAutomaticBorderRoundTrips) {
    // The file begins with no [mirel] section, so the save has to create it. The palette section
    // must be there, because a name without a usable section would come back empty on the reload.
    std::string config = std::string("[palette_b]\r\n") + BuiltInSection;
    Settings s = load(config.c_str());
    s.zoom = 33;
    s.filterZoom = true;
    s.flashrate = 0;
    // The size of the literal includes its terminator: 10 units, 20 bytes. The name was empty
    // before, so the units after it are still zero.
    std::memcpy(s.paletteName, u"palette_b", sizeof u"palette_b");
    ASSERT_FALSE(failed(saveSettings(s)));
    const std::pair<const wchar_t*, const wchar_t*> want[] = {
        {L"bwattr", L"7"},     {L"flashrate", L"0"}, {L"fitToWindow", L"0"}, {L"filterSmooth", L"0"},
        {L"filterZoom", L"1"}, {L"zoom", L"33"},     {L"border", L"-17"},    {L"palette", L"palette_b"},
    };
    for (auto [key, value] : want) EXPECT_EQ(configValue(key), value) << key;
    // Null keeps the file just saved, so these values have made the full trip through it.
    Settings again = load(nullptr);
    EXPECT_EQ(again.border, -17);
    EXPECT_EQ(again.zoom, 33);
    EXPECT_EQ(std::u16string(again.paletteName), u"palette_b");
}

// A folder in place of the file makes every write fail (a read-only file
// would not: the tests run as root, whom the file system lets write anyway).
TEST_F(SettingsFile, FailedWriteReportsTheFirstError) {
    Settings s = load(nullptr);
    // Made after load(), which has to find no file and set the path that the save will use.
    ASSERT_TRUE(CreateDirectoryW(temp_.path(L"Mirel.cfg").c_str(), nullptr));
    Status status = saveSettings(s);
    EXPECT_EQ(status.flags, StatusFailed | StatusHasOsError | StatusReport);
    EXPECT_NE(status.osError, 0u);
    EXPECT_STREQ(status.message, "Error saving settings.");

    // Of the three calls only the first both saves and reports, so the two boxes are its own: the
    // system's text first, then the general message.
    std::vector<CaughtBox> boxes;
    {
        MessageBoxCatcher catcher(boxes);
        publishSettings(s, true, true, true, true, nullptr);
        publishSettings(s, true, true, true, false, nullptr);  // no report: nothing shown
        publishSettings(s, true, true, false, true, nullptr);  // no save: nothing to report
    }
    ASSERT_EQ(boxes.size(), 2u);
    // The text is looked up from the code that the direct save returned, so both saves must fail
    // with the same error.
    EXPECT_EQ(boxes[0].text, systemText(status.osError));
    EXPECT_EQ(boxes[1].text, L"Error saving settings.");
    RemoveDirectoryW(temp_.path(L"Mirel.cfg").c_str());
}

enum class Form { ansi, utf8, utf16le, utf16be };

// The text's bytes as a file in that form; ANSI as the Western code page (Latin-1 below 0x80 and at é).
std::vector<uint8_t> fileBytes(const std::wstring& text, Form form) {
    // Only UTF-8 and the UTF-16 forms get a byte order mark. UTF-8 has its three bytes put in
    // directly; for UTF-16 the mark goes in front as a character and the loop gives it the right
    // byte order.
    std::vector<uint8_t> bytes;
    if (form == Form::utf8) bytes = {0xEF, 0xBB, 0xBF};
    for (const wchar_t c : (form == Form::utf16le || form == Form::utf16be) ? L"\xFEFF" + text : text) {
        if (form == Form::ansi) bytes.push_back(uint8_t(c));
        if (form == Form::utf8 && c < 0x80) bytes.push_back(uint8_t(c));
        // Two bytes are enough up to U+07FF, which covers the text used here. For U+00E9 the shift
        // gives 3 and the low six bits 0x29, so the bytes are C3 A9.
        if (form == Form::utf8 && c >= 0x80) bytes.insert(bytes.end(), {uint8_t(0xC0 | c >> 6), uint8_t(0x80 | (c & 0x3F))});
        if (form == Form::utf16le) bytes.insert(bytes.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8)});
        if (form == Form::utf16be) bytes.insert(bytes.end(), {uint8_t(c >> 8), uint8_t(c & 0xFF)});
    }
    return bytes;
}

// A file with every key: a save changes one line and nothing else, in the file's own encoding.
TEST_F(SettingsFile, SaveKeepsTheFileAndItsEncoding) {
    // Holds what a careless rewrite would lose: a comment with a non-ASCII letter, hex digits in
    // both cases, a blank line, sections on both sides of [mirel] and a key with spaces around its
    // equals sign.
    const std::wstring before =
        L"; the user's notes, caf\u00E9\r\n[palette_grey]\r\n0=010101\r\n1=020202\r\n2=030303\r\n3=040404\r\n"
        L"4=050505\r\n5=060606\r\n6=070707\r\n7=080808\r\n8=090909\r\n9=0a0a0a\r\nA=0B0B0B\r\nB=0c0c0c\r\n"
        L"C=0D0D0D\r\nD=0e0e0e\r\nE=0F0F0F\r\nF=101010\r\n\r\n[mirel]\r\nbwattr=7\r\nflashrate=320\r\n"
        L"fitToWindow=0\r\nfilterSmooth=0\r\nfilterZoom=0\r\nzoom=12\r\nborder=-17\r\ncrispZoom=0\r\n"
        L"multicolorInColor=0\r\npalette=palette_grey\r\n[other]\r\nx = 1\r\n";
    std::wstring after = before;
    // Both texts are 7 characters long, so everything behind the line stays at the same offset.
    after.replace(after.find(L"zoom=12"), 7, L"zoom=33");
    const std::pair<Form, const char*> forms[] = {
        {Form::ansi, "ANSI"}, {Form::utf8, "UTF-8"}, {Form::utf16le, "UTF-16LE"}, {Form::utf16be, "UTF-16BE"}};
    for (auto [form, name] : forms) {
        // Written here and not through load(), which would write its own char text and could not
        // give the UTF-16 forms with their zero bytes.
        writeBytes(temp_.path(L"Mirel.cfg"), fileBytes(before, form));
        sharedSettings = defaultSettings();
        std::wstring module = temp_.path(L"Mirel.wlx64");
        ASSERT_TRUE(initSettingsForModuleName(u16(module), static_cast<uint32_t>(module.size())));
        Settings s = snapshotSettings();
        ASSERT_EQ(s.zoom, 12) << name;
        ASSERT_EQ(std::u16string(s.paletteName), u"palette_grey") << name;
        s.zoom = 33;
        ASSERT_FALSE(failed(saveSettings(s))) << name;
        EXPECT_EQ(readBytes(temp_.path(L"Mirel.cfg")), fileBytes(after, form)) << name;
        EXPECT_EQ(configValue(L"zoom"), L"33") << name << ": the profile calls read the file as before";
        // A new file used on the way must be gone or renamed once the save succeeds.
        EXPECT_FALSE(fileExists(temp_.path(L"Mirel.cfg.new0"))) << name;
    }
}

// /tmp/mirel-full is a file system of four 4 KiB pages (made by
// tools/setup.sh). The file takes one page and the rest is filled; the keys
// the file lacks make the saved text longer than that page, so the save
// finds no room, whether it rewrites the file or writes one beside it.
TEST_F(SettingsFile, AFullDiskLeavesTheFileWhole) {
    ASSERT_TRUE(fileExists(L"Z:\\tmp\\mirel-full")) << "run tools/setup.sh to make the full disk";
    // The process id keeps two runs on the same small disk from sharing a folder.
    const std::wstring folder = L"Z:\\tmp\\mirel-full\\config-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring path = folder + L"\\Mirel.cfg", filler = folder + L"\\filler";
    // Lines of 20 bytes are added until the text has at least 4000, so it ends between 4000 and
    // 4019: still inside one 4096-byte page, with at most 96 bytes to spare for the added keys.
    std::string old = std::string("[mirel]\r\nzoom=8\r\n[palette_grey]\r\n") + GreySection;
    while (old.size() < 4000) old += "; the user's notes\r\n";
    writeBytes(path, std::vector<uint8_t>(old.begin(), old.end()));
    const HANDLE fill = CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(fill, INVALID_HANDLE_VALUE);
    static const char block[1024] = {};
    DWORD written = 0;
    // Stops at the first write that fails or comes up short. Blocks of 1024 divide a page evenly,
    // so no part of the last one stays free.
    while (WriteFile(fill, block, sizeof block, &written, nullptr) && written == sizeof block) {
    }
    // Closed but not deleted: the filler has to hold its pages while the save is tried.
    CloseHandle(fill);

    sharedSettings = defaultSettings();
    const std::wstring module = folder + L"\\Mirel.wlx64";
    ASSERT_TRUE(initSettingsForModuleName(u16(module), static_cast<uint32_t>(module.size())));
    Settings changed = snapshotSettings();
    changed.zoom = 30;
    const Status saved = saveSettings(changed);
    EXPECT_TRUE(failed(saved));
    EXPECT_EQ(saved.osError, uint32_t(ERROR_DISK_FULL));
    EXPECT_STREQ(saved.message, "Error saving settings.");
    const std::vector<uint8_t> kept = readBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), old) << "the old file whole: its palette and notes kept";
    EXPECT_FALSE(fileExists(path + L".new0")) << "no new file left";

    // Gives the room back, and the same record then saves, so the failure came from the full disk
    // and left nothing that blocks a later try.
    DeleteFileW(filler.c_str());
    EXPECT_FALSE(failed(saveSettings(changed))) << "with room again";
    const std::vector<uint8_t> now = readBytes(path);
    const std::string text(now.begin(), now.end());
    EXPECT_NE(text.find("zoom=30\r\n"), std::string::npos);
    EXPECT_NE(text.find("; the user's notes\r\n"), std::string::npos);
    EXPECT_FALSE(fileExists(path + L".new0"));
    // The folder can be removed only when empty, so the file goes first.
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(SettingsFile, ModulePathLengthLimit) {
    // The prefix is 3 characters, so 248 more make 251, the longest path accepted; one more is
    // refused.
    std::wstring path251 = L"C:\\" + std::wstring(248, L'x');
    std::wstring path252 = L"C:\\" + std::wstring(249, L'x');
    std::vector<CaughtBox> boxes;
    {
        MessageBoxCatcher catcher(boxes);
        EXPECT_TRUE(initSettingsForModuleName(u16(path251), 251));
        // The last part of the path is replaced whole. The name Mirel.cfg is fixed and not built
        // from the module's name, which is a row of x here.
        EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t*>(configPath)), L"C:\\Mirel.cfg");
        // Checked between the two calls, so the single box found below belongs to the refused
        // path.
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(initSettingsForModuleName(u16(path252), 252));
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Mirel");
    EXPECT_EQ(boxes[0].text, L"Path of plugin DLL is too long");
}

}  // namespace
