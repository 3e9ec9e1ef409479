#pragma once
// One input file's pictures written as image files, and what it holds.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "view/export_name.h"

struct FileReport {
    bool picture = false;     // some format or container read it
    uint32_t width = 0, height = 0;
    uint32_t screens = 0;     // a container's screens; 0 for a plain picture file
    std::string layout;       // its (first) picture's layout: "standard screen"
    std::string container;    // what holds it: "TAP tape"; empty for a picture file
    std::vector<std::string> written;
    std::string error;        // why nothing (or not everything) was written
};

// What the file holds, nothing written.
FileReport inspectFile(const std::string& path, const Settings& settings);

// Writes the picture (a container's first screen, flashing cells in their
// second phase) shrunk to at most size x size, its shape kept, as a PNG at
// `output`, replacing it.
FileReport thumbnailFile(const std::string& path, const std::string& output, uint32_t size, const Settings& settings);

struct Conversion {
    ExportType type;
    bool allScreens;
    uint32_t screen;  // from 1, unless allScreens
    bool force;
    bool dryRun;      // rendered, not encoded or written; `written` lists the names
    bool smooth;      // the viewer's smoothing filter, then
    uint32_t scale;   // each pixel scale x scale: both write PNG
    bool flashPhase;  // flashing cells in their second phase
    uint32_t border;  // pixels each side in the border colour (PNG then)
    int pngLevel;     // deflate's effort 0-9, or PngLevelDefault
};

// Writes the file's picture, its screen `screen`, or with allScreens every
// one, to `outputBase` + ("-N" for each of several screens) + ".png" or
// ".bmp". An output that exists is kept, and is an error, unless `force`.
FileReport convertFile(const std::string& path, const std::string& outputBase, const Conversion& how,
                       const Settings& settings);
