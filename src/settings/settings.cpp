/*
 * A value-initialised record means each field not assigned here starts as zero or false; the
 * built-in colours are not copied in.
 */
#include "settings/settings.h"

const uint32_t builtInPalette[16] = {
    0x000000, 0x0000C0, 0xC00000, 0xC000C0, 0x00C000, 0x00C0C0, 0xC0C000, 0xC0C0C0,
    0x000000, 0x0000F0, 0xF00000, 0xF000F0, 0x00F000, 0x00F0F0, 0xF0F000, 0xF0F0F0,
};

Settings defaultSettings() {
    Settings s{};
    s.bwattr = 7;
    s.flashrate = 320;
    s.zoom = 12;
    s.border = BorderAutomatic;
    s.fitToWindow = 0;
    return s;
}
