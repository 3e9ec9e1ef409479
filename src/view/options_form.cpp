/*
 * Turns the border setting, a single number, into a button with its entry or colour and back, and
 * a palette list position into the colours and name in the settings. borderChoice sorts the number
 * by range and borderPaletteEntry builds on it; borderSetting packs the parts again. List entry 0
 * is the built-in palette, so chosenPaletteEntry and choosePalette both count the sections from 1.
 */
#include "view/options_form.h"

#include <cstring>

namespace {

constexpr int32_t BorderPaletteFirst = -16;  // -16..-9: border colour 0..7
constexpr size_t PalettePrefixUnits = 8;     // "palette_"

}  // namespace

const char* const FitCaptions[4] = {"Lister's setting", "Off", "Fit to window", "Fit larger pictures only"};
const char* const FitControlNames[4] = {"fit-lister", "fit-off", "fit-on", "fit-larger"};

BorderChoice borderChoice(int32_t border) {
    if (border < BorderPaletteFirst) return BorderChoice::automatic;
    return border < 0 ? BorderChoice::palette : BorderChoice::specified;
}

int32_t borderPaletteEntry(int32_t border) {
    return borderChoice(border) == BorderChoice::palette ? border - BorderPaletteFirst : 0;
}

uint32_t borderColour(int32_t border) { return border >= 0 ? uint32_t(border) & 0xFFFFFF : 0; }

int32_t borderSetting(BorderChoice choice, int32_t paletteEntry, uint32_t colour) {
    switch (choice) {
    case BorderChoice::automatic:
        return BorderAutomatic;
    case BorderChoice::palette:
        // Entry 2 gives -16 + 2 = -14, which borderPaletteEntry turns back into 2.
        return BorderPaletteFirst + paletteEntry;
    case BorderChoice::specified:
        break;
    }
    return int32_t(colour & 0xFFFFFF);
}

std::u16string paletteListed(const std::u16string& section) {
    // The length is tested first because substr throws when its start lies past the end.
    return section.size() > PalettePrefixUnits ? section.substr(PalettePrefixUnits) : std::u16string();
}

int chosenPaletteEntry(const std::vector<std::u16string>& palettes, const char16_t* paletteName) {
    for (size_t i = 0; i < palettes.size(); ++i)
        if (palettes[i] == paletteName) return int(i) + 1;
    return 0;
}

bool choosePalette(Settings& settings, const ConfigFiles& files, const std::vector<std::u16string>& palettes, int entry) {
    // Cleared first, so that the built-in palette and a failed read both leave the name empty.
    std::memset(settings.paletteName, 0, sizeof settings.paletteName);
    if (entry <= 0 || size_t(entry) > palettes.size()) {
        std::memcpy(settings.paletteColours, builtInPalette, sizeof settings.paletteColours);
        return true;
    }
    const std::u16string& name = palettes[size_t(entry - 1)];
    if (!readPaletteSectionFrom(files, name.c_str(), settings.paletteColours)) {
        std::memset(settings.paletteColours, 0, sizeof settings.paletteColours);
        return false;
    }
    // copy writes no terminator: the zeros from the memset above end the name.
    name.copy(settings.paletteName, PaletteNameLength - 1);
    return true;
}
