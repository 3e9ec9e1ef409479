#pragma once
#include <cstdint>

constexpr int PaletteNameLength = 50;  // UTF-16 units, terminator included

// The user's options: a pointer-free record copied whole.
// Option fields (changed in the options dialog): bwattr, flashrate, border,
// fitToWindow, crispZoom, multicolorInColor, paletteColours, paletteName. View fields (changed with keys):
// filterSmooth, filterZoom, zoom.
struct Settings {
    uint8_t bwattr;
    uint32_t flashrate;     // milliseconds, 0..2000; 0 = no flashing
    bool filterSmooth;
    bool filterZoom;
    int32_t zoom;           // quarter steps, 4..400
    int32_t border;         // >= 0 colour; -16..-9 palette entry; < -16 automatic
    int32_t fitToWindow;    // 0 host's mode, 1 off, 2 on, 3 larger only
    bool crispZoom;         // fit and zoom by whole multiples only
    bool multicolorInColor; // multicolour pictures in the palette's colours, not greys
    uint32_t paletteColours[16];  // 0x00RRGGBB; 8..15 are the bright forms of 0..7
    char16_t paletteName[PaletteNameLength];
};

constexpr int32_t BorderAutomatic = -17;

extern const uint32_t builtInPalette[16];

// Colours are 0x00RRGGBB everywhere but at GDI and common-dialog calls, which
// take 0x00BBGGRR; the same exchange converts either way.
inline uint32_t swapRedBlue(uint32_t colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The defaults before the configuration is read: all 16 colours 0, no palette name.
Settings defaultSettings();
