// The frame pipeline: renderFrame (decode plus one colour look-up per pixel
// into a 32-bit frame), a file's bytes to that frame for every layout beside
// a memcpy of its frame, and smoothFilter, beside a memcpy of the 196608-byte
// frame as the yardstick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/row_offset_table.h"
#include "nex_files.h"
#include "odd_kind_files.h"
#include "foundation/guarded_heap.h"
#include "view/border_colour.h"
#include "view/export_picture.h"
#include "view/smooth_filter.h"
#include "view/viewer_state.h"

namespace {

// 196608 bytes, four for each pixel.
constexpr size_t FrameBytes = 256 * 192 * 4;

// A memcpy's single runs spread far wider than the filter's (the fastest copy
// near 65% of the mean, the fastest filter near 90%), so a ratio of means
// reads lower than a ratio of fastest runs, which a harness that keeps the
// best of many runs reports. These benchmarks report both: the mean, and the
// fastest single run as the counter "fastest_ns"; a ratio to memcpy is taken
// between figures of the same kind.
template <class Work>
void timeRuns(benchmark::State& state, Work work) {
    // A start value above any real run, so the first run replaces it.
    double fastest = 1e18;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        // Makes the compiler finish the work's memory writes before the clock is read again.
        benchmark::ClobberMemory();
        fastest = std::min(fastest, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["fastest_ns"] = fastest;
    // A frame's bytes are credited to each run whatever the work does, so work passed in must
    // handle exactly one 256 x 192 frame for the throughput to hold.
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}

// A viewer state ready for renderFrame, together with the buffers it draws into. The state holds
// raw pointers to indexes and frame, so neither vector may be resized or replaced once the
// constructor has run.
struct BenchViewer {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> indexes = std::vector<uint8_t>(256 * 192);
    std::vector<uint32_t> frame = std::vector<uint32_t>(256 * 192);
    std::unique_ptr<ViewerState> state = std::make_unique<ViewerState>();

    // The members' initialisers run before this body, so both buffers already have their final
    // size when their addresses are stored below.
    explicit BenchViewer(size_t size = 6912) : bytes(size) {
        fillRowOffsetTable();
        uint32_t seed = 7;
        for (auto& b : bytes) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        if (size == 14080) std::memcpy(bytes.data(), "MGH\1\10\1\6", 7);
        // Clears the whole record, so it must come before the fields are set. The settings and
        // palette follow at once because selectFormat takes them.
        std::memset(state.get(), 0, sizeof(ViewerState));
        state->settings = defaultSettings();
        std::memcpy(state->settings.paletteColours, builtInPalette, sizeof builtInPalette);
        selectFormat(bytes.data(), bytes.size(), state->settings, state->format);
        // selectFormat receives only the settings and the format storage, so the rest of the state
        // is filled in by hand. The width and height are fixed to match the buffers, which suits
        // only files that give a 256 x 192 picture.
        state->formatAttached = true;
        state->showAttributes = true;
        state->width = 256;
        state->height = 192;
        state->indexPixels = indexes.data();
        state->rgbPixels = frame.data();
        state->frameState = frameReady;
    }
};

// Selection happens once in BenchViewer, outside the timing, so each pass measures the render of
// an already selected screen.
void renderFrameStandard(benchmark::State& state) {
    BenchViewer viewer;
    for (auto _ : state) {
        renderFrame(*viewer.state, true, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}
BENCHMARK(renderFrameStandard);

// One layout's file: its bytes and the name's extension.
struct LayoutSample {
    const char* name;
    std::vector<uint8_t> bytes;
    // Empty where the bytes and their count are enough. The 12288-byte samples need it: without an
    // extension they are multicolour, while shc, slr and shr ask for other layouts of the same
    // size.
    const char* extension;
};

// The seed is passed by value and advanced here, so equal arguments give equal bytes. Samples of
// one size and seed therefore differ only in their header or extension.
std::vector<uint8_t> sampleOf(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    return bytes;
}

// Overwrites the first bytes and inserts nothing, so the sample keeps its size. The sample must be
// at least as long as the header.
std::vector<uint8_t> withHeader(std::vector<uint8_t> bytes, const std::vector<uint8_t>& header) {
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
}

// Up to 256 two-byte entries begin at paletteAt, and the second byte of each keeps only bits 7 and
// 0. The test against size allows a shorter palette at the end of the file: 81952 bytes with the
// palette at 81920 hold 16 entries.
std::vector<uint8_t> nextWithPalette(size_t size, size_t paletteAt) {
    std::vector<uint8_t> bytes = sampleOf(size, 11);
    for (size_t i = paletteAt + 1; i < paletteAt + 512 && i < size; i += 2) bytes[i] &= 0x81;
    return bytes;
}

std::vector<uint8_t> sxg(uint8_t kind, uint16_t width, uint16_t height) {
    // Kind 2 stores a byte per pixel, and the other kind two pixels per byte, rounded up for an
    // odd width. A row of 320 pixels takes 320 or 160 bytes, so a picture 256 high makes a file of
    // 82448 or 41488 bytes with its 16-byte header and 512-byte palette.
    const size_t row = kind == 2 ? width : (width + 1) / 2;
    // Width and height are stored low byte first: 320 becomes 0x40, 0x01.
    return withHeader(sampleOf(16 + 512 + row * height, 12),
                      {0x7F, 'S', 'X', 'G', 2, 0, 0, kind, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                       uint8_t(height >> 8), 2, 0, 0, 2});
}

// A screen and an ink mask with its inks and papers (and, for 255, the fallback colour).
std::vector<uint8_t> ulaNext(uint8_t mask) {
    // Inks are mask + 1, and papers 256 divided by that: mask 7 gives 8 + 32 = 40 entries and 6993
    // bytes. Mask 31 gives 32 + 8, the same size, so the two files are told apart by the mask byte
    // and not by length. Mask 255 has 256 inks and no paper entry, only the single byte at the
    // end, which makes 7426.
    const size_t entries = mask + 1u + 256u / (mask + 1u) - (mask == 255 ? 1 : 0);
    std::vector<uint8_t> bytes = sampleOf(6913 + 2 * entries + (mask == 255 ? 1 : 0), 14);
    bytes[6912] = mask;
    for (size_t i = 6914; i < bytes.size() - (mask == 255 ? 1 : 0); i += 2) bytes[i] &= 0x81;
    return bytes;
}

std::vector<uint8_t> bspBordered() {
    std::vector<uint8_t> bytes = withHeader(sampleOf(70 + 6912, 13), {'b', 's', 'p', 0x40, 0, 0});
    for (int y = 0; y < 304; ++y)
        for (int side = 0; side < (y >= 64 && y < 256 ? 2 : 1); ++side)
            bytes.insert(bytes.end(), {uint8_t(2 << 3 | y % 8), uint8_t(1 << 3 | 1), 5, uint8_t(3)});
    return bytes;
}

std::vector<uint8_t> samColourBytes() {
    std::vector<uint8_t> bytes = sampleOf(98304, 1);
    // Keeps each byte in 0 to 127.
    for (uint8_t& b : bytes) b &= 0x7F;
    return bytes;
}

// One tile of 2 x 2 for each of the 256 slots, so no slot is left empty.
std::vector<ChxTile> everySlot() {
    std::vector<ChxTile> tiles;
    for (unsigned slot = 0; slot < 256; ++slot) tiles.push_back({slot, 0, 2, 2});
    return tiles;
}

// Every layout the viewer reads, each as a file of it.
const std::vector<LayoutSample>& layoutSamples() {
    // Built once, on the first call, and kept until the program ends, so bytesToFrame can point a
    // viewer at a sample's bytes without copying them.
    static const std::vector<LayoutSample> samples = {
        {"standard", sampleOf(6912, 1), ""},
        {"bordered standard", [] { auto b = sampleOf(6913, 1); b.back() = 1; return b; }(), ""},
        {"bitmap", sampleOf(6144, 1), ""},
        {"three-colour", sampleOf(18432, 1), ""},
        {"Gigascreen", sampleOf(13824, 1), ""},
        {"multicolour, three layouts contesting", sampleOf(12288, 1), ""},
        {"SNA 48K", sampleOf(49179, 1), ""},
        {"SNA 128K", sampleOf(131103, 1), ""},
        {"ULAplus", sampleOf(6976, 1), ""},
        {"ULAplus hi-colour", sampleOf(12352, 1), ""},
        {"multicolour 8x2", sampleOf(9216, 1), ""},
        {"multicolour 8x4", sampleOf(7680, 1), ""},
        {"border screen", sampleOf(11136, 1), ""},
        {"border multicolour", sampleOf(11904, 1), ""},
        {"Timex hi-res", sampleOf(12289, 1), ""},
        {"MultiArtist MG8", withHeader(sampleOf(14080, 1), {'M', 'G', 'H', 1, 8, 1, 6}), ""},
        {"MultiArtist MG4", withHeader(sampleOf(15616, 1), {'M', 'G', 'H', 1, 4, 1, 6}), ""},
        {"MultiArtist MG2", withHeader(sampleOf(18688, 1), {'M', 'G', 'H', 1, 2, 1, 6}), ""},
        {"MultiArtist MG1", withHeader(sampleOf(19456, 1), {'M', 'G', 'H', 1, 1, 1, 6}), ""},
        {"attributes only", sampleOf(768, 1), "atr"},
        {"hi-res Gigascreen", sampleOf(24578, 1), ""},
        {"Timex hi-colour by name", sampleOf(12288, 1), "shc"},
        {"Next LoRes", sampleOf(12288, 1), "slr"},
        {"Next hi-res", sampleOf(12288, 1), "shr"},
        {"Next 256x192", sampleOf(49152, 1), ""},
        {"Next 256x192, palette first", nextWithPalette(49664, 0), "nxi"},
        {"Next 256x192, 8-bit palette", sampleOf(49408, 1), ""},
        {"Next 256x192, palette after", nextWithPalette(49664, 49152), "sl2"},
        {"Next 320x256", sampleOf(81920, 1), ""},
        {"Next 320x256, 8-bit palette", sampleOf(82176, 1), ""},
        {"Next 320x256, 9-bit palette", nextWithPalette(82432, 81920), ""},
        {"Next 640x256, 8-bit palette", sampleOf(81936, 1), ""},
        {"Next 640x256, 9-bit palette", nextWithPalette(81952, 81920), ""},
        {"SXG 256 colours 320x256", sxg(2, 320, 256), ""},
        {"SXG 16 colours 320x256", sxg(1, 320, 256), ""},
        {"CHR$ 32x24 cells", withHeader(sampleOf(7 + 32 * 24 * 9, 1), {'c', 'h', 'r', '$', 32, 24, 9}), ""},
        {"CHR$ 32x24 cells, two screens", withHeader(sampleOf(7 + 32 * 24 * 18, 1), {'c', 'h', 'r', '$', 32, 24, 18}), ""},
        {"bsp in its border", bspBordered(), ""},
        {"ULANext, ink mask 1", ulaNext(1), ""},
        {"ULANext, ink mask 3", ulaNext(3), ""},
        {"ULANext, ink mask 7", ulaNext(7), ""},
        {"ULANext, ink mask 15", ulaNext(15), ""},
        {"ULANext, ink mask 31", ulaNext(31), ""},
        {"ULANext, ink mask 63", ulaNext(63), ""},
        {"ULANext, ink mask 127", ulaNext(127), ""},
        {"ULANext, ink mask 255", ulaNext(255), ""},
        {"NEX Layer 2 256x192", nexFile({0x01, '2'}).bytes, ""},
        {"NEX LoRes", nexFile({0x04, '2'}).bytes, ""},
        {"NEX Layer 2 320x256", nexFile({0x40, '3', 5, 0, 1}).bytes, ""},
        {"NEX Layer 2 640x256", nexFile({0x40, '3', 5, 0, 2}).bytes, ""},
        {"NEX ULA screen", nexFile({0x02, '2'}).bytes, ""},
        {"NEX Timex hi-res", nexFile({0x08, '2'}).bytes, ""},
        {"NEX Timex hi-colour", nexFile({0x10, '2'}).bytes, ""},
        {"NEX Layer 2 256x192, no palette", nexFile({0x81, '2'}).bytes, ""},
        {"NEX LoRes, no palette", nexFile({0x84, '2'}).bytes, ""},
        {"NEX Layer 2 320x256, no palette", nexFile({0xC0, '3', 5, 0, 1}).bytes, ""},
        {"font of 256 characters", sampleOf(2048, 1), "ch8"},
        {"font of 96 characters, ch6", sampleOf(768, 1), "ch6"},
        {"font of 96 characters, ch4", sampleOf(768, 1), "ch4"},
        {"SAM mode 1", sampleOf(6928, 1), "ssx"},
        {"SAM mode 2", sampleOf(12304, 1), "ssx"},
        {"SAM mode 3", sampleOf(24580, 1), "ssx"},
        {"SAM mode 4", sampleOf(24592, 1), "ssx"},
        {"SAM colour bytes", samColourBytes(), "ssx"},
        {"HLR", hlrFile(1), ""},
        {"4x4 blocks", sampleOf(3072, 1), "stl"},
        {"ZX_SSCII", ssciiFile(1), ""},
        {"Profi 512x240", profiFile(1), ""},
        {"SevenuP 256x192", sevenupFile(256, 192, 0, 1), ""},
        {"CHX 256 tiles of 2x2", chxFile(everySlot(), 1), ""},
        {"ZX-Paintbrush 256x192", paintbrushFile(paintbrushRows(256, 192, 1), paintbrushAttributes(192, 32, 1), {}), ""},
    };
    return samples;
}

// A file's bytes to the 32-bit frame (selection, render and colour look-up)
// for every layout, each beside a memcpy of its own frame in the same run:
// "fastest_ns" and "memcpy_fastest_ns", and their ratio.
void bytesToFrame(benchmark::State& state) {
    const LayoutSample& sample = layoutSamples()[size_t(state.range(0))];
    fillRowOffsetTable();
    auto viewer = std::make_unique<ViewerState>();
    // The record is cleared before anything is set in it, as the memset would wipe earlier fields.
    std::memset(viewer.get(), 0, sizeof(ViewerState));
    viewer->settings = defaultSettings();
    std::memcpy(viewer->settings.paletteColours, builtInPalette, sizeof builtInPalette);
    // The added one copies the terminating zero, so even an empty extension writes a byte.
    std::memcpy(viewer->extension, sample.extension, std::strlen(sample.extension) + 1);
    viewer->file.data = sample.bytes.data();
    viewer->file.size = static_cast<uint32_t>(sample.bytes.size());
    // This first selection is not timed. It rejects a sample that isn't recognised and yields the
    // width and height that the buffers below are sized from.
    if (failed(selectPicture(*viewer))) {
        state.SkipWithError("not recognised");
        return;
    }
    const size_t pixels = size_t(viewer->width) * viewer->height;
    std::vector<uint8_t> indexes(pixels);
    std::vector<uint32_t> frame(pixels), copy(pixels);
    viewer->indexPixels = indexes.data();
    viewer->rgbPixels = frame.data();
    viewer->frameState = frameReady;
    double fastest = 1e18, fastestCopy = 1e18;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Selection is repeated in each pass, so its cost is part of the measured time from bytes
        // to frame.
        selectPicture(*viewer);
        renderFrame(*viewer, true, false);
        benchmark::ClobberMemory();
        auto middle = std::chrono::steady_clock::now();
        // Copies the frame just rendered, so the yardstick has this layout's own size and runs
        // under the same conditions as the render beside it.
        std::memcpy(copy.data(), frame.data(), pixels * 4);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        auto end = std::chrono::steady_clock::now();
        fastest = std::min(fastest, std::chrono::duration<double, std::nano>(middle - start).count());
        fastestCopy = std::min(fastestCopy, std::chrono::duration<double, std::nano>(end - middle).count());
        // Detaches what this pass selected, after the last clock reading, so neither fastest
        // figure includes it.
        viewerFormat(*viewer)->detach();
    }
    state.SetLabel(sample.name);
    state.counters["fastest_ns"] = fastest;
    state.counters["memcpy_fastest_ns"] = fastestCopy;
    // Both figures are fastest single runs, so like is compared with like.
    state.counters["ratio"] = fastest / fastestCopy;
    // The library's own mean and throughput cover the whole pass, with the memcpy, the clock
    // readings and the detach. The counters above are the figures for the render alone.
    state.SetBytesProcessed(state.iterations() * int64_t(pixels * 4));
}
// The upper end is included, hence the minus one. Asking for the size here builds all the samples
// while the benchmarks are being registered, before main.
BENCHMARK(bytesToFrame)->ArgName("layout")->DenseRange(0, int(layoutSamples().size()) - 1);

void smoothFilterFrame(benchmark::State& state) {
    BenchViewer viewer;
    renderFrame(*viewer.state, true, false);
    // The filter gets a single buffer and works in place, so each run after the first smooths the
    // result of the run before. The frame is not rendered again, as that would be timed too.
    timeRuns(state, [&] { smoothFilter(viewer.frame.data(), 256, 192, 0x00C0C0C0); });
}
BENCHMARK(smoothFilterFrame);

// The work of a thumbnail besides GDI: selection, the plain render, the
// border choice and the render shown.
void thumbnailCore(benchmark::State& state) {
    BenchViewer viewer;
    for (auto _ : state) {
        selectFormat(viewer.bytes.data(), viewer.bytes.size(), viewer.state->settings, viewer.state->format);
        // The plain render comes before the border choice and the final render after it: the steps
        // share nothing but the viewer's state, so each finds there what the previous ones left.
        renderFrame(*viewer.state, false, false);
        chooseBorderColour(*viewer.state);
        renderFrame(*viewer.state, true, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(thumbnailCore);

// What the command line adds to a screen's render when it writes it: the
// indexed PNG (rows unfiltered, the fastest deflate) in a block of its own.
void encodePngScreen(benchmark::State& state) {
    BenchViewer viewer;
    // Rendered once, before the loop, so only the encoding is timed.
    renderFrame(*viewer.state, true, false);
    for (auto _ : state) {
        uint8_t* block = nullptr;
        size_t bytes = 0;
        encodeExport(*viewer.state, ExportType::png, block, bytes);
        benchmark::DoNotOptimize(block);
        // Each call hands over a new block that the caller must release with guardedFree.
        // Allocation and release are therefore both part of the time, and without the release
        // every pass would leak a block.
        guardedFree(block);
    }
}
BENCHMARK(encodePngScreen);

void memcpyFrameYardstick(benchmark::State& state) {
    std::vector<uint8_t> from(FrameBytes, 1), to(FrameBytes);
    // Goes through timeRuns like smoothFilterFrame, so both report a mean and a "fastest_ns" taken
    // in the same way over the same number of bytes.
    timeRuns(state, [&] {
        std::memcpy(to.data(), from.data(), FrameBytes);
        benchmark::DoNotOptimize(to.data());
    });
}
BENCHMARK(memcpyFrameYardstick);

}  // namespace
