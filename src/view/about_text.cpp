/*
 * Joins adjacent literals into one text at compile time, the version among them.
 */
#include "view/about_text.h"

// Two steps, because # takes its argument unexpanded: MIREL_STRING(MIREL_VERSION) alone would give
// the macro's name.
#define MIREL_STRING(x) #x
#define MIREL_EXPAND(x) MIREL_STRING(x)

const char AboutText[] =
    "Mirel " MIREL_EXPAND(MIREL_VERSION) "\n"
    "ZX Spectrum screen viewer for the Lister\n"
    "Screens, Gigascreen, three-colour, multicolour, Timex, Next & SXG pictures,\n"
    "SNA, Z80 & SZX snapshots, TAP & TZX tapes, TRD, SCL & +3 disks, Hobeta, +3DOS\n"
    "Keys: + and - zoom, i invert, I attributes, u smoothing, U zoom filter, b save,\n"
    "m multicolour in colour, Ctrl+C copy, arrows or drag move, right click: menu,\n"
    ". and , a tape's or disk's screens\n"
    "Free software under the MIT licence";
