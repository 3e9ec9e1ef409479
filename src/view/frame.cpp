#include <cstring>

#include "foundation/guarded_heap.h"
#include "foundation/os.h"
#include "formats/nex_header.h"
#include "view/colour_lookup.h"
#include "view/smooth_filter.h"
#include "view/viewer_state.h"

namespace {

// Knows lower case only: setExtension lowers a letter before it asks.
bool isExtensionUnit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '$'; }

template <class Unit>
void setExtension(ViewerState& state, const Unit* path) {
    state.extension[0] = 0;
    int dot = -1, i = 0;
    // A dot in a folder's name leaves a separator after it, which no extension has.
    for (; path[i] != 0; ++i)
        if (path[i] == '.') dot = i;
    const int length = dot < 0 ? 0 : i - dot - 1;
    if (length < 1 || length > 3) return;
    for (int k = 0; k < length; ++k) {
        char16_t c = static_cast<char16_t>(path[dot + 1 + k]);
        if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
        if (!isExtensionUnit(c)) {
            state.extension[0] = 0;
            return;
        }
        state.extension[k] = static_cast<char>(c);
    }
    state.extension[length] = 0;
}

// A disk's file is a picture when some format accepts it.
bool acceptsPicture(const void* context, const uint8_t* bytes, uint32_t size, const char* extension) {
    FormatStorage storage;
    if (failed(selectNamedFormat(bytes, size, *static_cast<const Settings*>(context), extension, storage)))
        return false;
    // Only the answer is wanted: the format made in the local storage is detached before that
    // storage ends, and the record's own format is not touched.
    formatIn(storage)->detach();
    return true;
}

bool mayBePicture(const void*, const uint8_t* head, uint32_t size) { return anyFormatMayTake(head, size); }
static_assert(PictureHeadBytes >= FormatHeadBytes, "a disk shows the formats too few first bytes");

PictureTest pictureTest(const ViewerState& state) { return pictureTestFor(state.settings); }

// A container's screen is read as its size says, unless the machine's mode names its layout.
Status selectScreenFormat(const ContainerScreen& screen, const Settings& settings, FormatStorage& storage) {
    FormatConstructor named = nullptr;
    switch (screen.layout) {
    case ContainerLayout::sized:
        return selectNamedFormat(screenBytes(screen), screen.size, settings, screen.extension, storage);
    case ContainerLayout::hiColour: named = machineHiColourFormat; break;
    case ContainerLayout::ulaPlus: named = machineUlaPlusFormat; break;
    case ContainerLayout::ulaPlusHiColour: named = machineUlaPlusHiColourFormat; break;
    case ContainerLayout::nexLayer2: named = nexLayer2Format; break;
    case ContainerLayout::nexLoRes: named = nexLoResFormat; break;
    case ContainerLayout::nex320: named = nex320Format; break;
    case ContainerLayout::nex640: named = nex640Format; break;
    }
    return selectFormatOf(named, screenBytes(screen), screen.size, settings, storage);
}

// A file of none of the layouts may be a snapshot or a tape holding a screen.
Status selectInContainer(ViewerState& state) {
    // The count stays in the record: other than 0, it lets selectContainerScreen switch screens
    // and keeps loadNeighbourPalette from looking for a palette file.
    state.screenCount = findContainerScreen(state.file.data, state.file.size, state.screenIndex,
                                            state.containerScreen, pictureTest(state));
    if (state.screenCount == 0) return statusQuietFailure;
    return selectScreenFormat(state.containerScreen, state.settings, state.format);
}

void takeDimensions(ViewerState& state) {
    int32_t width, height;
    viewerFormat(state)->dimensions(width, height);
    state.width = static_cast<uint32_t>(width);
    state.height = static_cast<uint32_t>(height);
}

}  // namespace

// The test holds a pointer to `settings`, so they must outlive it.
PictureTest pictureTestFor(const Settings& settings) { return PictureTest{acceptsPicture, mayBePicture, &settings}; }

void setFileName(ViewerState& state, const char16_t* path) {
    int i = 0;
    // The longest path kept has FileNameUnits - 1 units, which leaves room for the terminator; one
    // unit more and the name is stored empty.
    for (; i < FileNameUnits - 1 && path[i] != 0; ++i) state.fileName[i] = path[i];
    // A cut path could name another folder or file: better no name at all.
    state.fileName[path[i] == 0 ? i : 0] = 0;
    // Read from the whole path, so a name too long to be stored still gives its extension.
    setExtension(state, path);
}

void setExtensionOfName(ViewerState& state, const char* path) { setExtension(state, path); }

Status selectPicture(ViewerState& state) {
    // A whole NEX file is that program even at a layout's size (one Layer 2
    // screen without a palette and no banks is a .sl2's, and so are three
    // banks without a screen): its header, checked to the last byte, says
    // more than a size does.
    NexFile nex;
    const bool program = readNexFile(state.file.data, state.file.size, nex);
    Status result = program ? statusQuietFailure
                            : selectNamedFormat(state.file.data, state.file.size, state.settings, state.extension,
                                                state.format);
    if (failed(result) && !(result.flags & StatusReport)) result = selectInContainer(state);
    if (failed(result)) return result;
    state.formatAttached = true;
    state.showAttributes = true;
    takeDimensions(state);
    return statusOk;
}

bool selectContainerScreen(ViewerState& state, uint32_t index) {
    if (index >= state.screenCount || index == state.screenIndex) return false;
    ContainerScreen screen;
    // Found into a local first: when there is no such screen, the record keeps its old screen and
    // format.
    if (findContainerScreen(state.file.data, state.file.size, index, screen, pictureTest(state)) == 0) return false;
    // The new format is made in the same storage, so the old one is detached first; formatAttached
    // stays false until the new one is there.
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
    takeDimensions(state);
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
    // The first failure sets both marks. showDueFilterError clears only the due one, so later
    // frames that fail ask for no second box.
    if (!smoothFilter(state.rgbPixels, state.width, state.height, state.borderColour) && !state.filterErrorShown)
        state.filterErrorShown = state.filterErrorDue = true;
}

uint32_t wantedFlashInterval(const ViewerState& state) {
    const Format* format = formatIn(state.format);
    // 0 means no timer: updateFlashTimer stops it on that value.
    return format->hasFlash(viewOptions(state), state.settings) ? state.settings.flashrate : 0;
}

void releaseViewer(ViewerState* state, bool freeRecord) {
    if (!state) return;
    releaseFrame(*state);
    // The format was made from the file's bytes, so it is detached before they are freed. A buffer
    // the record does not own is left alone.
    if (state->formatAttached) viewerFormat(*state)->detach();
    if (state->file.ownsBuffer && state->file.buffer) guardedFree(state->file.buffer);
    // A record that is kept is all zero from here, so a second call finds no format to detach and
    // no file buffer to free.
    std::memset(state, 0, sizeof *state);
    if (freeRecord) guardedFree(state);
}

void showDueFilterError(ViewerState& state) {
    if (!state.filterErrorDue) return;
    // Cleared before the box opens, so a call made while it is up does not open another.
    state.filterErrorDue = false;
    osShowErrorBox(FilterErrorText);
}
