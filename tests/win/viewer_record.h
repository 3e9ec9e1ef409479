#pragma once
// Viewer records and device contexts for the tests of the picture pipeline.
#include <windows.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/guarded_heap.h"
#include "screen_builder.h"
#include "view/viewer_state.h"

// A window's record as ListLoadW makes it: from the guarded heap, with the
// file's bytes and a selected format.
inline ViewerState* newViewer(const std::vector<uint8_t>& bytes, Settings settings = testSettings()) {
    auto* s = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    s->file.buffer = static_cast<uint8_t*>(guardedAlloc(bytes.size()));
    std::memcpy(s->file.buffer, bytes.data(), bytes.size());
    s->file.data = s->file.buffer;
    s->file.size = s->file.bufferSize = static_cast<uint32_t>(bytes.size());
    s->file.ownsBuffer = true;
    s->settings = settings;
    EXPECT_FALSE(failed(selectFormat(s->file.data, s->file.size, settings, s->format)));
    s->formatAttached = true;
    s->showAttributes = true;
    s->width = PictureWidth;
    s->height = PictureHeight;
    return s;
}

class ScreenDc {
public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() { ReleaseDC(nullptr, dc_); }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    operator HDC() const { return dc_; }

private:
    HDC dc_;
};

