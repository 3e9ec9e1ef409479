#include "settings/palette.h"

#include "settings/settings.h"

namespace {

// '0'-'9' give 0-9 and the seven codes after '@' give 10-15, so 'A'-'F'
// name entries 10-15; ':' to '?' give 10-15 as well.
int keyValue(char16_t unit) {
    int value = int(unit) - 48;
    if (value >= 17) value -= 7;
    return value;
}

// A hex digit's value, or 16 and more for anything else (codes below '0'
// wrap around to huge values).
unsigned digitValue(char16_t unit) {
    unsigned value = unsigned(unit) - 48;
    if (value >= 49)
        value -= 39;
    else if (value >= 17)
        value -= 7;
    return value;
}

}  // namespace

bool parsePalette(uint32_t* colours, const char16_t* text) {
    int index = 0;
    const char16_t* at = text;
    while (*at != 0) {
        while (*at >= 1 && *at <= 32) ++at;
        if (keyValue(*at) != index) return false;
        ++at;
        if (*at != u'=') return false;
        ++at;
        uint32_t colour = 0;
        for (int i = 0; i < 6; ++i, ++at) {
            const unsigned digit = digitValue(*at);
            if (digit >= 16) return false;
            colour = colour << 4 | digit;
        }
        colours[index++] = colour;
        if (index == 16) return true;
        while (*at != 0) ++at;
        ++at;
    }
    return false;
}

bool isPaletteSectionName(const char16_t* name) {
    static const char16_t prefix[] = u"palette_";
    int length = 0;
    while (name[length] != 0 && length < PaletteNameLength) ++length;
    if (length < 9 || length > PaletteNameLength - 1) return false;
    for (int i = 0; i < 8; ++i)
        if (name[i] != prefix[i]) return false;
    return true;
}
