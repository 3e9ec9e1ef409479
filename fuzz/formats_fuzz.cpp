// libFuzzer target for everything a file's bytes reach: format selection,
// render under every view switch, hasFlash, borderHint, dominantEdgeColour,
// and the viewer's whole picture pipeline (plain render, border choice, shown
// render with colour look-up and smoothing).
//
// Input: byte 0 picks the file size (one of the accepted sizes, or the
// input's own remaining length; MultiArtist files need their header in the
// content); byte 1 is the 128K snapshot's paging byte;
// bytes 2-4 give bwattr, the smoothing switch and the border setting; the
// rest is repeated to fill the file. The file and every output are separate
// heap blocks of their exact size, so AddressSanitizer sees any stray access.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/row_offset_table.h"
#include "formats/select_format.h"
#include "foundation/guarded_heap.h"
#include "view/border_colour.h"
#include "view/viewer_state.h"

namespace {

constexpr size_t HeaderBytes = 5;
constexpr size_t AcceptedSizes[] = {6144,  6912,  6913,  12288, 13824, 18432, 49179, 131103, 6976,
                                    12352, 9216,  7680,  11136, 11904, 12289, 14080, 15616,  18688, 19456};
constexpr size_t PagingByte = 49181;

std::vector<uint8_t> fileFrom(const uint8_t* data, size_t size) {
    const size_t choice = data[0] % (sizeof AcceptedSizes / sizeof AcceptedSizes[0] + 1);
    const uint8_t* content = data + HeaderBytes;
    const size_t contentBytes = size - HeaderBytes;
    const size_t fileBytes = choice < sizeof AcceptedSizes / sizeof AcceptedSizes[0] ? AcceptedSizes[choice] : contentBytes;
    std::vector<uint8_t> file(fileBytes);
    for (size_t i = 0; contentBytes > 0 && i < fileBytes; ++i) file[i] = content[i % contentBytes];
    if (fileBytes > PagingByte) file[PagingByte] = data[1];
    return file;
}

Settings settingsFrom(const uint8_t* data) {
    Settings settings = defaultSettings();
    std::memcpy(settings.paletteColours, builtInPalette, sizeof settings.paletteColours);
    settings.bwattr = data[2];
    settings.filterSmooth = data[3] & 1;
    const int32_t borders[] = {BorderAutomatic, -16, -9, 0x00FF00, -100};
    settings.border = borders[data[4] % 5];
    return settings;
}

// The viewer's own steps on a record from the guarded heap, as ListLoadW makes it.
void runPipeline(const std::vector<uint8_t>& file, const Settings& settings, int switches) {
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    state->settings = settings;
    state->file.data = file.data();
    state->file.size = static_cast<uint32_t>(file.size());
    std::vector<uint8_t> indexPixels;
    std::vector<uint32_t> rgbPixels;
    if (!failed(selectPicture(*state))) {
        // The picture's own size, as the frame buffer is made.
        indexPixels.resize(size_t(state->width) * state->height);
        rgbPixels.resize(indexPixels.size());
        state->invert = switches & 1;
        state->flashPhase = switches & 2;
        state->showAttributes = switches & 4;
        state->indexPixels = indexPixels.data();
        state->rgbPixels = rgbPixels.data();
        state->frameState = frameReady;
        renderWithBorderColour(*state);
    }
    guardedFree(state);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fillRowOffsetTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HeaderBytes) return 0;
    const std::vector<uint8_t> file = fileFrom(data, size);
    const Settings settings = settingsFrom(data);
    FormatStorage storage;
    if (failed(selectFormat(file.data(), file.size(), settings, storage))) return 0;
    Format* format = formatIn(storage);
    int32_t width, height;
    format->dimensions(width, height);
    if (width < 1 || height < 1 || width > 512 || height > 384) __builtin_trap();
    std::vector<uint8_t> indexPixels(size_t(width) * height);
    std::vector<uint32_t> colours(256), borderColours(8);
    for (int switches = 0; switches < 8; ++switches) {
        const RenderOptions options{bool(switches & 1), bool(switches & 2), bool(switches & 4)};
        int32_t colourCount = -1;
        format->render(indexPixels.data(), colours.data(), colourCount, borderColours.data(), options, settings);
        if (colourCount < 1 || colourCount > 256) __builtin_trap();
        for (uint8_t index : indexPixels)
            if (index >= colourCount) __builtin_trap();
        format->hasFlash(options, settings);
        dominantEdgeColour(indexPixels.data(), width, height, format->borderHint());
    }
    format->detach();
    runPipeline(file, settings, data[3] >> 1);
    return 0;
}
