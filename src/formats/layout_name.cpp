/*
 * Names a format object by its run-time class. layoutName walks one table from class to text and
 * falls back to a general word, while snapshotName tests for a single class by itself.
 * screenLayoutName asks snapshotName first, so that a snapshot is named by the screen inside it
 * and not by its container. The texts are literals: they last as long as the program, and callers
 * must not free them.
 */
#include "formats/layout_name.h"

#include <typeinfo>

#include "formats/attributed_format.h"
#include "formats/format_3color.h"
#include "formats/format_attributes_only.h"
#include "formats/format_bsp.h"
#include "formats/format_chr.h"
#include "formats/format_multiartist.h"
#include "formats/format_next.h"
#include "formats/format_sna.h"
#include "formats/format_standard.h"
#include "formats/format_sxg.h"
#include "formats/format_timex_hires.h"

namespace {

struct LayoutName {
    const std::type_info& type;
    const char* name;
};

// The first entry must stay the standard screen, since screenLayoutName takes entry 0 for a
// snapshot's screen. Two classes may share a text, as the two Timex hi-colour ones do.
const LayoutName layoutNames[] = {
    {typeid(Format_Standard), "standard screen"},
    {typeid(Format_3Color), "3-colour screen"},
    {typeid(Format_Gigascreen), "Gigascreen"},
    {typeid(Format_SNA), "SNA snapshot"},
    {typeid(Format_Multitech), "multicolour 8x1"},
    {typeid(Format_TimexMulticolor), "Timex hi-colour"},
    {typeid(Format_LinearMulticolor), "multicolour 8x1, linear"},
    {typeid(Format_Multicolor8x2), "multicolour 8x2"},
    {typeid(Format_Multicolor8x4), "multicolour 8x4"},
    {typeid(Format_UlaPlus), "ULAplus screen"},
    {typeid(Format_UlaPlusMulticolor), "ULAplus hi-colour"},
    {typeid(Format_BorderScreen), "screen in a border"},
    {typeid(Format_BorderMulticolor), "multicolour 8x4 in a border"},
    {typeid(Format_TimexHiRes), "Timex hi-res"},
    {typeid(Format_MultiArtist), "MultiArtist"},
    {typeid(Format_AttributesOnly), "attributes only"},
    {typeid(Format_HiResGigascreen), "hi-res Gigascreen"},
    {typeid(Format_Chr), "CHR$ cells"},
    {typeid(Format_Bsp), "BSP screen"},
    {typeid(Format_Sxg), "SXG picture"},
    {typeid(Format_NextLayer2), "Next Layer 2 256x192"},
    {typeid(Format_NextLayer2PaletteFirst), "Next Layer 2 256x192, palette first"},
    {typeid(Format_NextLayer2Palette8), "Next Layer 2 256x192, 8-bit palette"},
    {typeid(Format_NextLayer2Palette9), "Next Layer 2 256x192, 9-bit palette"},
    {typeid(Format_Next320), "Next Layer 2 320x256"},
    {typeid(Format_Next320Palette8), "Next Layer 2 320x256, 8-bit palette"},
    {typeid(Format_Next320Palette9), "Next Layer 2 320x256, 9-bit palette"},
    {typeid(Format_Next320PaletteFirst), "Next Layer 2 320x256, palette first"},
    {typeid(Format_Next640), "Next Layer 2 640x256"},
    {typeid(Format_Next640Palette8), "Next Layer 2 640x256, 8-bit palette"},
    {typeid(Format_Next640Palette9), "Next Layer 2 640x256, 9-bit palette"},
    {typeid(Format_Next640PaletteFirst), "Next Layer 2 640x256, palette first"},
    {typeid(Format_NextLoRes), "Next LoRes"},
    {typeid(Format_NextLoResPalette9), "Next LoRes, 9-bit palette"},
    {typeid(Format_NextHiRes), "Next hi-res"},
    {typeid(Format_MachineHiColour), "Timex hi-colour"},
    {typeid(Format_MachineUlaPlus), "ULAplus screen"},
    {typeid(Format_MachineUlaPlusHiColour), "ULAplus hi-colour"},
};

}  // namespace

const char* layoutName(const Format& format) {
    // typeid sees through the reference to the object's own class and matches it exactly: a class
    // derived from a listed one does not get its base's name.
    for (const LayoutName& entry : layoutNames)
        if (entry.type == typeid(format)) return entry.name;
    return "picture";
}

// Null also serves as "no snapshot", which screenLayoutName relies on.
const char* snapshotName(const Format& format) { return typeid(format) == typeid(Format_SNA) ? "SNA snapshot" : nullptr; }

// For Format_SNA this gives "standard screen" where layoutName gives "SNA snapshot".
const char* screenLayoutName(const Format& format) { return snapshotName(format) ? layoutNames[0].name : layoutName(format); }
