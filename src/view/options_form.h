#pragma once
// What the Linux doors' options dialogs show and how their border and
// palette controls stand for the settings; each door only lays the controls
// out in its toolkit.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/config_file_posix.h"
#include "settings/settings.h"

constexpr char OptionsTitle[] = "Mirel options";
constexpr char AttributeCaption[] = "Attribute without attributes (0-255):";
constexpr int AttributeMost = 255;
constexpr char FlashRateCaption[] = "Flash period in ms (0 never):";
constexpr int FlashRateMost = 2000;
constexpr char CrispZoomCaption[] = "Crisp zoom: whole multiples only";
constexpr char MulticolourCaption[] = "Multicolour pictures in colour";
constexpr char PaletteCaption[] = "Palette:";
constexpr char BuiltInPaletteCaption[] = "[built-in]";
constexpr char PaletteErrorText[] = "This palette cannot be read.";
constexpr char BorderFrameCaption[] = "Border";
constexpr char BorderAutomaticCaption[] = "Automatic";
constexpr char BorderPaletteCaption[] = "Palette colour";
constexpr char BorderSpecifiedCaption[] = "Specified:";
constexpr int BorderPaletteMost = 7;
constexpr char FitFrameCaption[] = "Fit to window";
extern const char* const FitCaptions[4];  // by fitToWindow
extern const char* const FitControlNames[4];  // the buttons' names, which tests find them by
constexpr char SettingsFileCaption[] = "Settings file: ";

// Which of the three border buttons stands for a border setting.
enum class BorderChoice { automatic, palette, specified };
BorderChoice borderChoice(int32_t border);

// The palette entry (0..7) a border setting names; 0 for the others.
int32_t borderPaletteEntry(int32_t border);
// The border colour (0x00RRGGBB) a border setting gives; 0 for the others.
uint32_t borderColour(int32_t border);
// The border setting of each button, from the entry (0..7) or colour beside it.
int32_t borderSetting(BorderChoice choice, int32_t paletteEntry, uint32_t colour);

// A palette section's name as its list entry shows it, without "palette_".
std::u16string paletteListed(const std::u16string& section);

// The list entry of the palette named in the settings among "[built-in]"
// (entry 0) and `palettes`; 0 when it is not listed.
int chosenPaletteEntry(const std::vector<std::u16string>& palettes, const char16_t* paletteName);

// List entry `entry` chosen: its colours and name into `settings`. A section
// that cannot be read leaves the picture black and no name, and is false.
bool choosePalette(Settings& settings, const ConfigFiles& files, const std::vector<std::u16string>& palettes, int entry);
