// The core's speed as the Windows builds' compiler makes it: each layout's
// selection and render beside a memcpy of its 49152 output bytes, the frame
// and the smoothing filter beside a memcpy of the 196608-byte frame, as
// medians of five runs. The same measures as the native Google Benchmark
// suite, which MinGW lacks. Run under Wine by tools/bench.sh.
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/row_offset_table.h"
#include "formats/select_format.h"
#include "median_time.h"
#include "view/smooth_filter.h"
#include "view/viewer_state.h"

namespace {

inline void keep(const void* p) { __asm__ volatile("" : : "r"(p) : "memory"); }

std::vector<uint8_t> sampleBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (auto& b : bytes) b = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
    if (size == 6913) bytes[6912] = 1;
    return bytes;
}

double memcpyMicroseconds(size_t bytes) {
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    return medianMicroseconds(4000, [&] {
        std::memcpy(to.data(), from.data(), bytes);
        keep(to.data());
    });
}

}  // namespace

int main() {
    fillRowOffsetTable();
    Settings settings = defaultSettings();
    std::memcpy(settings.paletteColours, builtInPalette, sizeof settings.paletteColours);
    const double indexCopy = memcpyMicroseconds(PicturePixels), frameCopy = memcpyMicroseconds(PicturePixels * 4);
    std::printf("memcpy of 49152 bytes %.2f us, of 196608 bytes %.2f us\n", indexCopy, frameCopy);

    std::vector<uint8_t> pixels(PicturePixels);
    uint32_t colours[256], borderColours[8];
    int32_t colourCount;
    for (size_t size : {6912, 6913, 18432, 13824, 12288, 49179, 131103}) {
        const std::vector<uint8_t> bytes = sampleBytes(size);
        const double spent = medianMicroseconds(1000, [&] {
            FormatStorage storage;
            selectFormat(bytes.data(), bytes.size(), settings, storage);
            formatIn(storage)->render(pixels.data(), colours, colourCount, borderColours,
                                      RenderOptions{false, false, true}, settings);
            keep(pixels.data());
        });
        std::printf("selectFormat + render, %6zu bytes: %6.2f us (%4.1fx)\n", size, spent, spent / indexCopy);
    }

    std::vector<uint32_t> frame(PicturePixels);
    const std::vector<uint8_t> screen = sampleBytes(6912);
    ViewerState state{};
    state.settings = settings;
    selectFormat(screen.data(), screen.size(), settings, state.format);
    state.formatAttached = state.showAttributes = true;
    state.width = PictureWidth;
    state.height = PictureHeight;
    state.indexPixels = pixels.data();
    state.rgbPixels = frame.data();
    state.frameState = frameReady;
    const double render = medianMicroseconds(1000, [&] {
        renderFrame(state, true, false);
        keep(frame.data());
    });
    std::printf("renderFrame, standard screen: %.2f us (%.1fx)\n", render, render / frameCopy);
    const double smooth = medianMicroseconds(1000, [&] {
        smoothFilter(frame.data(), PictureWidth, PictureHeight, 0x00C0C0C0);
        keep(frame.data());
    });
    std::printf("smoothFilter: %.2f us (%.1fx)\n", smooth, smooth / frameCopy);
    return 0;
}
