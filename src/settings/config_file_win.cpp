/*
 * Loads and saves the settings through the Windows profile calls, key by key, against the one path
 * in `configPath`. That path has to be set by the init functions before anything else here is
 * called. Loading starts from a snapshot of the shared settings, which supplies the default for
 * each key, and saving writes the merged shared record rather than the caller's copy.
 */
#include "settings/config_file.h"

#include <cstring>

#include "foundation/report_status.h"
#include "settings/palette.h"
#include "settings/settings_store.h"

char16_t configPath[ConfigPathUnits];

namespace {

// On Windows both types are 16-bit units, so only the pointer type changes.
const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
wchar_t* wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

// The error code is fetched at once, before another system call can replace it.
bool writeProfileKey(const char16_t* key, const char16_t* value, void*, uint32_t& osError) {
    if (WritePrivateProfileStringW(wide(SettingsSection), wide(key), wide(value), wide(configPath))) return true;
    osError = GetLastError();
    return false;
}

// Only a palette that reads and parses replaces the current one.
void resolvePalette(Settings& result, const Settings& current) {
    char16_t name[PaletteNameLength] = {};  // whole records are compared: no stack bytes after the name
    // With no palette key the current name comes back as the default, so its section is read again
    // and edited colours take effect.
    GetPrivateProfileStringW(wide(SettingsSection), wide(PaletteKey), wide(current.paletteName), wide(name),
                             PaletteNameLength, wide(configPath));
    if (name[0] == 0) return;
    uint32_t colours[16];
    if (!readPaletteSection(name, colours)) return;
    std::memcpy(result.paletteColours, colours, sizeof colours);
    std::memcpy(result.paletteName, name, sizeof name);
}

}  // namespace

bool initSettings(HINSTANCE module) {
    char16_t name[ConfigPathUnits];
    // A path that doesn't fit returns the full buffer size, 261, which the length check then
    // refuses.
    const DWORD length = GetModuleFileNameW(module, wide(name), ConfigPathUnits);
    return initSettingsForModuleName(name, length);
}

bool initSettingsForModuleName(const char16_t* moduleName, uint32_t length) {
    if (!configPathForModule(moduleName, length, configPath)) {
        MessageBoxA(nullptr, "Path of plugin DLL is too long", "Mirel", MB_ICONERROR);
        return false;
    }
    std::memcpy(sharedSettings.paletteColours, builtInPalette, sizeof builtInPalette);
    sharedSettings = loadSettings();  // nothing else runs yet: no lock needed
    return true;
}

Settings loadSettings() {
    Settings result = snapshotSettings();
    const Settings current = result;
    for (const IntegerKey& key : integerKeys) {
        // The call returns an unsigned number; the cast gives a negative border its sign back.
        const int32_t value = static_cast<int32_t>(GetPrivateProfileIntW(
            wide(SettingsSection), wide(key.name), key.current(current), wide(configPath)));
        key.store(result, value);
    }
    resolvePalette(result, current);
    return result;
}

Status saveSettings(const Settings& settings) { return writeSettingsKeys(settings, writeProfileKey, nullptr); }

void publishSettings(const Settings& source, bool copyOptions, bool copyView, bool save, bool report, HWND owner) {
    // The merge happens even without `save`, so the shared settings change in either case.
    const Settings merged = mergeIntoShared(source, copyOptions, copyView);
    if (!save) return;
    const Status status = saveSettings(merged);
    if (report) reportStatus(status, owner);
}

bool readPaletteSection(const char16_t* sectionName, uint32_t* colours) {
    char16_t text[PaletteSectionBufferUnits];
    // The section arrives as "key=value" strings, each ended by a null, with one more null after
    // the last; parsePalette steps over them in that form.
    const DWORD units =
        GetPrivateProfileSectionW(wide(sectionName), wide(text), PaletteSectionBufferUnits, wide(configPath));
    if (units < PaletteSectionMinimumUnits) return false;
    return parsePalette(colours, text);
}
