// selectFormat plus render per screen layout, beside a plain memcpy of the
// same 49152 output bytes as the yardstick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <typeinfo>
#include <vector>

#include "formats/row_offset_table.h"
#include "formats/select_format.h"
#include "settings/settings.h"

namespace {

std::vector<uint8_t> sampleBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    if (size == 6913) bytes[6912] = 1;
    return bytes;
}

Settings benchSettings() {
    Settings s = defaultSettings();
    std::memcpy(s.paletteColours, builtInPalette, sizeof s.paletteColours);
    return s;
}

void selectAndRender(benchmark::State& state) {
    fillRowOffsetTable();
    const std::vector<uint8_t> bytes = sampleBytes(static_cast<size_t>(state.range(0)));
    const Settings settings = benchSettings();
    std::vector<uint8_t> pixels(49152);
    uint32_t colours[256], borderColours[8];
    int32_t colourCount;
    for (auto _ : state) {
        FormatStorage storage;
        if (failed(selectFormat(bytes.data(), bytes.size(), settings, storage))) {
            state.SkipWithError("not recognised");
            return;
        }
        state.SetLabel(typeid(*formatIn(storage)).name());
        formatIn(storage)->render(pixels.data(), colours, colourCount, borderColours,
                                  RenderOptions{false, false, true}, settings);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 49152);
}
// Standard, bordered standard, three-colour, Gigascreen, multicolour, 48K and 128K snapshots.
BENCHMARK(selectAndRender)->ArgName("bytes")->Arg(6912)->Arg(6913)->Arg(18432)->Arg(13824)->Arg(12288)->Arg(49179)->Arg(131103);

void memcpyYardstick(benchmark::State& state) {
    std::vector<uint8_t> from(49152, 1), to(49152);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 49152);
}
BENCHMARK(memcpyYardstick);

}  // namespace
