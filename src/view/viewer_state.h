#pragma once
#include <cstdint>

#include "containers/container_screen.h"
#include "formats/select_format.h"
#include "foundation/file_data.h"
#include "settings/settings.h"

enum FrameState : int32_t {
    frameNotCreated = 0,
    frameUnavailable = 1,  // creation failed; never tried again for this record
    frameReady = 2,
};

// GDI handles, kept opaque so that the record and the pure computations on
// it build without <windows.h>.
using GdiHandle = void*;

constexpr int FileNameUnits = 260;

// Everything one shown file needs. A plain record: zero-filled when made, and
// released by releaseViewer whatever state it reached.
struct ViewerState {
    FileData file;
    bool isThumbnail;
    uint32_t width;
    uint32_t height;
    uint32_t borderColour;  // 0x00RRGGBB
    // The view switches, in the order of RenderOptions.
    bool invert;
    bool flashPhase;
    bool showAttributes;
    FrameState frameState;
    uint32_t* rgbPixels;  // the frame bitmap's pixels, top row first
    GdiHandle memoryDc;
    GdiHandle frameBitmap;
    GdiHandle previousBitmap;
    int32_t hostFitMode;  // 1 off, 2 fit, 3 fit larger only
    // Fitting switched in this view (a zoom key, the menu, a double-click):
    // 0 none, 1 off, 2 fit. It outranks both options and is never saved, so
    // that the next view opens as the host's and the user's options say.
    int32_t viewFitMode;
    Settings settings;
    bool settingsDirty;
    uint32_t flashInterval;  // ms of the running flash timer; 0 = none
    uint8_t* indexPixels;    // guarded heap
    int32_t colourCount;
    uint32_t colours[256];
    uint32_t borderColours[8];
    bool filterErrorShown;
    bool filterErrorDue;  // failed smoothing not yet told (see showDueFilterError)
    bool formatAttached;
    FormatStorage format;
    char16_t fileName[FileNameUnits];
    char extension[4];  // the file name's, lower case; empty unless one to three ASCII letters or digits
    // A palette file beside a picture that has none of its own; the format reads it here.
    uint8_t neighbourPalette[513];
    uint32_t neighbourPaletteBytes;
    // A snapshot's or tape's screen, when the file is one: what the format reads.
    ContainerScreen containerScreen;
    uint32_t screenCount;  // screens in the container; 0 for a plain picture file
    uint32_t screenIndex;
    bool screenNumberShown;  // "3 / 13" over the picture, for a moment after a step
    // How far the user moved the picture from its centred place, in window
    // pixels; kept within what leaves no empty band (see movePicture).
    int32_t panX, panY;
    bool dragging;
    int32_t dragX, dragY;  // the pointer's last point in a drag
    int32_t zoomWheelRest;  // wheel movement short of a whole zoom step
    int32_t panWheelRestX;  // and of a whole pixel of panning, each way
    int32_t panWheelRestY;
};

// Records come from the guarded heap, whose blocks are only 8-byte aligned.
static_assert(alignof(ViewerState) <= 8, "ViewerState needs more alignment than a guarded block has");

inline Format* viewerFormat(ViewerState& state) { return formatIn(state.format); }

inline RenderOptions viewOptions(const ViewerState& state) {
    return RenderOptions{state.invert, state.flashPhase, state.showAttributes};
}

// Keeps the path for the BMP export's proposed name (a path that does not
// fit the field whole leaves it empty) and its extension, which chooses the
// layout where sizes collide.
void setFileName(ViewerState& state, const char16_t* path);

// Sets only the extension, from a POSIX path's bytes in whatever encoding
// the name has (UTF-8, Latin-1, ...): an extension's letters are ASCII in all.
void setExtensionOfName(ViewerState& state, const char* path);

// Accepts a disk's file that a format, with these settings, shows.
PictureTest pictureTestFor(const Settings& settings);

// Selects the format of the record's file bytes (with its settings), or of
// the screen a snapshot or tape holds, and takes the picture's size from it;
// the record then holds an attached format.
Status selectPicture(ViewerState& state);

// Shows another screen of a tape or disk: false (and nothing changed) when
// there is no screen `index`. The picture's size may change with it.
bool selectContainerScreen(ViewerState& state, uint32_t index);

// Decodes the picture into indexPixels and colours and converts it into the
// frame. Plain (applyViewFlags false): not inverted, first flash phase.
// With applyFilter the smoothing filter runs when settings.filterSmooth is on;
// its first failure on the record is marked due, not shown.
void renderFrame(ViewerState& state, bool applyViewFlags, bool applyFilter);

// The flash timer's period the picture wants now: settings.flashrate while
// it has flashing cells, else 0.
uint32_t wantedFlashInterval(const ViewerState& state);

// Frees the index buffer and the frame, so that the next paint makes them
// again: for a picture of another size. Each platform's frame defines it.
void releaseFrame(ViewerState& state);

// Frees everything the record holds (frame, buffers, the format's hold on
// the bytes), zero-fills it and, with freeRecord, frees the record itself.
void releaseViewer(ViewerState* state, bool freeRecord);

constexpr char FilterErrorText[] = "Not enough memory to perform filtering";

// Tells the user of a due smoothing failure. Called once the caller is done
// with the record: the box runs a message loop, in which the host may destroy
// the viewer and free the record.
void showDueFilterError(ViewerState& state);
