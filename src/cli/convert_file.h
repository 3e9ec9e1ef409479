#pragma once
// One input file's pictures written as image files, and what it holds.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/output_listing.h"
#include "settings/settings.h"
#include "view/export_name.h"
#include "view/picture_facts.h"

struct FileReport {
    bool picture = false;     // some format or container read it
    uint32_t width = 0, height = 0;
    uint32_t screens = 0;     // a container's screens; 0 for a plain picture file
    std::string layout;       // its (first) picture's layout: "standard screen"
    std::string container;    // what holds it: "TAP tape"; empty for a picture file
    PictureFacts facts;       // all that the file managers' columns tell too
    std::vector<std::string> written;
    std::vector<uint32_t> writtenScreens;  // the screen (from 1) of each written
    std::vector<std::string> kept;  // outputs there already, left as they were
    std::vector<uint32_t> keptScreens;     // the screen (from 1) of each kept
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
    bool update;      // an output older than its input is replaced, a newer one kept
    bool dryRun;      // rendered, not encoded or written; `written` lists the names
    bool smooth;      // the viewer's smoothing filter, then
    uint32_t scale;   // each pixel scale x scale: both write PNG
    bool flashPhase;  // flashing cells in their second phase
    uint32_t border;  // pixels each side in the border colour (PNG then)
    std::string extension;  // ".png", ".bmp", or an -o file's own
    OutputListing* existing;  // what the output folders held
    int pngLevel;     // deflate's effort 0-9, or PngLevelDefault
};

// Writes the file's picture, its screen `screen`, or with allScreens every
// one, to `outputBase` + ("-N" for each of several screens, zero-padded to
// the count's digits so that they sort) + extension. An output that exists
// is kept unless `force` (or `update` and it is older); it is looked for
// before the picture is read and rendered.
FileReport convertFile(const std::string& path, const std::string& outputBase, const Conversion& how,
                       const Settings& settings);
