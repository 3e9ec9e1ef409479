/*
 * Turns one text file into settings and back, holding its whole content in a string while it
 * works. configFilesFor chooses a pair of paths, and the other functions take that pair as an
 * argument, so a load and a save may touch different files. Loading lays the file's values over a
 * given record. Saving first merges into sharedSettings, then edits the old text key by key and
 * replaces the file as a whole.
 */
#include "settings/config_file_posix.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/path_calls.h"
#include "foundation/posix_file.h"
#include "settings/config_keys.h"
#include "settings/palette.h"
#include "settings/profile_text.h"
#include "settings/settings_store.h"

namespace {

constexpr const char* FileName = "/Mirel.cfg";

bool readText(const std::string& path, std::string& text) { return readTextAt(path.c_str(), text); }

// The context is the text being edited. Setting a key in memory reports no failure, which is why
// publishSettingsTo can drop the status of writeSettingsKeys.
bool writeKey(const char16_t* key, const char16_t* value, void* context, uint32_t&) {
    setProfileString(*static_cast<std::string*>(context), SettingsSection, key, value);
    return true;
}

}  // namespace

ConfigFiles& moduleConfigFiles() {
    // One pair for the whole process, with empty paths until a caller fills it through the
    // returned reference.
    static ConfigFiles files;
    return files;
}

ConfigFiles configFilesFor(const std::string& moduleFolder, const char* configHome, const char* home) {
    const std::string beside = moduleFolder + FileName;
    if (accessAt(moduleFolder.c_str(), W_OK) == 0) return {beside, beside};
    std::string folder;
    // Only an absolute path counts, so a relative or empty configHome falls through to home. With
    // "/x" the user's file is "/x/mirel/Mirel.cfg".
    if (configHome && configHome[0] == '/')
        folder = std::string(configHome) + "/mirel";
    else if (home && home[0] == '/')
        folder = std::string(home) + "/.config/mirel";
    else
        return {beside, beside};  // nowhere else to write: a save fails and says why
    const std::string own = folder + FileName;
    return {accessAt(own.c_str(), F_OK) == 0 ? own : beside, own};
}

namespace {

bool paletteIn(const std::string& text, const char16_t* name, uint32_t* colours) {
    char16_t section[PaletteSectionBufferUnits];
    // profileSection gives 0 for a missing or oversized section, and the && then keeps
    // parsePalette off the unfilled buffer. Sixteen plain lines such as "0=112233" take 9 units
    // each with their 0, 144 in all, so they fit.
    return profileSection(text, name, section, PaletteSectionBufferUnits) >= PaletteSectionMinimumUnits &&
           parsePalette(colours, section);
}

}  // namespace

std::vector<std::u16string> paletteSectionsIn(const ConfigFiles& files) {
    std::string text;
    std::vector<std::u16string> sections;
    if (!readText(files.read, text)) return sections;
    for (const std::u16string& name : profileSectionNames(text))
        if (isPaletteSectionName(name.c_str())) sections.push_back(name);
    return sections;
}

bool readPaletteSectionFrom(const ConfigFiles& files, const char16_t* name, uint32_t* colours) {
    std::string text;
    return readText(files.read, text) && paletteIn(text, name, colours);
}

Settings loadSettingsFrom(const ConfigFiles& files, const Settings& current) {
    Settings result = current;
    std::string text;
    if (!readText(files.read, text)) return result;
    for (const IntegerKey& key : integerKeys)
        key.store(result, profileInt(text, SettingsSection, key.name, key.current(current)));
    // Only a palette that reads and parses replaces the current one.
    char16_t name[PaletteNameLength] = {};
    if (!profileString(text, SettingsSection, PaletteKey, name, PaletteNameLength) || name[0] == 0) return result;
    // parsePalette stores colours as it goes, so a section that breaks off at its fifth line has
    // already changed four. The local array keeps those out of the result.
    uint32_t colours[16];
    if (!paletteIn(text, name, colours)) return result;
    std::memcpy(result.paletteColours, colours, sizeof colours);
    std::memcpy(result.paletteName, name, sizeof name);
    return result;
}

void initSettingsFrom(const ConfigFiles& files) {
    // The palette must be in place before the snapshot, which is the base that loadSettingsFrom
    // returns when the file names no usable palette.
    std::memcpy(sharedSettings.paletteColours, builtInPalette, sizeof builtInPalette);
    sharedSettings = loadSettingsFrom(files, snapshotSettings());
}

Status publishSettingsTo(const ConfigFiles& files, const Settings& source, bool copyOptions, bool copyView) {
    // The merge comes first, so a save that fails still leaves the new values in sharedSettings.
    const Settings merged = mergeIntoShared(source, copyOptions, copyView);
    // The text written keeps what the file read holds: comments, palettes, other sections.
    std::string text;
    if (!readText(files.write, text)) readText(files.read, text);
    writeSettingsKeys(merged, writeKey, &text);
    const size_t slash = files.write.rfind('/');
    // A slash at position 0 means the file sits in the root, where there is no folder to make.
    if (slash != std::string::npos && slash > 0 && !makeFolders(files.write.substr(0, slash)))
        return osErrorFailure(uint32_t(errno), "Error saving settings.");
    // A full disk must not cost the user the file's palettes and comments: the old file stays until the new one is whole.
    const Status written = replaceWholeFileAt(files.write.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return failed(written) ? osErrorFailure(written.osError, "Error saving settings.") : written;
}
