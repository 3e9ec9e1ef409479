// libFuzzer target for NEX files, through the viewer's own steps. Byte 0:
// the version digit (0-3) and, in bit 2, whether byte 9 is made the count
// of the bank flags (a random count seldom is, and every other check sits
// behind it); byte 1 the view switches; the rest is the file after its
// `NextV1.x` signature, in an exact-size heap block. Every screen is
// selected, rendered with the border chosen, and its indexes checked
// against its colour count.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "formats/nex_header.h"
#include "formats/row_offset_table.h"
#include "foundation/guarded_heap.h"
#include "frame_buffers.h"
#include "view/border_colour.h"
#include "view/viewer_state.h"

namespace {

constexpr size_t InputHeader = 2;

std::unique_ptr<uint8_t[]> nexFrom(const uint8_t* data, size_t size, size_t& count) {
    count = 8 + size - InputHeader;
    std::unique_ptr<uint8_t[]> file(new uint8_t[count]);
    std::memcpy(file.get(), "NextV1.", 7);
    file[7] = uint8_t('0' + (data[0] & 3));
    std::memcpy(file.get() + 8, data + InputHeader, size - InputHeader);
    if ((data[0] & 4) && count > 130) {
        uint8_t banks = 0;
        for (size_t i = 18; i < 130; ++i) banks += file[i] != 0;
        file[9] = banks;
    }
    return file;
}

void renderShown(ViewerState& state, RenderOptions options) {
    const size_t pixels = size_t(state.width) * state.height;
    if (state.width < 1 || state.height < 1 || state.width > 2048 || state.height > 2048) __builtin_trap();
    state.indexPixels = frameOf<uint8_t>(pixels);
    state.rgbPixels = frameOf<uint32_t>(pixels);
    state.frameState = frameReady;
    state.invert = options.invert;
    state.flashPhase = options.flashPhase;
    state.showAttributes = options.showAttributes;
    renderWithBorderColour(state);
    if (state.colourCount < 1 || state.colourCount > 256) __builtin_trap();
    if (highestIndex(state.indexPixels, pixels) >= state.colourCount) __builtin_trap();
    state.indexPixels = nullptr;
    state.rgbPixels = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fillRowOffsetTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < InputHeader) return 0;
    size_t count = 0;
    const std::unique_ptr<uint8_t[]> file = nexFrom(data, size, count);
    const RenderOptions options{bool(data[1] & 1), bool(data[1] & 2), bool(data[1] & 4)};
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    state->settings = defaultSettings();
    std::memcpy(state->settings.paletteColours, builtInPalette, sizeof state->settings.paletteColours);
    state->file.data = file.get();
    state->file.size = static_cast<uint32_t>(count);
    if (!failed(selectPicture(*state))) {
        // A whole NEX file is its screens, whatever its size; other bytes of a
        // layout's size are that layout (no container's screens).
        NexFile nex;
        const bool program = readNexFile(file.get(), count, nex);
        if (state->screenCount > 7 || (program && state->screenCount != nex.screenCount)) __builtin_trap();
        renderShown(*state, options);
        for (uint32_t i = 1; i < state->screenCount; ++i) {
            if (!selectContainerScreen(*state, i)) __builtin_trap();
            renderShown(*state, options);
        }
    }
    guardedFree(state);
    return 0;
}
