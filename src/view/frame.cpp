#include "foundation/os.h"
#include "view/colour_lookup.h"
#include "view/smooth_filter.h"
#include "view/viewer_state.h"

void setFileName(ViewerState& state, const char16_t* path) {
    int i = 0;
    for (; i < FileNameUnits - 1 && path[i] != 0; ++i) state.fileName[i] = path[i];
    // A cut path could name another folder or file: better no name at all.
    state.fileName[path[i] == 0 ? i : 0] = 0;
}

namespace {

// A container's screen is read as its size says, unless the machine's mode names its layout.
Status selectScreenFormat(const ContainerScreen& screen, const Settings& settings, FormatStorage& storage) {
    FormatConstructor named = nullptr;
    switch (screen.layout) {
    case ContainerLayout::sized: return selectFormat(screen.bytes, screen.size, settings, storage);
    case ContainerLayout::hiColour: named = machineHiColourFormat; break;
    case ContainerLayout::ulaPlus: named = machineUlaPlusFormat; break;
    case ContainerLayout::ulaPlusHiColour: named = machineUlaPlusHiColourFormat; break;
    }
    return selectFormatOf(named, screen.bytes, screen.size, settings, storage);
}

// A file of none of the layouts may be a snapshot or a tape holding a screen.
Status selectInContainer(ViewerState& state) {
    state.screenCount =
        findContainerScreen(state.file.data, state.file.size, state.screenIndex, state.containerScreen);
    if (state.screenCount == 0) return statusQuietFailure;
    return selectScreenFormat(state.containerScreen, state.settings, state.format);
}

}  // namespace

Status selectPicture(ViewerState& state) {
    Status result = selectFormat(state.file.data, state.file.size, state.settings, state.format);
    if (failed(result) && !(result.flags & StatusReport)) result = selectInContainer(state);
    if (failed(result)) return result;
    state.formatAttached = true;
    state.showAttributes = true;
    int32_t width, height;
    viewerFormat(state)->dimensions(width, height);
    state.width = static_cast<uint32_t>(width);
    state.height = static_cast<uint32_t>(height);
    return statusOk;
}

bool selectContainerScreen(ViewerState& state, uint32_t index) {
    if (index >= state.screenCount || index == state.screenIndex) return false;
    ContainerScreen screen;
    if (findContainerScreen(state.file.data, state.file.size, index, screen) == 0) return false;
    viewerFormat(state)->detach();
    state.formatAttached = false;
    state.containerScreen = screen;
    state.screenIndex = index;
    // A container's screen always fits the format its layout names; were it
    // refused, the record would have no format to render with.
    if (failed(selectScreenFormat(state.containerScreen, state.settings, state.format))) {
        state.frameState = frameUnavailable;
        return false;
    }
    state.formatAttached = true;
    return true;
}

void renderFrame(ViewerState& state, bool applyViewFlags, bool applyFilter) {
    if (state.frameState != frameReady) return;
    RenderOptions options = viewOptions(state);
    if (!applyViewFlags) options.invert = options.flashPhase = false;
    viewerFormat(state)->render(state.indexPixels, state.colours, state.colourCount, state.borderColours, options,
                                state.settings);
    const uint32_t pixels = state.width * state.height;
    lookUpFrameColours(state.indexPixels, pixels, state.colours, state.colourCount, state.rgbPixels);
    if (!applyFilter || !state.settings.filterSmooth) return;
    if (!smoothFilter(state.rgbPixels, state.width, state.height, state.borderColour) && !state.filterErrorShown)
        state.filterErrorShown = state.filterErrorDue = true;
}

void showDueFilterError(ViewerState& state) {
    if (!state.filterErrorDue) return;
    state.filterErrorDue = false;
    osShowErrorBox("Not enough memory to perform filtering");
}
