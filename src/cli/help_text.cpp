/*
 * Holds the command line's help as string-literal macros, which the compiler joins into a short
 * usage, a whole help and one help for each of three commands. The pieces are shared, so an
 * option's line changed once changes in the whole help and in its command's help. commandHelp and
 * helpHint choose by command and fall back to the general text. mirel_main.cpp writes the help
 * with fputs, so a percent sign in it needs no doubling.
 */
#include "cli/help_text.h"

#include <string>

// This line has to come first when the usage lines are joined: it alone carries "Usage: ", and the
// others start with seven spaces, the width of that word and its space, so that each "mirel"
// stands in one column.
#define CONVERT_USAGE "Usage: mirel convert [OPTION...] FILE|FOLDER...\n"
#define INFO_USAGE "       mirel info [--json] [-j N] [--files-from LIST [-0]] FILE|FOLDER...\n"
#define THUMBNAIL_USAGE "       mirel thumbnail [-s SIZE] FILE OUT.png\n"
#define OTHER_USAGE "       mirel help [COMMAND] | --help | --version\n"

// Descriptions in the option lists start after 28 columns, and lines that continue one are
// indented as far. "  --multicolour colour|grey" fills 27 of them, so a longer option would push
// its text out of line. Each line but the last needs its backslash as the very last character, or
// the macro ends there.
#define CONVERT_HELP                                                                                              \
    "convert writes each ZX picture as PNG (BMP with --bmp or an -o name ending in .bmp), named after\n"       \
    "the whole input name: X.scr makes X.scr.png. Folders are walked (their PNG and BMP files left out);\n"     \
    "outputs go beside each file unless -o names a folder (made when missing; a folder given keeps its\n"      \
    "name in it) or, with a name ending .png or .bmp, the one picture's file; - reads one picture from\n"       \
    "standard input (-o - writes it to standard output). Outputs there already are kept, unread.\n"            \
    "  -o, --output FOLDER|FILE  where the outputs go\n"                                                         \
    "  --screen N|all            the Nth screen of a tape, disk or snapshot (default 1), or every one,\n"        \
    "                            numbered X.tap-1.png... (X.tap-01.png... when there are ten or more)\n"       \
    "  --bmp                     BMP instead of PNG\n"                                                           \
    "  --png-level N             PNG compression, 0 (fastest) to 9 (smallest)\n"                                \
    "  --force                   outputs that exist are replaced (by default they are kept)\n"                   \
    "  --update                  outputs older than their input are made again\n"                               \
    "  -L, --follow-links        folders reached through symbolic links are walked too\n"                        \
    "  --dry-run                 every picture read and rendered, what would be written listed, nothing\n"      \
    "                            written\n"                                                                      \
    "  --json                    one JSON object a line for each output or refusal: input, screen,\n"           \
    "                            output, status (written, dry-run, kept, refused), reason\n"                     \
    "  --config FILE             the settings of a Mirel.cfg (palette, border, attribute...)\n"                  \
    "  --palette NAME            the configuration's section [palette_NAME] (or [NAME])\n"                       \
    "  --border N                a border N pixels wide round the picture (0-64)\n"                              \
    "  --border-colour C         its colour: auto (the picture's edges), a ZX colour 0-7 or RRGGBB;\n"           \
    "                            by default the file's own border colour\n"                                      \
    "  --scale N                 each pixel N x N (1-16); writes PNG\n"                                          \
    "  --smooth                  the viewer's smoothing filter; writes PNG\n"                                    \
    "  --flash-phase             flashing cells in their second phase\n"                                         \
    "  --multicolour colour|grey multicolour pictures in colour or in greys\n"

// The -L line stands here and in CONVERT_HELP, so a change to its wording has to be made twice.
#define INFO_HELP                                                                                                 \
    "info tells each file's name, picture size, layout, what holds it (a tape, disk or snapshot; - for\n"       \
    "none) and how many screens, one tab-separated line a file. Folders are walked.\n"                          \
    "  --json                    one JSON object a line: file, layout, container, width, height, screens\n"     \
    "  -L, --follow-links        folders reached through symbolic links are walked too\n"

// The default and the range are plain text, not taken from the code that reads the option, so the
// two have to be kept in step by hand.
#define THUMBNAIL_HELP                                                                                            \
    "thumbnail writes the picture shrunk to at most SIZE (default 128) pixels a side as a PNG, for the\n"       \
    "desktop's thumbnailers; OUT.png is replaced.\n"                                                             \
    "  -s, --size SIZE           the largest side, 1-4096\n"

// Left out of thumbnail's own help, as its first line speaks of convert and info alone; the exit
// statuses at its end are missing there too.
#define COMMON_HELP                                                                                               \
    "convert and info also take:\n"                                                                              \
    "  -j, --jobs N              N files at a time (default: the CPUs this process may use)\n"                  \
    "  --files-from LIST         the files named in LIST, one a line (- for standard input)\n"                  \
    "  -0, --null                LIST's names end with a NUL byte, not a line end\n"                            \
    "  -q, --quiet               nothing but refusals: no list, no progress bar, no summary\n"                  \
    "Options take their value as --opt VALUE or --opt=VALUE; -- ends the options.\n"                            \
    "The list of outputs goes to standard output, refusals and the summary to standard error, and a\n"          \
    "progress bar is drawn there only when it is a terminal.\n"                                                  \
    "\n"                                                                                                         \
    "Exit status: 0 all done or kept, 1 some files refused, 2 a usage error. Ctrl+C ends a run once\n"         \
    "the files being written are whole; the same command again does the rest.\n"

// A const array at namespace scope is private to its file unless declared extern first.
// help_text.h does that, so it must stay included here.
const char CliUsage[] = CONVERT_USAGE INFO_USAGE THUMBNAIL_USAGE OTHER_USAGE;

const char CliHelp[] = CONVERT_USAGE INFO_USAGE THUMBNAIL_USAGE OTHER_USAGE "\n" CONVERT_HELP "\n" INFO_HELP "\n"
    THUMBNAIL_HELP "\n" COMMON_HELP;

// The pointer leads to a string literal or to CliHelp, so it stays valid for the whole run and the
// caller frees nothing.
const char* commandHelp(CliCommand command) {
    switch (command) {
    case CliCommand::convert: return CONVERT_USAGE "\n" CONVERT_HELP "\n" COMMON_HELP;
    // INFO_USAGE cannot open a help by itself, as it starts with padding in place of "Usage: ", so
    // info and thumbnail write their own first line here.
    case CliCommand::info: return "Usage: mirel info [OPTION...] FILE|FOLDER...\n\n" INFO_HELP "\n" COMMON_HELP;
    case CliCommand::thumbnail: return "Usage: mirel thumbnail [-s SIZE] FILE OUT.png\n\n" THUMBNAIL_HELP;
    default: return CliHelp;
    }
}

std::string helpHint(CliCommand command) {
    switch (command) {
    case CliCommand::convert: return "Try 'mirel convert --help'.";
    case CliCommand::info: return "Try 'mirel info --help'.";
    case CliCommand::thumbnail: return "Try 'mirel thumbnail --help'.";
    default: return "Try 'mirel --help'.";
    }
}
