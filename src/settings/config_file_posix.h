#pragma once
// "Mirel.cfg" where there are no profile calls: beside the module when its
// folder can be written; else in the user's configuration folder
// ($XDG_CONFIG_HOME/mirel, or ~/.config/mirel), the usual case of a
// system-wide install, where the file beside the module is read until the
// user's own exists (the first save makes it, with that file's comments).
#include <string>
#include <vector>

#include "foundation/status.h"
#include "settings/settings.h"

struct ConfigFiles {
    std::string read;   // the file the settings come from
    std::string write;  // the file a save writes; its folder is made when missing
};

// The module's configuration files, found at the first view (a test may set
// them before).
ConfigFiles& moduleConfigFiles();

// The files for a module in `moduleFolder`; configHome and home as the
// environment gives them (null when unset).
ConfigFiles configFilesFor(const std::string& moduleFolder, const char* configHome, const char* home);

// Reads the settings into sharedSettings over the built-in palette. A file
// that cannot be read leaves the defaults.
void initSettingsFrom(const ConfigFiles& files);

// The settings the file holds, over `current` (a missing key keeps its value).
Settings loadSettingsFrom(const ConfigFiles& files, const Settings& current);

// The palette sections the options dialog lists, in file order.
std::vector<std::u16string> paletteSectionsIn(const ConfigFiles& files);

// Reads a palette section of the file into `colours`; false when it is
// missing or does not hold sixteen colours.
bool readPaletteSectionFrom(const ConfigFiles& files, const char16_t* name, uint32_t* colours);

// Merges the chosen field groups into sharedSettings and writes them all;
// the save's status.
Status publishSettingsTo(const ConfigFiles& files, const Settings& source, bool copyOptions, bool copyView);
