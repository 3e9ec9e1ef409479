/*
 * Keeps one settings record for the whole module and hands out complete copies, so callers work on
 * their own record without holding the lock. Writers merge one or both field groups under that
 * same lock; the group they leave out keeps what other callers last put there.
 */
#include "settings/settings_store.h"

#include <cstring>

#include "foundation/os.h"

Settings sharedSettings = defaultSettings();
std::atomic<uint8_t> settingsLock{0};

namespace {

// Not recursive: a holder that calls snapshotSettings or mergeIntoShared would spin for ever.
void acquireSettingsLock() {
    while (settingsLock.exchange(1, std::memory_order_acquire) == 1) osYield();
}

void releaseSettingsLock() { settingsLock.store(0, std::memory_order_release); }

}  // namespace

Settings snapshotSettings() {
    acquireSettingsLock();
    Settings copy = sharedSettings;
    releaseSettingsLock();
    return copy;
}

void copySettings(Settings& destination, const Settings& source) {
    destination.bwattr = source.bwattr;
    destination.flashrate = source.flashrate;
    destination.border = source.border;
    destination.fitToWindow = source.fitToWindow;
    destination.crispZoom = source.crispZoom;
    destination.multicolorInColor = source.multicolorInColor;
    std::memcpy(destination.paletteColours, source.paletteColours, sizeof destination.paletteColours);
    std::memcpy(destination.paletteName, source.paletteName, sizeof destination.paletteName);
}

Settings mergeIntoShared(const Settings& source, bool copyOptions, bool copyView) {
    acquireSettingsLock();
    if (copyOptions) copySettings(sharedSettings, source);
    if (copyView) {
        sharedSettings.filterSmooth = source.filterSmooth;
        sharedSettings.filterZoom = source.filterZoom;
        sharedSettings.zoom = source.zoom;
    }
    // Copied before the release, so the caller gets this merge and not a later writer's.
    Settings copy = sharedSettings;
    releaseSettingsLock();
    return copy;
}
