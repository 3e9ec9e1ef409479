/*
 * Builds the dialog's text at compile time by joining adjacent literals, the version among them.
 */
#include "view/about_text.h"

#define MIREL_STRING(x) #x
// The extra level expands MIREL_VERSION before # quotes it; MIREL_STRING alone would give the text
// "MIREL_VERSION".
#define MIREL_EXPAND(x) MIREL_STRING(x)

const char AboutText[] =
    "Mirel " MIREL_EXPAND(MIREL_VERSION) "\n"
    "ZX Spectrum screen viewer for the Lister\n"
    "Standard screens, Gigascreen, three-colour & multicolour pictures,\n"
    "SNA, Z80 & SZX snapshots, TAP & TZX tapes, Hobeta & +3DOS files\n"
    "Keys: + and - zoom, i invert, I attributes, u smoothing, U zoom filter, b save,\n"
    "m multicolour in colour, Ctrl+C copy, arrows or drag move, . and , a tape's screens;\n"
    "right click: menu\n"
    "Free software under the MIT licence";
