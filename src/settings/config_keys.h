#pragma once
// The "mirel" section of the configuration file: its keys in the order they
// are read and written, how each value is clamped when read and how it is
// written as text.
#include <cstdint>

#include "foundation/status.h"
#include "settings/settings.h"

constexpr int ConfigPathUnits = 261;
constexpr int DecimalUnits = 12;  // a sign, ten digits and the terminator

struct IntegerKey {
    const char16_t* name;
    int32_t (*current)(const Settings& settings);
    void (*store)(Settings& settings, int32_t value);  // the value as read, clamped here
    void (*format)(const Settings& settings, char16_t* text);
};

constexpr int IntegerKeyCount = 9;
extern const IntegerKey integerKeys[IntegerKeyCount];  // all keys before "palette"
extern const char16_t SettingsSection[];                // "mirel"
extern const char16_t PaletteKey[];                     // "palette", the last key

// Digits of the value, no sign, no leading zeros ("0" for zero), terminated.
void formatDecimal(uint32_t value, char16_t* text);

// Writes all ten keys through `write`, which says whether the key was
// written and, when not, the OS error the system gave (possibly 0). The first
// failure is returned; later keys are still tried.
using KeyWriter = bool (*)(const char16_t* key, const char16_t* value, void* context, uint32_t& osError);
Status writeSettingsKeys(const Settings& settings, KeyWriter write, void* context);

// configPath for a module file name of `length` units: the name with its last
// path component replaced by "Mirel.cfg". False when the name is too long
// (252 units or more), so that the result would not fit.
bool configPathForModule(const char16_t* moduleName, uint32_t length, char16_t (&configPath)[ConfigPathUnits]);
