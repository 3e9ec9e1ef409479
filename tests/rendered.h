#pragma once
// The outputs of one render, as a viewer keeps them.
#include <vector>

#include "formats/format.h"

struct Rendered {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(PicturePixels, 0xEE);
    uint32_t colours[256] = {};
    int32_t colourCount = -1;
    uint32_t borderColours[8] = {};
};

inline Rendered renderWith(const Format& format, RenderOptions options, const Settings& settings) {
    Rendered r;
    format.render(r.pixels.data(), r.colours, r.colourCount, r.borderColours, options, settings);
    return r;
}
