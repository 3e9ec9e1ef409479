// The frame pipeline: renderFrame (decode plus one colour look-up per pixel
// into a 32-bit frame), a file's bytes to that frame, and smoothFilter, beside a memcpy of the 196608-byte
// frame as the yardstick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/row_offset_table.h"
#include "view/border_colour.h"
#include "view/smooth_filter.h"
#include "view/viewer_state.h"

namespace {

constexpr size_t FrameBytes = 256 * 192 * 4;

// A memcpy's single runs spread far wider than the filter's (the fastest copy
// near 65% of the mean, the fastest filter near 90%), so a ratio of means
// reads lower than a ratio of fastest runs, which a harness that keeps the
// best of many runs reports. These benchmarks report both: the mean, and the
// fastest single run as the counter "fastest_ns"; a ratio to memcpy is taken
// between figures of the same kind.
template <class Work>
void timeRuns(benchmark::State& state, Work work) {
    double fastest = 1e18;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        benchmark::ClobberMemory();
        fastest = std::min(fastest, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["fastest_ns"] = fastest;
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}

struct BenchViewer {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> indexes = std::vector<uint8_t>(256 * 192);
    std::vector<uint32_t> frame = std::vector<uint32_t>(256 * 192);
    std::unique_ptr<ViewerState> state = std::make_unique<ViewerState>();

    explicit BenchViewer(size_t size = 6912) : bytes(size) {
        fillRowOffsetTable();
        uint32_t seed = 7;
        for (auto& b : bytes) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        if (size == 14080) std::memcpy(bytes.data(), "MGH\1\10\1\6", 7);
        std::memset(state.get(), 0, sizeof(ViewerState));
        state->settings = defaultSettings();
        std::memcpy(state->settings.paletteColours, builtInPalette, sizeof builtInPalette);
        selectFormat(bytes.data(), bytes.size(), state->settings, state->format);
        state->formatAttached = true;
        state->showAttributes = true;
        state->width = 256;
        state->height = 192;
        state->indexPixels = indexes.data();
        state->rgbPixels = frame.data();
        state->frameState = frameReady;
    }
};

void renderFrameStandard(benchmark::State& state) {
    BenchViewer viewer;
    for (auto _ : state) {
        renderFrame(*viewer.state, true, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}
BENCHMARK(renderFrameStandard);

// A file's bytes to the 32-bit frame: selection, render and colour look-up,
// for a standard screen, a Gigascreen and a MultiArtist MG8 (both mixed).
void bytesToFrame(benchmark::State& state) {
    BenchViewer viewer(static_cast<size_t>(state.range(0)));
    timeRuns(state, [&] {
        selectFormat(viewer.bytes.data(), viewer.bytes.size(), viewer.state->settings, viewer.state->format);
        renderFrame(*viewer.state, true, false);
    });
}
BENCHMARK(bytesToFrame)->ArgName("bytes")->Arg(6912)->Arg(13824)->Arg(14080);

void smoothFilterFrame(benchmark::State& state) {
    BenchViewer viewer;
    renderFrame(*viewer.state, true, false);
    timeRuns(state, [&] { smoothFilter(viewer.frame.data(), 256, 192, 0x00C0C0C0); });
}
BENCHMARK(smoothFilterFrame);

// The work of a thumbnail besides GDI: selection, the plain render, the
// border choice and the render shown.
void thumbnailCore(benchmark::State& state) {
    BenchViewer viewer;
    for (auto _ : state) {
        selectFormat(viewer.bytes.data(), viewer.bytes.size(), viewer.state->settings, viewer.state->format);
        renderFrame(*viewer.state, false, false);
        chooseBorderColour(*viewer.state);
        renderFrame(*viewer.state, true, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(thumbnailCore);

void memcpyFrameYardstick(benchmark::State& state) {
    std::vector<uint8_t> from(FrameBytes, 1), to(FrameBytes);
    timeRuns(state, [&] {
        std::memcpy(to.data(), from.data(), FrameBytes);
        benchmark::DoNotOptimize(to.data());
    });
}
BENCHMARK(memcpyFrameYardstick);

}  // namespace
