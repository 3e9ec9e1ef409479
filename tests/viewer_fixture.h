#pragma once
// A viewer record holding a selected format, with its frame in plain memory:
// enough for the pure steps of the pipeline (render, border, export). The
// record comes from the guarded heap, as the plug-in's records do, so that
// the sanitizers see the alignment those blocks really have.
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/guarded_heap.h"
#include "screen_builder.h"
#include "view/viewer_state.h"

struct GuardedDelete {
    void operator()(ViewerState* state) const { guardedFree(state); }
};

struct PlainViewer {
    std::vector<uint8_t> bytes;
    std::unique_ptr<ViewerState, GuardedDelete> state{static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)))};
    std::vector<uint8_t> indexPixels = std::vector<uint8_t>(PicturePixels);
    std::vector<uint32_t> rgbPixels = std::vector<uint32_t>(PicturePixels);

    explicit PlainViewer(std::vector<uint8_t> fileBytes, Settings settings = testSettings())
        : bytes(std::move(fileBytes)) {
        std::memset(state.get(), 0, sizeof(ViewerState));
        state->settings = settings;
        state->showAttributes = true;
        state->width = PictureWidth;
        state->height = PictureHeight;
        selected = !failed(selectFormat(bytes.data(), bytes.size(), settings, state->format));
        state->formatAttached = selected;
        state->indexPixels = indexPixels.data();
        state->rgbPixels = rgbPixels.data();
        state->frameState = frameReady;
    }
    bool selected = false;
};
