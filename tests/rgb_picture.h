#pragma once
// A format's picture rendered through its own class, as RGB, and a check of
// every pixel against a formula; and a file's frame as the core shows it alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/format.h"
#include "formats/select_format.h"
#include "screen_builder.h"
#include "view/colour_lookup.h"

struct RgbPicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t borderColours[8] = {};
};

inline RgbPicture renderRgb(Format& format, const std::vector<uint8_t>& bytes, RenderOptions options, const Settings& settings) {
    format.attach(bytes.data(), bytes.size());
    int32_t score = 0;
    EXPECT_FALSE(failed(format.detect(settings, score)));
    EXPECT_GT(score, 0);
    RgbPicture r;
    format.dimensions(r.width, r.height);
    std::vector<uint8_t> indexes(size_t(r.width) * r.height, 0xEE);
    uint32_t colours[256];
    int32_t count = 0;
    format.render(indexes.data(), colours, count, r.borderColours, options, settings);
    for (uint8_t index : indexes) r.rgb.push_back(index < count ? colours[index] : 0xDEAD);
    return r;
}

// Compares every pixel with `want` (x, y); stops at the first difference.
inline void expectPixels(const RgbPicture& got, const std::function<uint32_t(int, int)>& want, const std::string& what) {
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            ASSERT_EQ(got.rgb[size_t(y) * got.width + x], want(x, y)) << what << " at " << x << "," << y;
}


// A picture file's frame when shown alone under a name of this extension.
inline std::vector<uint32_t> shownAlone(const std::vector<uint8_t>& bytes, const char* extension, uint32_t& width, uint32_t& height) {
    const Settings settings = testSettings();
    FormatStorage storage;
    EXPECT_FALSE(failed(selectNamedFormat(bytes.data(), bytes.size(), settings, extension, storage)));
    int32_t w, h;
    formatIn(storage)->dimensions(w, h);
    width = uint32_t(w), height = uint32_t(h);
    std::vector<uint8_t> indexes(size_t(w) * h);
    std::vector<uint32_t> rgb(indexes.size());
    uint32_t colours[256], border[8];
    int32_t count = 0;
    formatIn(storage)->render(indexes.data(), colours, count, border, RenderOptions{false, false, true}, settings);
    lookUpFrameColours(indexes.data(), indexes.size(), colours, count, rgb.data());
    formatIn(storage)->detach();
    return rgb;
}
