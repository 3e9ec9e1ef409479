// A snapshot's or tape's screen to pixels: format selection (which the
// container's size fails), the container's screen found and extracted, and
// the screen selected and rendered, beside a memcpy of 49152 bytes (in
// format_bench.cpp) as the yardstick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "container_files.h"
#include "disk_files.h"
#include "containers/container_screen.h"
#include "formats/row_offset_table.h"
#include "foundation/guarded_heap.h"
#include "view/viewer_state.h"

namespace {

// 48K of RAM as a game leaves it: a loading screen drawn on plain paper
// (half its bitmap bytes drawn), then code (a third of the rest) among runs
// of zeros.
Bytes ram48() {
    Bytes ram(49152, 0);
    uint32_t state = 777;
    for (size_t i = 0; i < ram.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const bool drawn = i < 6144 ? (i / 64) % 2 == 0 : i < 6912 ? false : (i / 256) % 3 == 0;
        if (drawn) ram[i] = static_cast<uint8_t>(state >> 24);
        if (i >= 6144 && i < 6912) ram[i] = static_cast<uint8_t>(0x38 | ((i / 32) % 8));
    }
    return ram;
}

Bytes z80Version1() {
    const Bytes ram = ram48();
    Bytes file = z80Header(0x8000, (2 << 1) | 0x20);
    const Bytes packed = compressRle(ram);
    file.insert(file.end(), packed.begin(), packed.end());
    file.insert(file.end(), {0x00, 0xED, 0xED, 0x00});
    return file;
}

Bytes z80Version3() {
    const Bytes ram = ram48();
    Bytes file = z80Header(0, 2 << 1);
    file.resize(32 + 54, 0);
    file[30] = 54;
    for (const auto& [page, start] : {std::pair<uint8_t, size_t>{8, 0}, {4, 0x4000}, {5, 0x8000}}) {
        const Bytes packed = compressRle(Bytes(ram.begin() + start, ram.begin() + start + 0x4000));
        appendPageBlock(file, page, packed, static_cast<uint16_t>(packed.size()));
    }
    return file;
}

Bytes szx() {
    const Bytes ram = ram48();
    std::vector<Bytes> ramps;
    for (const auto& [page, start] : {std::pair<uint8_t, size_t>{5, 0}, {2, 0x4000}, {0, 0x8000}})
        ramps.push_back(szxRamp(page, Bytes(ram.begin() + start, ram.begin() + start + 0x4000), true));
    return szxFile(2, ramps);
}

// A loader and a 40 KB program before the screen: past the host's first 8192 bytes.
Bytes tape(bool tzx) {
    const Bytes ram = ram48();
    const Bytes loader = flagged(Bytes(300, 0x21)), program = flagged(Bytes(40000, 0x3E));
    const Bytes screen = flagged(Bytes(ram.begin(), ram.begin() + 6912));
    Bytes file = tzx ? tzxHeader() : Bytes();
    for (const Bytes* block : {&loader, &program, &screen}) {
        if (tzx) {
            appendStandardBlock(file, *block);
        } else {
            file.push_back(block->size() & 0xFF);
            file.push_back(block->size() >> 8);
            file.insert(file.end(), block->begin(), block->end());
        }
    }
    return file;
}

Bytes plus3Dos() {
    Bytes file = plus3DosFile(3, 6912, 7040);
    const Bytes ram = ram48();
    std::copy(ram.begin(), ram.begin() + 6912, file.begin() + 128);
    return file;
}

void containerToPixels(benchmark::State& state, const Bytes& file) {
    fillRowOffsetTable();
    auto* record = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    std::vector<uint8_t> pixels(49152);
    Settings settings = defaultSettings();
    std::memcpy(settings.paletteColours, builtInPalette, sizeof settings.paletteColours);
    for (auto _ : state) {
        std::memset(record, 0, sizeof *record);
        record->settings = settings;
        stripHobetaHeader(record->file, const_cast<uint8_t*>(file.data()), static_cast<uint32_t>(file.size()), false);
        stripPlus3DosHeader(record->file);
        if (failed(selectPicture(*record))) {
            state.SkipWithError("not recognised");
            break;
        }
        viewerFormat(*record)->render(pixels.data(), record->colours, record->colourCount, record->borderColours,
                                      RenderOptions{false, false, true}, settings);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        viewerFormat(*record)->detach();
    }
    guardedFree(record);
    state.SetBytesProcessed(state.iterations() * 49152);
}

// The SZX reader alone (block walk, the shown page inflated, the screen
// composed) beside zlib alone inflating that page's stream: the reader's
// own work is what the first adds to the second.
void szxScreen(benchmark::State& state) {
    const Bytes file = szx();
    ContainerScreen screen;
    for (auto _ : state) {
        if (findContainerScreen(file.data(), static_cast<uint32_t>(file.size()), 0, screen, viewerPictures()) != 1) {
            state.SkipWithError("no screen");
            break;
        }
        benchmark::DoNotOptimize(screen.bytes);
        benchmark::ClobberMemory();
    }
}

void zlibInflateOfTheShownPage(benchmark::State& state) {
    const Bytes ram = ram48();
    const Bytes ramp = szxRamp(5, Bytes(ram.begin(), ram.begin() + 0x4000), true);
    std::vector<uint8_t> page(0x4000);
    for (auto _ : state) {
        z_stream z{};
        inflateInit(&z);
        z.next_in = const_cast<Bytef*>(ramp.data() + 3);
        z.avail_in = static_cast<uInt>(ramp.size() - 3);
        z.next_out = page.data();
        z.avail_out = static_cast<uInt>(page.size());
        if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("not a page");
        inflateEnd(&z);
        benchmark::DoNotOptimize(page.data());
        benchmark::ClobberMemory();
    }
}

// A hostile TAP of 16 MiB: a Timex screen's two halves, each a byte short,
// then one-byte CODE files at 0x7FFF to the end, none of them a picture.
// The walk must stay linear in the tape's length.
Bytes hostileTape() {
    Bytes tap;
    auto code = [&](uint16_t start, const Bytes& data) {
        appendTapBlock(tap, tapeHeader(3, "part", uint16_t(data.size()), start));
        appendTapBlock(tap, flagged(data));
    };
    code(0x4000, Bytes(6143, 0x11));
    code(0x6000, Bytes(6143, 0x22));
    const size_t partBytes = 2 + 19 + 2 + 3;
    while (tap.size() + partBytes <= 16 * 1024 * 1024) code(0x7FFF, Bytes(1, 0x33));
    return tap;
}

void hostileTapeWalk(benchmark::State& state) {
    const Bytes file = hostileTape();
    ContainerScreen screen;
    for (auto _ : state) {
        if (findContainerScreen(file.data(), static_cast<uint32_t>(file.size()), 0, screen, viewerPictures()) != 0) {
            state.SkipWithError("a picture");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}

BENCHMARK(szxScreen);
BENCHMARK(hostileTapeWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(zlibInflateOfTheShownPage);
BENCHMARK_CAPTURE(containerToPixels, z80_v1_compressed, z80Version1());
BENCHMARK_CAPTURE(containerToPixels, z80_v3_compressed, z80Version3());
BENCHMARK_CAPTURE(containerToPixels, szx_zlib, szx());
BENCHMARK_CAPTURE(containerToPixels, tap, tape(false));
BENCHMARK_CAPTURE(containerToPixels, tzx, tape(true));
BENCHMARK_CAPTURE(containerToPixels, plus3dos, plus3Dos());

// A disk's catalogue or directory walk: every picture of a disk found (each
// file offered to the picture test, each picture's bytes pointed at or
// gathered), beside a memcpy of the pictures' bytes in the same run, as
// "fastest_ns", "memcpy_fastest_ns" and their "ratio". Each disk holds ten
// files: a program, seven code files and two screens.
void diskWalk(benchmark::State& state, const Bytes& disk, size_t pictureBytes) {
    std::vector<uint8_t> from(pictureBytes, 1), to(pictureBytes);
    double fastest = 1e18, fastestCopy = 1e18;
    ContainerScreen screen;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const uint32_t count = findContainerScreen(disk.data(), static_cast<uint32_t>(disk.size()), 1, screen, viewerPictures());
        benchmark::DoNotOptimize(screen.bytes);
        benchmark::ClobberMemory();
        auto middle = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), pictureBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        auto end = std::chrono::steady_clock::now();
        if (count != 2) {
            state.SkipWithError("not two pictures");
            break;
        }
        fastest = std::min(fastest, std::chrono::duration<double, std::nano>(middle - start).count());
        fastestCopy = std::min(fastestCopy, std::chrono::duration<double, std::nano>(end - middle).count());
    }
    state.counters["fastest_ns"] = fastest;
    state.counters["memcpy_fastest_ns"] = fastestCopy;
    state.counters["ratio"] = fastest / fastestCopy;
}

std::vector<TrdosFile> trdosFiles() {
    std::vector<TrdosFile> files = {{"boot", 'B', 120, 120, Bytes(120, 1)}};
    for (int i = 0; i < 7; ++i) files.push_back({"code", 'C', 32768, 5000, Bytes(5000, uint8_t(i))});
    // A screen's file holds its 6912 bytes alone: one that takes more sectors is no picture.
    const Bytes ram = ram48();
    files.push_back({"screen", 'C', 16384, 6912, Bytes(ram.begin(), ram.begin() + 6912)});
    files.push_back({"screen2", 'C', 16384, 6912, Bytes(ram.begin(), ram.begin() + 6912)});
    return files;
}

void trdWalk(benchmark::State& state) { diskWalk(state, trdImage(trdosFiles()), 2 * 6912); }
void sclWalk(benchmark::State& state) { diskWalk(state, sclArchive(trdosFiles()), 2 * 6912); }
void plus3Walk(benchmark::State& state) {
    std::vector<Plus3File> files = {{"DISK", "", Bytes(200, 1)}};
    for (int i = 0; i < 7; ++i) files.push_back({"CODE", "BIN", plus3Code(Bytes(5000, uint8_t(i)))});
    const Bytes ram = ram48();
    files.push_back({"SCREEN", "SCR", plus3Code(Bytes(ram.begin(), ram.begin() + 6912))});
    files.push_back({"SCREEN2", "SCR", plus3Code(Bytes(ram.begin(), ram.begin() + 6912))});
    diskWalk(state, plus3Disk(files), 2 * 6912);
}
BENCHMARK(trdWalk);
BENCHMARK(sclWalk);
BENCHMARK(plus3Walk);

}  // namespace
