#include "cli/cli_options.h"

#include <cstdlib>

#include "settings/settings.h"
#include "view/png_deflate.h"

const char CliHelp[] =
    "Usage: mirel convert FILE|FOLDER... [-o FOLDER|FILE] [--screen N|all] [--bmp] [--force] [--dry-run]\n"
    "                     [--config FILE] [--palette NAME] [--border N] [--border-colour auto|0-7|RRGGBB]\n"
    "                     [--scale N] [--smooth] [--flash-phase] [--multicolour colour|grey] [--png-level N]\n"
    "       mirel info [--json] FILE...\n"
    "       mirel thumbnail [-s SIZE] FILE OUT.png\n"
    "       mirel --help\n"
    "\n"
    "convert  writes each ZX picture as PNG (BMP with --bmp or an -o name ending in .bmp);\n"
    "         folders are walked; every screen of a tape, disk or snapshot with --screen all\n"
    "         (outputs numbered NAME-1, NAME-2...); outputs beside each file unless -o names a\n"
    "         folder (made when missing) or, for one picture, a file; existing outputs are\n"
    "         kept unless --force; --dry-run reads and renders every picture and lists what\n"
    "         would be written, writing nothing.\n"
    "info     one line a file, tab-separated: its name, picture size, layout, what holds it\n"
    "         (a tape, disk or snapshot; - for none) and how many screens.\n"
    "thumbnail the picture shrunk to at most SIZE (default 128) pixels a side, as a PNG,\n"
    "         for the desktop's thumbnailers; OUT.png is replaced.\n"
    "--config the settings of a Mirel.cfg (palette, border, attribute...).\n"
    "--palette NAME the configuration's section [palette_NAME] (or [NAME]).\n"
    "--border N a border N pixels wide round the picture (0-64), in the file's own border\n"
    "         colour, else --border-colour: auto (the picture's edges), a ZX colour 0-7, or RRGGBB.\n"
    "--scale N each pixel N x N (1-16); --smooth the viewer's smoothing filter; with\n"
    "         --border they write PNG.\n"
    "--flash-phase flashing cells in their second phase; --multicolour colour or grey.\n"
    "--png-level N deflate's effort, 0 (fastest, largest) to 9 (smallest); default 7\n"
    "         (1 in the Windows build). The pixels are the same at every level.\n"
    "--json   info as one JSON object a line (file, layout, container, width, height, screens).\n"
    "\n"
    "Exit status: 0 all done, 1 some files refused, 2 a usage error.\n";

namespace {

// "auto", a ZX colour 0-7 or RRGGBB (a leading # allowed), as Settings::border.
bool borderColour(std::string word, CliOptions& o) {
    if (word == "auto") {
        o.borderColour = BorderAutomatic;
        return true;
    }
    if (word.size() == 1 && word[0] >= '0' && word[0] <= '7') {
        o.borderColour = -16 + (word[0] - '0');
        return true;
    }
    if (!word.empty() && word[0] == '#') word.erase(0, 1);
    char* end = nullptr;
    const long rgb = std::strtol(word.c_str(), &end, 16);
    if (word.size() != 6 || *end != 0 || rgb < 0) return false;
    o.borderColour = int32_t(rgb);
    return true;
}

// A whole decimal number from low to high, and nothing else.
bool numberIn(const std::string& word, long low, long high, uint32_t& value) {
    char* end = nullptr;
    const long n = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != 0 || n < low || n > high) return false;
    value = uint32_t(n);
    return true;
}

bool screenNumber(const std::string& word, CliOptions& o) {
    if (word == "all") {
        o.allScreens = true;
        return true;
    }
    return numberIn(word, 1, 100000, o.screen);
}

}  // namespace

CliOptions readCliOptions(const std::vector<std::string>& words) {
    CliOptions o;
    if (words.empty() || words[0] == "--help" || words[0] == "-h") return o;
    if (words[0] == "convert")
        o.command = CliCommand::convert;
    else if (words[0] == "info")
        o.command = CliCommand::info;
    else if (words[0] == "thumbnail")
        o.command = CliCommand::thumbnail;
    else
        return o.error = "no command '" + words[0] + "'", o;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const bool hasValue = i + 1 < words.size();
        if (w == "--help" || w == "-h") {
            o.command = CliCommand::help;
            return o;
        } else if ((w == "-o" || w == "--output") && hasValue) {
            o.output = words[++i];
        } else if (w == "--screen" && hasValue) {
            if (!screenNumber(words[++i], o)) return o.error = "--screen takes a number from 1 or all", o;
        } else if (w == "--config" && hasValue) {
            o.config = words[++i];
        } else if ((w == "-s" || w == "--size") && hasValue && o.command == CliCommand::thumbnail) {
            if (!numberIn(words[++i], 1, 4096, o.thumbnailSize)) return o.error = "-s takes a size from 1 to 4096", o;
        } else if (w == "--scale" && hasValue) {
            if (!numberIn(words[++i], 1, 16, o.scale)) return o.error = "--scale takes 1 to 16", o;
        } else if (w == "--png-level" && hasValue && o.command == CliCommand::convert) {
            uint32_t level = 0;
            if (!numberIn(words[++i], 0, PngLevelMost, level)) return o.error = "--png-level takes 0 to 9", o;
            o.pngLevel = int(level);
        } else if (w == "--palette" && hasValue) {
            o.palette = words[++i];
        } else if (w == "--border" && hasValue) {
            if (!numberIn(words[++i], 0, 64, o.border)) return o.error = "--border takes 0 to 64", o;
        } else if (w == "--border-colour" && hasValue) {
            if (!borderColour(words[++i], o)) return o.error = "--border-colour takes auto, 0 to 7 or RRGGBB", o;
        } else if (w == "--multicolour" && hasValue) {
            const std::string& how = words[++i];
            if (how != "colour" && how != "grey") return o.error = "--multicolour takes colour or grey", o;
            o.multicolour = how == "colour";
        } else if (w == "--smooth") {
            o.smooth = true;
        } else if (w == "--flash-phase") {
            o.flashPhase = true;
        } else if (w == "--json" && o.command == CliCommand::info) {
            o.json = true;
        } else if (w == "--bmp") {
            o.bmp = true;
        } else if (w == "--force") {
            o.force = true;
        } else if (w == "--dry-run" && o.command == CliCommand::convert) {
            o.dryRun = true;
        } else if (!w.empty() && w[0] == '-' && w != "-") {
            return o.error = "no option '" + w + "'" + (hasValue ? "" : " (or it lacks its value)"), o;
        } else {
            o.inputs.push_back(w);
        }
    }
    if (o.inputs.empty()) o.error = "no file given";
    else if (o.command == CliCommand::thumbnail && o.inputs.size() != 2) o.error = "thumbnail takes a file and the PNG to write";
    else if (o.command == CliCommand::info && (!o.output.empty() || o.bmp || o.force || o.allScreens))
        o.error = "info takes files only";
    else if (o.bmp && (o.smooth || o.scale > 1 || o.border > 0))
        o.error = "--scale, --smooth and --border write PNG";
    else if (!o.palette.empty() && o.config.empty())
        o.error = "--palette takes a palette of the --config file";
    return o;
}
