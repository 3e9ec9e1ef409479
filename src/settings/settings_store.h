#pragma once
#include <atomic>
#include <cstdint>

#include "settings/settings.h"

// The module-wide settings every viewer, thumbnail and options dialog starts
// from. Guarded by a one-byte spin lock, held only while a record is copied.
extern Settings sharedSettings;
extern std::atomic<uint8_t> settingsLock;

Settings snapshotSettings();

// Copies the option fields (bwattr, flashrate, border, fitToWindow, crispZoom, multicolorInColor, palette)
// and leaves the view fields of `destination` alone.
void copySettings(Settings& destination, const Settings& source);

// The locked half of publishSettings: merges the chosen field groups of
// `source` into sharedSettings and returns a copy of the result.
Settings mergeIntoShared(const Settings& source, bool copyOptions, bool copyView);
