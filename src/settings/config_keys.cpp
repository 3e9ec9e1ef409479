/*
 * Drives reading and writing of the integer settings from one table, so that each key's name,
 * range check and text form stand together. Loaders pass the raw number to an entry's `store`,
 * which clamps it, refuses it or reduces it to a flag. Writing walks the same table and hands each
 * key as text to a caller's function, with the palette name last.
 */
#include "settings/config_keys.h"

const char16_t SettingsSection[] = u"mirel";
const char16_t PaletteKey[] = u"palette";

// Digits come out lowest first and are then copied backwards: 2000 is collected as "0002". The
// loop runs once even for zero, and ten places hold the largest value, 4294967295.
void formatDecimal(uint32_t value, char16_t* text) {
    char16_t reversed[10];
    int n = 0;
    do {
        reversed[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *text++ = reversed[--n];
    *text = 0;
}

namespace {

void formatSigned(int32_t value, char16_t* text) {
    if (value < 0) {
        *text++ = u'-';
        // Negating as unsigned also works for the lowest value: -2147483648 gives 2147483648,
        // where a signed negation would overflow.
        formatDecimal(0u - static_cast<uint32_t>(value), text);
    } else {
        formatDecimal(static_cast<uint32_t>(value), text);
    }
}

// A negative value turns into a huge unsigned one and so ends at `high`, not `low`: with the
// zoom's range, -1 gives 400 and 2 gives 4.
uint32_t clampUnsigned(int32_t value, uint32_t low, uint32_t high) {
    const uint32_t u = static_cast<uint32_t>(value);
    return u < low ? low : u > high ? high : u;
}

}  // namespace

// `store` must cope with any number a user may type. `bwattr` keeps the low eight bits, so 300
// becomes 44.
const IntegerKey integerKeys[IntegerKeyCount] = {
    {u"bwattr", [](const Settings& s) { return int32_t(s.bwattr); },
     [](Settings& s, int32_t v) { s.bwattr = static_cast<uint8_t>(v); },
     [](const Settings& s, char16_t* t) { formatDecimal(s.bwattr, t); }},
    {u"flashrate", [](const Settings& s) { return int32_t(s.flashrate); },
     [](Settings& s, int32_t v) { s.flashrate = clampUnsigned(v, 0, 2000); },
     [](const Settings& s, char16_t* t) { formatDecimal(s.flashrate, t); }},
    {u"fitToWindow", [](const Settings& s) { return s.fitToWindow; },
     [](Settings& s, int32_t v) {
         // Out of range leaves the field as it was instead of clamping; the cast makes negative
         // numbers fail the test too.
         if (static_cast<uint32_t>(v) <= 3) s.fitToWindow = v;
     },
     [](const Settings& s, char16_t* t) { formatDecimal(static_cast<uint32_t>(s.fitToWindow), t); }},
    {u"filterSmooth", [](const Settings& s) { return int32_t(s.filterSmooth); },
     [](Settings& s, int32_t v) { s.filterSmooth = v != 0; },
     [](const Settings& s, char16_t* t) { formatDecimal(s.filterSmooth ? 1 : 0, t); }},
    {u"filterZoom", [](const Settings& s) { return int32_t(s.filterZoom); },
     [](Settings& s, int32_t v) { s.filterZoom = v != 0; },
     [](const Settings& s, char16_t* t) { formatDecimal(s.filterZoom ? 1 : 0, t); }},
    {u"zoom", [](const Settings& s) { return s.zoom; },
     [](Settings& s, int32_t v) { s.zoom = static_cast<int32_t>(clampUnsigned(v, 4, 400)); },
     [](const Settings& s, char16_t* t) { formatDecimal(static_cast<uint32_t>(s.zoom), t); }},
    {u"border", [](const Settings& s) { return s.border; },
     [](Settings& s, int32_t v) {
         // Negative values pass and are kept, hence the signed format below; 16777216 and up are
         // ignored.
         if (v < 0x1000000) s.border = v;
     },
     [](const Settings& s, char16_t* t) { formatSigned(s.border, t); }},
    {u"crispZoom", [](const Settings& s) { return int32_t(s.crispZoom); },
     [](Settings& s, int32_t v) { s.crispZoom = v != 0; },
     [](const Settings& s, char16_t* t) { formatDecimal(s.crispZoom ? 1 : 0, t); }},
    {u"multicolorInColor", [](const Settings& s) { return int32_t(s.multicolorInColor); },
     [](Settings& s, int32_t v) { s.multicolorInColor = v != 0; },
     [](const Settings& s, char16_t* t) { formatDecimal(s.multicolorInColor ? 1 : 0, t); }},
};

Status writeSettingsKeys(const Settings& settings, KeyWriter write, void* context) {
    // A write can fail without an error code; the user still needs a text
    // that says what went wrong.
    constexpr uint32_t WriteFault = 29;  // ERROR_WRITE_FAULT
    Status result = statusOk;
    auto writeKey = [&](const char16_t* key, const char16_t* value) {
        uint32_t osError = 0;
        // `write` stands first so that it is still called after an earlier failure; only the first
        // error is kept.
        if (write(key, value, context, osError) || failed(result)) return;
        result = osErrorFailure(osError != 0 ? osError : WriteFault, "Error saving settings.");
    };
    char16_t text[DecimalUnits];
    for (const IntegerKey& key : integerKeys) {
        key.format(settings, text);
        writeKey(key.name, text);
    }
    writeKey(PaletteKey, settings.paletteName);
    return result;
}

bool configPathForModule(const char16_t* moduleName, uint32_t length, char16_t (&configPath)[ConfigPathUnits]) {
    static const char16_t fileName[] = u"Mirel.cfg";
    constexpr uint32_t fileNameUnits = sizeof fileName / sizeof fileName[0];  // with the terminator
    // A name of 251 units just passes: even with nothing cut off, 251 and the ten of the file name
    // fill the 261.
    if (length + fileNameUnits - 1 >= ConfigPathUnits) return false;
    uint32_t folderEnd = length;
    while (folderEnd > 0 && moduleName[folderEnd - 1] != u'\\' && moduleName[folderEnd - 1] != u'/') --folderEnd;
    // Only `length` bounds the copy, so the module name needs no terminator. A name without a
    // separator copies nothing and yields the bare file name.
    for (uint32_t i = 0; i < folderEnd; ++i) configPath[i] = moduleName[i];
    for (uint32_t i = 0; i < fileNameUnits; ++i) configPath[folderEnd + i] = fileName[i];
    return true;
}
