#pragma once
#include <windows.h>

#include "foundation/status.h"
#include "settings/config_keys.h"
#include "settings/settings.h"

// "Mirel.cfg" beside the module; set once by initSettings.
extern char16_t configPath[ConfigPathUnits];

// At process attach: locates the configuration file and reads it into
// sharedSettings over the built-in palette. False (after telling the user)
// when the module's path is too long.
bool initSettings(HINSTANCE module);
bool initSettingsForModuleName(const char16_t* moduleName, uint32_t length);

Settings loadSettings();
Status saveSettings(const Settings& settings);

// Merges the chosen field groups of `source` into sharedSettings and, with
// `save`, writes the whole shared record; failures are shown only with `report`.
void publishSettings(const Settings& source, bool copyOptions, bool copyView, bool save, bool report, HWND owner);

// Reads a palette section of the configuration file into `colours`.
bool readPaletteSection(const char16_t* sectionName, uint32_t* colours);
