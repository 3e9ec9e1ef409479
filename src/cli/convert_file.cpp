#include "cli/convert_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "formats/layout_name.h"
#include "foundation/guarded_heap.h"
#include "foundation/path_calls.h"
#include "foundation/posix_file.h"
#include "view/border_colour.h"
#include "view/export_picture.h"
#include "view/frame_memory.h"
#include "view/load_picture.h"
#include "view/paint_geometry.h"
#include "view/png.h"
#include "view/smooth_filter.h"
#include "view/thumbnail_pixels.h"
#include "view/viewer_state.h"

namespace {

// A viewer record for the file, its picture selected; null (and why) when none.
ViewerState* openPicture(const std::string& path, const Settings& settings, std::string& error) {
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    if (!state) {
        error = "not enough memory";
        return nullptr;
    }
    state->settings = settings;
    // A file that cannot be opened says why, not that it is no picture; a
    // FIFO or a device is not waited for.
    const char* refusal = accessAt(path.c_str(), R_OK) != 0 ? std::strerror(errno)
                          : !isRegularFileAt(path.c_str()) ? "not a regular file"
                                                            : nullptr;
    if (refusal) {
        error = refusal;
        releaseViewer(state, true);
        return nullptr;
    }
    const Status loaded = loadPictureFile(*state, path.c_str());
    if (failed(loaded)) {
        error = loaded.flags & StatusHasOsError ? std::strerror(int(loaded.osError)) : "not a picture Mirel reads";
        releaseViewer(state, true);
        return nullptr;
    }
    return state;
}

bool writeNew(const std::string& path, const uint8_t* block, size_t bytes, bool force, std::string& error) {
    if (!force && accessAt(path.c_str(), F_OK) == 0) {
        error = path + " exists (--force replaces it)";
        return false;
    }
    const Status written = writeWholeFileAt(path.c_str(), block, bytes);
    if (failed(written)) error = path + ": " + std::strerror(int(written.osError));
    return !failed(written);
}

// The frame smoothed, framed in its border and scaled, from 24-bit colour.
Status encodeFramed(const ViewerState& state, const Conversion& how, uint8_t*& block, size_t& bytes) {
    const uint32_t width = state.width, height = state.height, border = how.border, scale = how.scale;
    std::vector<uint32_t> frame(state.rgbPixels, state.rgbPixels + size_t(width) * height);
    if (how.smooth && !smoothFilter(frame.data(), width, height, state.borderColour)) return statusNoMemory;
    const size_t framedWidth = width + 2 * border, framedHeight = height + 2 * border;
    std::vector<uint32_t> framed(framedWidth * framedHeight, state.borderColour);
    for (size_t y = 0; y < height; ++y)
        std::copy_n(&frame[y * width], width, &framed[(y + border) * framedWidth + border]);
    std::vector<uint32_t> scaled(framedWidth * scale * framedHeight * scale);
    for (size_t y = 0; y < framedHeight * scale; ++y)
        for (size_t x = 0; x < framedWidth * scale; ++x)
            scaled[y * framedWidth * scale + x] = framed[(y / scale) * framedWidth + x / scale];
    return encodeRgbPng(scaled.data(), uint32_t(framedWidth * scale), uint32_t(framedHeight * scale), block, bytes,
                        how.pngLevel);
}

// The shown screen rendered (in the flash phase asked for), encoded and written.
bool writeScreen(ViewerState& state, const std::string& path, const Conversion& how, std::string& error) {
    if (failed(createFrameMemory(state))) {
        error = "not enough memory";
        return false;
    }
    state.flashPhase = how.flashPhase;
    const bool framed = how.smooth || how.scale > 1 || how.border > 0;
    if (framed) {
        // The border colour is chosen from the plain picture, as the viewer does;
        // smoothing takes it beyond the edges too.
        renderFrame(state, false, false);
        chooseBorderColour(state);
    }
    renderFrame(state, true, false);
    if (how.dryRun) return true;
    uint8_t* block = nullptr;
    size_t bytes = 0;
    const Status encoded = framed ? encodeFramed(state, how, block, bytes)
                                  : encodeExport(state, how.type, block, bytes, how.pngLevel);
    const bool ok = !failed(encoded) && writeNew(path, block, bytes, how.force, error);
    if (failed(encoded)) error = "not enough memory";
    guardedFree(block);
    return ok;
}

}  // namespace

FileReport inspectFile(const std::string& path, const Settings& settings) {
    FileReport report;
    ViewerState* state = openPicture(path, settings, report.error);
    if (!state) return report;
    report.picture = true;
    report.width = state->width;
    report.height = state->height;
    report.screens = state->screenCount;
    report.layout = layoutName(*viewerFormat(*state));
    if (state->screenCount > 0) report.container = state->containerScreen.container;
    releaseViewer(state, true);
    return report;
}

FileReport thumbnailFile(const std::string& path, const std::string& output, uint32_t size, const Settings& settings) {
    FileReport report;
    ViewerState* state = openPicture(path, settings, report.error);
    if (!state) return report;
    report.picture = true;
    if (failed(createFrameMemory(*state))) {
        report.error = "not enough memory";
    } else {
        uint32_t width, height;
        thumbnailSize(int32_t(size), int32_t(size), state->width, state->height, width, height);
        std::vector<uint32_t> small(size_t(width) * height);
        renderThumbnail(*state, small.data(), width, height);
        uint8_t* block = nullptr;
        size_t bytes = 0;
        if (failed(encodeRgbPng(small.data(), width, height, block, bytes)))
            report.error = "not enough memory";
        else if (writeNew(output, block, bytes, true, report.error))
            report.written.push_back(output);
        guardedFree(block);
    }
    releaseViewer(state, true);
    return report;
}

FileReport convertFile(const std::string& path, const std::string& outputBase, const Conversion& how,
                       const Settings& settings) {
    const bool allScreens = how.allScreens;
    const uint32_t screen = how.screen;
    FileReport report;
    ViewerState* state = openPicture(path, settings, report.error);
    if (!state) return report;
    report.picture = true;
    report.screens = state->screenCount;
    const uint32_t count = state->screenCount > 0 ? state->screenCount : 1;
    const char* extension = how.type == ExportType::png ? ".png" : ".bmp";
    if (!allScreens && screen > count) {
        report.error = "no screen " + std::to_string(screen) + " (it holds " + std::to_string(count) + ")";
    } else {
        for (uint32_t i = allScreens ? 0 : screen - 1; i < (allScreens ? count : screen); ++i) {
            const uint32_t width = state->width, height = state->height;
            if (i != state->screenIndex && !selectContainerScreen(*state, i)) {
                report.error = "screen " + std::to_string(i + 1) + " cannot be read";
                break;
            }
            if (state->width != width || state->height != height) releaseFrame(*state);
            const std::string name = outputBase + (allScreens && count > 1 ? "-" + std::to_string(i + 1) : "") + extension;
            if (!writeScreen(*state, name, how, report.error)) break;
            report.written.push_back(name);
        }
    }
    releaseViewer(state, true);
    return report;
}
