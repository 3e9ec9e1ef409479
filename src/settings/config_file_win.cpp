/*
 * Keeps the settings in a file that is read through the Windows profile calls but saved without
 * them. initSettings must come first, because it fills configPath, which the loads and saves here
 * use. A load starts from a snapshot of sharedSettings and overlays the integer keys, then the
 * palette. A save reads the file's bytes, decodes them to UTF-8, sets the keys, encodes the text
 * as it was found and replaces the whole file.
 */
#include "settings/config_file.h"

#include <cstring>
#include <string>

#include "foundation/file_handle.h"
#include "foundation/report_status.h"
#include "settings/palette.h"
#include "settings/profile_encoding.h"
#include "settings/profile_text.h"
#include "settings/settings_store.h"

char16_t configPath[ConfigPathUnits];

namespace {

// On Windows wchar_t is 16 bits wide like char16_t, so these casts change only the pointer's type.
const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
wchar_t* wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

const char SaveFailed[] = "Error saving settings.";

bool writeProfileKey(const char16_t* key, const char16_t* value, void* text, uint32_t&) {
    setProfileString(*static_cast<std::string*>(text), SettingsSection, key, value);
    return true;
}

std::u16string fromAnsi(const std::string& bytes) {
    // The first call only measures and the second fills the string. The length is passed
    // explicitly, so a NUL inside the file does not end the conversion, and no terminator is
    // counted. An empty file measures 0 and gives an empty string.
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (units <= 0) return {};
    std::u16string text(size_t(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), wide(text.data()), units);
    return text;
}

std::string toAnsi(const std::u16string& text) {
    const int length = WideCharToMultiByte(CP_ACP, 0, wide(text.data()), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string bytes(size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide(text.data()), int(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

const AnsiCodePage systemCodePage{fromAnsi, toAnsi};

// The file's bytes, none when there is no file yet.
Status readConfigBytes(std::string& bytes) {
    FileHandle f;
    const Status opened =
        openFile(f, configPath, false, OPEN_EXISTING, MaxFileBytes, osErrorFailure(ERROR_FILE_TOO_LARGE), false);
    // Only a missing file counts as empty. Other failures must stop the save, or it would replace
    // a file whose comments and palettes were never read.
    if (failed(opened)) return f.lastError == ERROR_FILE_NOT_FOUND ? statusOk : opened;
    bytes.resize(size_t(f.fileSize));
    const bool read = readFully(f, bytes.data(), f.fileSize);
    // Taken before the handle is closed, so that the error returned is the one from the read.
    const uint32_t error = f.lastError;
    closeFile(f, true);
    return read ? statusOk : osErrorFailure(error);
}

// The file's new bytes: what it held (comments, palettes, other sections,
// its encoding) with the keys set. The profile calls would rewrite the file
// in place, and a full disk would leave it cut short or empty.
Status savedBytes(const Settings& settings, std::string& bytes) {
    const Status read = readConfigBytes(bytes);
    if (failed(read)) return read;
    ProfileEncoding encoding;
    std::string text;
    // Refusing here leaves the file on disk as it is. With no file yet the empty bytes decode as
    // ANSI, so a first save writes the ANSI code page without a mark.
    if (!decodeProfile(bytes, systemCodePage, encoding, text)) return osErrorFailure(ERROR_INVALID_DATA);
    writeSettingsKeys(settings, writeProfileKey, &text);
    bytes = encodeProfile(text, encoding, systemCodePage);
    return statusOk;
}

// Only a palette that reads and parses replaces the current one.
void resolvePalette(Settings& result, const Settings& current) {
    char16_t name[PaletteNameLength] = {};  // whole records are compared: no stack bytes after the name
    // The current name is the default, so a missing key does not end the work here: that palette's
    // section is looked up again and its colours are refreshed from the file. A key with an empty
    // value gives an empty name and changes nothing.
    GetPrivateProfileStringW(wide(SettingsSection), wide(PaletteKey), wide(current.paletteName), wide(name),
                             PaletteNameLength, wide(configPath));
    if (name[0] == 0) return;
    // A section that fails halfway has already overwritten the first colours, so it is read into a
    // local array. Name and colours then change together or not at all.
    uint32_t colours[16];
    if (!readPaletteSection(name, colours)) return;
    std::memcpy(result.paletteColours, colours, sizeof colours);
    std::memcpy(result.paletteName, name, sizeof name);
}

}  // namespace

bool initSettings(HINSTANCE module) {
    char16_t name[ConfigPathUnits];
    // A path that does not fit is cut and the call returns the buffer size, 261.
    // configPathForModule refuses that along with the other lengths from 252 up, so a cut path is
    // not used.
    const DWORD length = GetModuleFileNameW(module, wide(name), ConfigPathUnits);
    return initSettingsForModuleName(name, length);
}

bool initSettingsForModuleName(const char16_t* moduleName, uint32_t length) {
    if (!configPathForModule(moduleName, length, configPath)) {
        MessageBoxA(nullptr, "Path of plugin DLL is too long", "Mirel", MB_ICONERROR);
        return false;
    }
    // loadSettings starts from a snapshot of the shared record, so the palette has to be there
    // before the call.
    std::memcpy(sharedSettings.paletteColours, builtInPalette, sizeof builtInPalette);
    sharedSettings = loadSettings();  // nothing else runs yet: no lock needed
    return true;
}

Settings loadSettings() {
    Settings result = snapshotSettings();
    // An unchanged copy supplies the defaults while store changes the result.
    const Settings current = result;
    for (const IntegerKey& key : integerKeys) {
        // The call takes a signed default but returns an unsigned number. The cast turns
        // 4294967295 back into -1 before store clamps it.
        const int32_t value = static_cast<int32_t>(GetPrivateProfileIntW(
            wide(SettingsSection), wide(key.name), key.current(current), wide(configPath)));
        key.store(result, value);
    }
    resolvePalette(result, current);
    return result;
}

Status saveSettings(const Settings& settings) {
    std::string bytes;
    Status result = savedBytes(settings, bytes);
    if (!failed(result))
        result = replaceWholeFile(configPath, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!failed(result)) return result;
    // Both steps report under the same message. An error without a system code gets
    // ERROR_WRITE_FAULT, so the failure returned does not carry 0.
    return osErrorFailure(result.osError != 0 ? result.osError : ERROR_WRITE_FAULT, SaveFailed);
}

void publishSettings(const Settings& source, bool copyOptions, bool copyView, bool save, bool report, HWND owner) {
    // The shared record changes even when nothing is saved or the save fails. What is written is
    // the merged record, so a group that was not copied is saved with its shared values.
    const Settings merged = mergeIntoShared(source, copyOptions, copyView);
    if (!save) return;
    const Status status = saveSettings(merged);
    if (report) reportStatus(status, owner);
}

bool readPaletteSection(const char16_t* sectionName, uint32_t* colours) {
    char16_t text[PaletteSectionBufferUnits];
    const DWORD units =
        GetPrivateProfileSectionW(wide(sectionName), wide(text), PaletteSectionBufferUnits, wide(configPath));
    // A missing section gives 0 units. A single entry such as "0=112233" takes 9 with its
    // terminator and is turned away before parsing.
    if (units < PaletteSectionMinimumUnits) return false;
    return parsePalette(colours, text);
}
