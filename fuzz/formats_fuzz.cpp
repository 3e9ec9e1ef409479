// libFuzzer target for everything a file's bytes reach: format selection,
// the screens inside snapshots and tapes, and the viewer's whole picture
// pipeline (plain render, border choice, shown render with colour look-up
// and smoothing, where the border setting asks dominantEdgeColour), then
// hasFlash, and the facts the file managers' columns tell, each field.
// Under MIREL_CPU_LEVEL each picture is chosen and drawn twice, with the
// kernels of that level and with the processor's widest, and the two must
// agree.
//
// Input: byte 0 picks the file size (one of the accepted sizes, or the
// input's own remaining length; MultiArtist files need their header in the
// content); byte 1 is the 128K snapshot's paging byte and picks the file
// name's extension; bytes 2-4 give
// bwattr, the smoothing switch and the view switches, and the border
// setting; the rest is repeated to fill the file. The file and the frames
// are heap blocks of their exact size, so AddressSanitizer sees any stray
// access.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "content/content_fields.h"
#include "formats/layout_name.h"
#include "formats/row_offset_table.h"
#include "formats/select_format.h"
#include "foundation/cpu_features.h"
#include "foundation/guarded_heap.h"
#include "frame_buffers.h"
#include "view/border_colour.h"
#include "view/viewer_state.h"

namespace {

constexpr size_t HeaderBytes = 5;
constexpr size_t AcceptedSizes[] = {6144,  6912,  6913,  12288, 13824, 18432, 49179, 131103, 6976,  12352,
                                    9216,  7680,  11136, 11904, 12289, 14080, 15616, 18688,  19456, 768,
                                    24578, 49152, 49408, 49664, 81920, 81936, 81952, 82176,  82432, 12800,
                                    6977,  6993,  7049,  7173,  7426,
                                    6928,  12304, 24580, 24592, 98304, 1628,  2452,  3072,   30848};
// The extensions that choose among layouts of one size.
const char* const Extensions[] = {"", "slr", "shr", "shc", "sl2", "nxi", "atr", "ch8", "ch6", "ch4", "ssx", "stl"};
constexpr size_t SizeChoices = sizeof AcceptedSizes / sizeof AcceptedSizes[0] + 1;
constexpr size_t PagingByte = 49181;

struct File {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size;
};

File fileFrom(const uint8_t* data, size_t size) {
    const size_t choice = data[0] % SizeChoices;
    const uint8_t* content = data + HeaderBytes;
    const size_t contentBytes = size - HeaderBytes;
    File file{nullptr, choice < SizeChoices - 1 ? AcceptedSizes[choice] : contentBytes};
    file.bytes.reset(new uint8_t[file.size ? file.size : 1]);
    if (contentBytes == 0) {
        std::memset(file.bytes.get(), 0, file.size);
    } else {
        // The content once, then the filled part copied after itself.
        size_t filled = contentBytes < file.size ? contentBytes : file.size;
        std::memcpy(file.bytes.get(), content, filled);
        while (filled < file.size) {
            const size_t copy = filled < file.size - filled ? filled : file.size - filled;
            std::memcpy(file.bytes.get() + filled, file.bytes.get(), copy);
            filled += copy;
        }
    }
    if (file.size > PagingByte) file.bytes[PagingByte] = data[1];
    return file;
}

Settings settingsFrom(const uint8_t* data) {
    Settings settings = defaultSettings();
    std::memcpy(settings.paletteColours, builtInPalette, sizeof settings.paletteColours);
    settings.bwattr = data[2];
    settings.filterSmooth = data[3] & 1;
    settings.multicolorInColor = (data[3] >> 4) & 1;
    const int32_t borders[] = {BorderAutomatic, -16, -9, 0x00FF00, -100};
    settings.border = borders[data[4] % 5];
    return settings;
}

// The level the kernels are limited to, and this processor's own: under a
// limit each picture is drawn again with the widest kernels, which must give
// the same pixels, so that a narrower kernel's wrong value is found too.
CpuLevel askedLevel, ownLevel;

__attribute__((no_sanitize("address", "undefined", "coverage"))) bool samePixels(const uint8_t* a, const uint8_t* b,
                                                                                  size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The last picture drawn again with the widest kernels; its pixels compared
// with those drawn under the limit.
void compareWithWidestKernels(ViewerState& state, size_t pixels) {
    static std::vector<uint8_t> indexes, colours;
    indexes.assign(state.indexPixels, state.indexPixels + pixels);
    const auto* rgb = reinterpret_cast<const uint8_t*>(state.rgbPixels);
    colours.assign(rgb, rgb + 4 * pixels);
    const uint32_t border = state.borderColour;
    limitCpuLevel(ownLevel);
    renderWithBorderColour(state);
    limitCpuLevel(askedLevel);
    if (state.borderColour != border || !samePixels(indexes.data(), state.indexPixels, pixels) ||
        !samePixels(colours.data(), rgb, 4 * pixels))
        __builtin_trap();
}

ViewerState* recordFor(const File& file, const Settings& settings, const char* extension) {
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    state->settings = settings;
    state->file.data = file.bytes.get();
    state->file.size = static_cast<uint32_t>(file.size);
    std::memcpy(state->extension, extension, std::strlen(extension) + 1);
    return state;
}

// The layouts are told apart by kernels too (the multicolour ones by their
// changes of colour): the widest kernels must choose the same one.
void compareChoiceWithWidestKernels(const File& file, const Settings& settings, const char* extension,
                                    ViewerState& chosen) {
    ViewerState* widest = recordFor(file, settings, extension);
    limitCpuLevel(ownLevel);
    const bool found = !failed(selectPicture(*widest));
    limitCpuLevel(askedLevel);
    if (!found || widest->width != chosen.width || widest->height != chosen.height ||
        widest->screenCount != chosen.screenCount ||
        std::strcmp(screenLayoutName(*viewerFormat(*widest)), screenLayoutName(*viewerFormat(chosen))) != 0)
        __builtin_trap();
    guardedFree(widest);
}

// The viewer's own steps on a record from the guarded heap, as ListLoadW
// makes it, then the checks of what they made.
void runPipeline(const File& file, const Settings& settings, const char* extension, int switches) {
    ViewerState* state = recordFor(file, settings, extension);
    if (!failed(selectPicture(*state))) {
        if (askedLevel != ownLevel) compareChoiceWithWidestKernels(file, settings, extension, *state);
        // The last of a container's pictures, which may be of another size.
        if (state->screenCount > 1 && !selectContainerScreen(*state, state->screenCount - 1)) __builtin_trap();
        if (state->width < 1 || state->height < 1 || state->width > 2048 || state->height > 2048) __builtin_trap();
        const size_t pixels = size_t(state->width) * state->height;
        state->invert = switches & 1;
        state->flashPhase = switches & 2;
        state->showAttributes = switches & 4;
        state->indexPixels = frameOf<uint8_t>(pixels);
        state->rgbPixels = frameOf<uint32_t>(pixels);
        state->frameState = frameReady;
        renderWithBorderColour(*state);
        if (state->colourCount < 1 || state->colourCount > 256) __builtin_trap();
        if (highestIndex(state->indexPixels, pixels) >= state->colourCount) __builtin_trap();
        if (askedLevel != ownLevel) compareWithWidestKernels(*state, pixels);
        viewerFormat(*state)->hasFlash({state->invert, state->flashPhase, state->showAttributes}, settings);
        DescribedFile described{true, false, {}};
        described.picture = pictureFactsOf(*state, described.facts);
        if (described.picture && (described.facts.colours < 1 || described.facts.colours > 256)) __builtin_trap();
        for (int field = 0; field < contentFieldCount; ++field) {
            uint8_t block[64];
            contentFieldValue(described, field, block, sizeof block);
        }
    }
    guardedFree(state);
}

// MIREL_CPU_LEVEL limits the kernels to those of an older processor, so
// that hostile input reaches the ones its users run; the level in force is
// said at the start.
void limitToAskedLevel() {
    const char* const names[] = {"sse2", "avx2", "avx512bw", "avx512vbmi"};
    ownLevel = askedLevel = cpuLevel();
    const char* asked = std::getenv("MIREL_CPU_LEVEL");
    if (asked && *asked) {
        int level = 0;
        while (level < 4 && std::strcmp(asked, names[level]) != 0) ++level;
        if (level == 4) {
            std::fprintf(stderr, "formats_fuzz: MIREL_CPU_LEVEL is one of sse2, avx2, avx512bw, avx512vbmi\n");
            std::exit(2);
        }
        limitCpuLevel(CpuLevel(level));
        askedLevel = cpuLevel();
    }
    std::fprintf(stderr, "formats_fuzz: kernels of %s\n", names[int(cpuLevel())]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fillRowOffsetTable();
    limitToAskedLevel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HeaderBytes) return 0;
    runPipeline(fileFrom(data, size), settingsFrom(data), Extensions[data[1] % (sizeof Extensions / sizeof Extensions[0])],
                (data[3] >> 1) & 7);
    return 0;
}
