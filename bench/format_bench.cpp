// selectFormat plus render per screen layout, beside a plain memcpy of each
// layout's output bytes (49152 for a 256 x 192 picture) as the yardstick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "formats/row_offset_table.h"
#include "odd_kind_files.h"
#include "formats/select_format.h"
#include "settings/settings.h"

namespace {

// The same size gives the same bytes on each run, since the generator starts from a fixed state.
// Its unsigned arithmetic wraps at 32 bits, and the top byte is kept because the low bits of such
// a generator repeat after short cycles.
std::vector<uint8_t> sampleBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    // The one byte after the 6912 of the screen is fixed, so this sample doesn't depend on what
    // the generator yields there.
    if (size == 6913) bytes[6912] = 1;
    // A ULANext screen's ink mask, and entries whose second bytes hold only the blue bit.
    const uint8_t mask = size == 6977 ? 15 : size == 6993 ? 7 : size == 7049 ? 3 : size == 7173 ? 1 : size == 7426 ? 255 : 0;
    // The size alone picks the mask: the screen and mask take 6913 bytes, and two-byte entries
    // follow. For mask 15 that is 16 inks and 16 papers, 64 bytes, so 6977. Other sizes leave the
    // mask 0 and the bytes as generated.
    if (mask) {
        bytes[6912] = mask;
        // Entries start at 6913, so their second bytes sit at even offsets from 6914 on. With mask
        // 255 the last entry ends at 7424, and the single byte at 7425 is left as generated.
        for (size_t i = 6914; i < size - (mask == 255 ? 1 : 0); i += 2) bytes[i] &= 0x81;
    }
    return bytes;
}

Settings benchSettings() {
    Settings s = defaultSettings();
    std::memcpy(s.paletteColours, builtInPalette, sizeof s.paletteColours);
    return s;
}

// Selection and render are timed together: each pass starts with a new FormatStorage, so nothing
// selected earlier is reused. The row offset table and the sample are made before the clock runs.
void selectAndRender(benchmark::State& state) {
    fillRowOffsetTable();
    std::vector<uint8_t> bytes = sampleBytes(static_cast<size_t>(state.range(0)));
    if (bytes.size() == 12289) bytes.back() = 0x38;
    // The escapes are octal, so \10 is the single byte 8, and the seven bytes are M, G, H, 1, 8,
    // 1, 6.
    if (bytes.size() == 14080) std::memcpy(bytes.data(), "MGH\1\10\1\6", 7);
    const Settings settings = benchSettings();
    // One byte per pixel, with room for a 512 x 384 picture. The render call passes no buffer
    // size, so a layout with a larger output needs this enlarged first.
    std::vector<uint8_t> pixels(512 * 384);
    int64_t outputBytes = 0;
    uint32_t colours[256], borderColours[8];
    int32_t colourCount;
    for (auto _ : state) {
        FormatStorage storage;
        if (failed(selectFormat(bytes.data(), bytes.size(), settings, storage))) {
            // SkipWithError doesn't leave the loop by itself, hence the return.
            state.SkipWithError("not recognised");
            return;
        }
        // The label shows which format class won the size, spelled as the compiler names it.
        state.SetLabel(typeid(*formatIn(storage)).name());
        int32_t width, height;
        formatIn(storage)->dimensions(width, height);
        // Counts the indexed output at a byte per pixel, so the throughput compares with
        // memcpyYardstick at the same byte count.
        outputBytes = int64_t(width) * height;
        formatIn(storage)->render(pixels.data(), colours, colourCount, borderColours,
                                  RenderOptions{false, false, true}, settings);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * outputBytes);
}
// Standard, bordered standard, three-colour, Gigascreen, multicolour, 48K and
// 128K snapshots; ULAplus, its hi-colour, 8x2 and 8x4 multicolour, border
// screen and multicolour, Timex hi-res, MultiArtist MG8; ULANext screens of
// ink masks 15 and 255.
BENCHMARK(selectAndRender)->ArgName("bytes")->Arg(6912)->Arg(6913)->Arg(18432)->Arg(13824)->Arg(12288)->Arg(49179)
    ->Arg(131103)->Arg(6976)->Arg(12352)->Arg(9216)->Arg(7680)->Arg(11136)->Arg(11904)->Arg(12289)->Arg(14080)
    ->Arg(6977)->Arg(7426);

// A NEX file's Next screen read in the whole file (kind 0 Layer 2 256x192,
// 1 LoRes, 2 320x256, 3 640x256), each with the file's palette and one bank.
void nexScreen(benchmark::State& state) {
    // Indexes the three tables below, so a new kind needs an entry in each and a wider DenseRange.
    const int kind = int(state.range(0));
    // Kinds 2 and 3 share a flag; the byte at 152, set to 1 or 2 below, is what tells them apart.
    const uint8_t flags[] = {0x01, 0x04, 0x40, 0x40};
    const size_t pixels[] = {49152, 12288, 81920, 81920};
    const FormatConstructor constructors[] = {nexLayer2Format, nexLoResFormat, nex320Format, nex640Format};
    // Header, palette, pixels and one bank in file order: kind 0 makes 512 + 512 + 49152 + 16384 =
    // 66560 bytes.
    std::vector<uint8_t> bytes = sampleBytes(512 + 512 + pixels[kind] + 16384);
    // The generated bytes cover the header too, so it is cleared before its few fields are set.
    std::memset(bytes.data(), 0, 512);
    std::memcpy(bytes.data(), "NextV1.3", 8);
    bytes[9] = 1, bytes[10] = flags[kind], bytes[18] = 1, bytes[152] = uint8_t(kind == 3 ? 2 : 1);
    // The palette fills bytes 512 to 1023, so the second byte of each entry is at an odd offset.
    for (size_t i = 513; i < 1024; i += 2) bytes[i] &= 0x81;
    const Settings settings = benchSettings();
    std::vector<uint8_t> out(640 * 512);
    int64_t outputBytes = 0;
    uint32_t colours[256], borderColours[8];
    int32_t colourCount;
    for (auto _ : state) {
        FormatStorage storage;
        // The constructor is passed in, so the kind under test is named here and not left to
        // selectFormat's choice.
        if (failed(selectFormatOf(constructors[kind], bytes.data(), bytes.size(), settings, storage))) {
            state.SkipWithError("not recognised");
            return;
        }
        int32_t width, height;
        formatIn(storage)->dimensions(width, height);
        outputBytes = int64_t(width) * height;
        formatIn(storage)->render(out.data(), colours, colourCount, borderColours, RenderOptions{false, false, true},
                                  settings);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * outputBytes);
}
BENCHMARK(nexScreen)->ArgName("kind")->DenseRange(0, 3);

// The kinds that their names or signatures choose: fonts, SAM screens and
// the smaller Spectrum kinds.
struct NamedSample {
    const char* extension;
    std::vector<uint8_t> bytes;
};

// Built once, on the first call. That call comes from the registration below, before main, and a
// static inside the function is ready whenever it is asked for.
const std::vector<NamedSample>& namedSamples() {
    static const std::vector<NamedSample> samples = [] {
        std::vector<uint8_t> colourBytes = sampleBytes(98304);
        // Clears the top bit, so this sample's bytes all lie in 0 to 127.
        for (uint8_t& b : colourBytes) b &= 0x7F;
        std::vector<ChxTile> tiles;
        for (unsigned slot = 0; slot < 256; ++slot) tiles.push_back({slot, 0, 2, 2});
        return std::vector<NamedSample>{
            {"ch8", sampleBytes(2048)},
            {"ssx", sampleBytes(6928)},
            {"ssx", sampleBytes(12304)},
            {"ssx", sampleBytes(24580)},
            {"ssx", sampleBytes(24592)},
            {"ssx", colourBytes},
            {"", hlrFile(1)},
            {"stl", sampleBytes(3072)},
            {"", ssciiFile(1)},
            {"", profiFile(1)},
            {"", sevenupFile(256, 192, 0, 1)},
            {"", chxFile(tiles, 1)},
            {"", paintbrushFile(paintbrushRows(256, 192, 1), paintbrushAttributes(192, 32, 1), {})},
        };
    }();
    return samples;
}

void selectNamedAndRender(benchmark::State& state) {
    fillRowOffsetTable();
    const NamedSample& sample = namedSamples()[size_t(state.range(0))];
    const Settings settings = benchSettings();
    uint32_t colours[256], borderColours[8];
    int32_t colourCount, width = 0, height = 0;
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        FormatStorage storage;
        if (failed(selectNamedFormat(sample.bytes.data(), sample.bytes.size(), settings, sample.extension, storage))) {
            state.SkipWithError("not recognised");
            return;
        }
        formatIn(storage)->dimensions(width, height);
        // The size is known only after selection. Each pass selects the same file, so only the
        // first should have to allocate.
        pixels.resize(size_t(width) * height);
        formatIn(storage)->render(pixels.data(), colours, colourCount, borderColours,
                                  RenderOptions{false, false, true}, settings);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        formatIn(storage)->detach();
    }
    state.SetLabel(std::string(sample.extension) + " " + std::to_string(width) + "x" + std::to_string(height));
    state.SetBytesProcessed(state.iterations() * int64_t(width) * height);
}
// DenseRange includes its upper end, hence the minus one: 13 samples give kinds 0 to 12. A sample
// added to the list is registered without a change here.
BENCHMARK(selectNamedAndRender)->ArgName("kind")->DenseRange(0, int(namedSamples().size()) - 1);

// Both vectors are written when they are constructed, so the timed copies don't pay for the first
// touch of their memory.
void memcpyYardstick(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
// The output of a 256 x 192, a 384 x 304, a 512 x 384, a 320 x 256, a 640 x 512 and a 512 x 480 picture.
BENCHMARK(memcpyYardstick)->ArgName("bytes")->Arg(49152)->Arg(116736)->Arg(196608)->Arg(81920)->Arg(327680)->Arg(245760);

}  // namespace
