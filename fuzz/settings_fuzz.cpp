// libFuzzer target for the settings read from a configuration file: any
// value of any key is clamped into its range, what is written back as text
// fits its buffer and reads back to the same settings, and a module path of
// any length gives a configuration path that fits or none.
//
// Input: records of five bytes, a key number and a little-endian value; after
// them, UTF-16 text taken as the module's path.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "settings/config_keys.h"

namespace {

constexpr size_t RecordBytes = 5;

int32_t parseDecimal(const char16_t* text) {
    const bool negative = *text == u'-';
    int64_t value = 0;
    for (const char16_t* c = text + negative; *c; ++c) {
        if (*c < u'0' || *c > u'9') __builtin_trap();
        value = value * 10 + (*c - u'0');
    }
    return static_cast<int32_t>(negative ? -value : value);
}

void checkRanges(const Settings& s) {
    if (s.flashrate > 2000 || s.zoom < 4 || s.zoom > 400) __builtin_trap();
    if (s.fitToWindow < 0 || s.fitToWindow > 3 || s.border >= 0x1000000) __builtin_trap();
}

// Each key written as text and read back: the settings do not change.
void checkRoundTrip(const Settings& settings) {
    Settings readBack = settings;
    for (const IntegerKey& key : integerKeys) {
        char16_t text[DecimalUnits + 4];
        for (char16_t& unit : text) unit = u'#';
        key.format(settings, text);
        if (std::char_traits<char16_t>::find(text, DecimalUnits, 0) == nullptr) __builtin_trap();
        for (int i = DecimalUnits; i < DecimalUnits + 4; ++i)
            if (text[i] != u'#') __builtin_trap();
        key.store(readBack, parseDecimal(text));
        if (key.current(readBack) != key.current(settings)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Settings settings = defaultSettings();
    size_t at = 0;
    for (; at + RecordBytes <= size && data[at] < 2 * IntegerKeyCount; at += RecordBytes) {
        int32_t value;
        std::memcpy(&value, data + at + 1, 4);
        integerKeys[data[at] % IntegerKeyCount].store(settings, value);
        checkRanges(settings);
    }
    checkRoundTrip(settings);
    const size_t units = (size - at) / 2;
    std::vector<char16_t> moduleName(units);
    if (units) std::memcpy(moduleName.data(), data + at, units * 2);
    char16_t configPath[ConfigPathUnits];
    if (configPathForModule(moduleName.data(), static_cast<uint32_t>(units), configPath) &&
        std::char_traits<char16_t>::find(configPath, ConfigPathUnits, 0) == nullptr)
        __builtin_trap();
    return 0;
}
