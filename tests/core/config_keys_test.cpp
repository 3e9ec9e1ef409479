/*
 * Checks how settings travel to and from the configuration file, without touching a real one.
 * Values read are pushed through each key's own store rule and read back from the settings.
 * Writing goes through a callback, which here records every key and value and can fail the first
 * write on request. The last test derives the configuration file's path from the module's path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/config_keys.h"

namespace {

// The buffer has to hold ten digits and a terminator for the largest value; the returned string is
// built up to that terminator.
std::u16string decimal(uint32_t value) {
    char16_t text[DecimalUnits];
    formatDecimal(value, text);
    return text;
}

TEST(FormatDecimal, DigitsWithoutSignOrLeadingZeros) {
    EXPECT_EQ(decimal(0), u"0");
    EXPECT_EQ(decimal(7), u"7");
    EXPECT_EQ(decimal(320), u"320");
    EXPECT_EQ(decimal(4294967295u), u"4294967295");
}

// Returns a reference into the key table itself. An unknown name fails the test but still yields
// the first entry, so the caller has something valid to use.
const IntegerKey& key(const char16_t* name) {
    for (const IntegerKey& k : integerKeys)
        if (std::u16string(k.name) == name) return k;
    ADD_FAILURE() << "no such key";
    return integerKeys[0];
}

// Each value as GetPrivateProfileIntW returns it, stored by the key's rule.
TEST(ConfigKeys, ReadValuesAreClampedPerKey) {
    // The rules differ by key. Zoom and flashrate send negatives to the upper limit, fitToWindow
    // falls back to 0 outside 0 to 3, bwattr keeps the low byte (300 - 256 = 44), switches turn
    // any nonzero value into 1, and border keeps negatives but replaces values above 0xFFFFFF with
    // -17.
    struct Case {
        const char16_t* key;
        int32_t read;
        int32_t want;
    } cases[] = {
        {u"zoom", 2, 4},           {u"zoom", 1000, 400},        {u"zoom", -5, 400},
        {u"zoom", 7, 7},           {u"flashrate", 5000, 2000},  {u"flashrate", -1, 2000},
        {u"flashrate", 0, 0},      {u"fitToWindow", 4, 0},      {u"fitToWindow", -1, 0},
        {u"fitToWindow", 3, 3},    {u"bwattr", 300, 44},        {u"bwattr", -1, 255},
        {u"filterSmooth", 5, 1},   {u"filterZoom", 0, 0},       {u"border", -17, -17},
        {u"border", 16777216, -17}, {u"border", 16777215, 0xFFFFFF}, {u"border", -100, -100},
        {u"crispZoom", 2, 1},      {u"crispZoom", 0, 0},        {u"multicolorInColor", -1, 1},
    };
    for (const Case& c : cases) {
        Settings s = defaultSettings();
        key(c.key).store(s, c.read);
        EXPECT_EQ(key(c.key).current(s), c.want) << std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key))
                                                 << " " << c.read;
    }
}

// Holds copies, so a record stays valid after the callback's pointers are gone.
struct Write {
    std::u16string key, value;
};

struct Recorder {
    std::vector<Write> writes;
    bool failFirst = false;
    uint32_t firstError = 0;  // the OS error the failing write leaves
};

bool recordWrite(const char16_t* key, const char16_t* value, void* context, uint32_t& osError) {
    auto* r = static_cast<Recorder*>(context);
    r->writes.push_back({key, value});
    // The write is recorded before this test, so a size of 1 means the first one. A recorder must
    // therefore be new or cleared for failFirst to work.
    if (r->writes.size() > 1 || !r->failFirst) return true;
    osError = r->firstError;
    return false;
}

TEST(ConfigKeys, AllTenKeysAreWrittenInOrder) {
    Settings s = defaultSettings();
    s.paletteName[0] = u'p';
    s.filterZoom = true;
    s.crispZoom = true;
    Recorder recorder;
    EXPECT_FALSE(failed(writeSettingsKeys(s, recordWrite, &recorder)));
    std::vector<std::pair<std::u16string, std::u16string>> want = {
        {u"bwattr", u"7"},     {u"flashrate", u"320"}, {u"fitToWindow", u"0"}, {u"filterSmooth", u"0"},
        {u"filterZoom", u"1"}, {u"zoom", u"12"},       {u"border", u"-17"},    {u"crispZoom", u"1"},
        {u"multicolorInColor", u"0"}, {u"palette", u"p"},
    };
    // Stops here on a wrong count, because the loop indexes both lists.
    ASSERT_EQ(recorder.writes.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(recorder.writes[i].key, want[i].first);
        EXPECT_EQ(recorder.writes[i].value, want[i].second);
    }
    // A border of 0 is a real colour, black, and must be written as "0" at its usual place, index
    // 6.
    s.border = 0;
    recorder.writes.clear();
    writeSettingsKeys(s, recordWrite, &recorder);
    EXPECT_EQ(recorder.writes[6].value, u"0");
}

TEST(ConfigKeys, FirstFailureIsReturnedAndTheRestStillWritten) {
    // A failed write without an error code still fails, with a code whose
    // system text makes sense (ERROR_WRITE_FAULT).
    for (auto [osError, reported] : {std::pair<uint32_t, uint32_t>{5, 5}, {0, 29}}) {
        // A new recorder for each pair, so that its first write fails again.
        Recorder recorder;
        recorder.failFirst = true;
        recorder.firstError = osError;
        Status status = writeSettingsKeys(defaultSettings(), recordWrite, &recorder);
        EXPECT_EQ(recorder.writes.size(), 10u);
        EXPECT_EQ(status.flags, StatusFailed | StatusHasOsError | StatusReport);
        EXPECT_EQ(status.osError, reported);
        EXPECT_STREQ(status.message, "Error saving settings.");
    }
}

// Everything after the last slash of either kind is replaced. The limit is on the module path, at
// most 251 units, even where the result would be short: 251 units ending in a slash give 251 + 9 =
// 260.
TEST(ConfigPath, ReplacesTheModuleFileName) {
    struct Case {
        std::u16string module;
        bool ok;
        std::u16string want;
    } cases[] = {
        {u"C:\\tc\\plugins\\Mirel.wlx64", true, u"C:\\tc\\plugins\\Mirel.cfg"},
        {u"C:/tc/Mirel.wlx", true, u"C:/tc/Mirel.cfg"},
        {u"C:\\a/b\\c/Mirel.wlx", true, u"C:\\a/b\\c/Mirel.cfg"},
        {u"Mirel.wlx", true, u"Mirel.cfg"},
        {u"C:\\" + std::u16string(248, u'x'), true, u"C:\\Mirel.cfg"},   // 251 units
        {u"C:\\" + std::u16string(249, u'x'), false, u""},               // 252 units
        {std::u16string(250, u'x') + u"\\", true, std::u16string(250, u'x') + u"\\Mirel.cfg"},
    };
    for (const Case& c : cases) {
        char16_t path[ConfigPathUnits];
        const bool ok = configPathForModule(c.module.c_str(), static_cast<uint32_t>(c.module.size()), path);
        EXPECT_EQ(ok, c.ok) << c.module.size();
        // The buffer has no initial value, so it is read only after success.
        if (ok) {
            EXPECT_EQ(std::u16string(path), c.want);
        }
    }
}

}  // namespace
