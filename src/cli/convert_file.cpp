/*
 * Opens one picture with the viewer's own loader, then reports its facts, writes a thumbnail of it
 * or converts one or more of its screens. The three entry points share openPicture, which gives
 * them a ViewerState that they must hand to releaseViewer. Converting goes screen by screen: keeps
 * decides whether an output already there stays, selectContainerScreen moves the state on, and
 * writeScreen renders, encodes and writes. A failure becomes text in the report's error, beside
 * the outputs recorded before it, so one report can hold both.
 */
#include "cli/convert_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/file_system.h"
#include "cli/interruption.h"
#include "cli/output_file.h"
#include "cli/output_plan.h"
#include "cli/standard_streams.h"
#include "foundation/file_handle.h"
#include "foundation/guarded_heap.h"
#include "foundation/path_calls.h"
#include "foundation/posix_file.h"
#include "view/border_colour.h"
#include "view/export_picture.h"
#include "view/frame_memory.h"
#include "view/load_picture.h"
#include "view/paint_geometry.h"
#include "view/refusal.h"
#include "view/png.h"
#include "view/smooth_filter.h"
#include "view/thumbnail_pixels.h"
#include "view/viewer_state.h"

namespace {

std::string refusalText(const Refusal& r) {
    const std::string of = r.container ? std::string(" (") + r.container + ")" : "";
    switch (r.kind) {
    case RefusalKind::empty: return "an empty file";
    case RefusalKind::tooShort: return "too short for a picture";
    case RefusalKind::noScreenInside: return "no screen inside" + of;
    case RefusalKind::damagedBlock: return "a damaged block" + of;
    // Leaves the switch for the general text below, which a kind not listed here would get too.
    case RefusalKind::unknownKind: break;
    }
    return "not a picture Mirel reads";
}

// A viewer record for the file, its picture selected; null (and why) when none.
ViewerState* openPicture(const std::string& path, const Settings& settings, std::string& error) {
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    if (!state) {
        error = "not enough memory";
        return nullptr;
    }
    // Set before the load, so that the loader is handed a state with its settings in place.
    state->settings = settings;
    // A file that cannot be opened says why, not that it is no picture; a
    // FIFO or a device is not waited for.
    const bool standardInput = path == StandardStream;
    // The first test that fails gives the reason. Access comes first, so a missing file is told as
    // missing and not as "not a regular file", and errno is read before another call can change
    // it. Standard input has no path to test. The size is checked before reading; a file of
    // exactly MaxFileBytes passes.
    const char* refusal = standardInput                                          ? nullptr
                          : accessAt(path.c_str(), R_OK) != 0                     ? std::strerror(errno)
                          : !isRegularFileAt(path.c_str())                         ? "not a regular file"
                          : entryFactsAt(path.c_str(), true).size > MaxFileBytes ? "too large for a picture (over 16 MiB)"
                                                                                  : nullptr;
    if (refusal) {
        // Copied before the release, as strerror's text may be overwritten by later calls.
        error = refusal;
        releaseViewer(state, true);
        return nullptr;
    }
    const Status loaded = standardInput ? loadStandardInput(*state) : loadPictureFile(*state, path.c_str());
    if (failed(loaded)) {
        // Only bytes that were read have a reason of their own; standard
        // input keeps none of what it read past what a file may hold.
        error = loaded.flags & StatusHasOsError ? std::strerror(int(loaded.osError))
                : state->file.ownsBuffer        ? refusalText(refusalOf(state->file.data, state->file.size))
                : standardInput                 ? "too large for a picture (over 16 MiB)"
                                                : "not a picture Mirel reads";
        // Released only once the text is made, since refusalOf reads the bytes the state holds.
        releaseViewer(state, true);
        return nullptr;
    }
    return state;
}

// Whether the output there already stays: anything at its name does
// (a link too, followed nowhere) unless asked to replace it.
bool listed(const std::string& output, const Conversion& how) {
    // Splits the path for the lookup: "out/a.png" is "a.png" in "out", and a bare "a.png" is
    // looked up in ".". how.existing must be set whenever how.force is not.
    const size_t start = nameStart(output);
    const std::string folder = start == 0 ? "." : withoutTrailingSeparators(output.substr(0, start));
    return how.existing->holds(folder, output.substr(start));
}

bool keeps(const std::string& output, const std::string& input, const Conversion& how) {
    if (how.force || output == StandardStream || !listed(output, how)) return false;
    // Under update an output stays unless it is strictly older than its input: times of 100 and
    // 120 replace it, equal times keep it.
    return !(how.update && entryFactsAt(output.c_str(), false).modified < entryFactsAt(input.c_str(), true).modified);
}

// The frame smoothed, framed in its border and scaled, from 24-bit colour.
Status encodeFramed(const ViewerState& state, const Conversion& how, uint8_t*& block, size_t& bytes) {
    const uint32_t width = state.width, height = state.height, border = how.border, scale = how.scale;
    // A copy, so the filter leaves the state's own pixels as they were rendered.
    std::vector<uint32_t> frame(state.rgbPixels, state.rgbPixels + size_t(width) * height);
    if (how.smooth && !smoothFilter(frame.data(), width, height, state.borderColour)) return statusNoMemory;
    // For 256x192 with border 8 and scale 2, the framed picture is 272x208 and the scaled one
    // 544x416. The border is scaled with the picture, so it ends 16 pixels wide.
    const size_t framedWidth = width + 2 * border, framedHeight = height + 2 * border;
    // Filled with the border colour first; the rows copied next cover the middle. With the sizes
    // above, the top left pixel lands at 8 * 272 + 8 = 2184.
    std::vector<uint32_t> framed(framedWidth * framedHeight, state.borderColour);
    for (size_t y = 0; y < height; ++y)
        std::copy_n(&frame[y * width], width, &framed[(y + border) * framedWidth + border]);
    std::vector<uint32_t> scaled(framedWidth * scale * framedHeight * scale);
    // Whole division repeats each framed pixel as a square: at scale 2, columns 4 and 5 both read
    // column 2.
    for (size_t y = 0; y < framedHeight * scale; ++y)
        for (size_t x = 0; x < framedWidth * scale; ++x)
            scaled[y * framedWidth * scale + x] = framed[(y / scale) * framedWidth + x / scale];
    // The block made here is the caller's to free, which writeScreen does.
    return encodeRgbPng(scaled.data(), uint32_t(framedWidth * scale), uint32_t(framedHeight * scale), block, bytes,
                        how.pngLevel);
}

// The shown screen rendered (in the flash phase asked for), encoded and
// written; one kept meanwhile (another program made it) goes to `report.kept`.
bool writeScreen(ViewerState& state, const std::string& path, uint32_t screen, const Conversion& how,
                 FileReport& report) {
    std::string& error = report.error;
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
    // Placed after the render, so a dry run still meets failures of loading and of frame memory,
    // but not those of encoding or writing. The path is reported as written although no file is
    // made.
    if (how.dryRun) {
        report.written.push_back(path);
        report.writtenScreens.push_back(screen);
        return true;
    }
    uint8_t* block = nullptr;
    size_t bytes = 0;
    const Status encoded = framed ? encodeFramed(state, how, block, bytes) : encodeExport(state, how.type, block, bytes, how.pngLevel);
    // Starts as failed, so a failed encode or standard output write needs no assignment to make
    // the result false.
    OutputWrite written = OutputWrite::failed;
    // Replacing is allowed under force, or under update for an output the listing held, which
    // keeps has by then found older. Otherwise a file that appeared since the listing comes back
    // as OutputWrite::exists.
    if (failed(encoded))
        error = "not enough memory";
    else if (path != StandardStream)
        written = writeOutputAt(path, block, bytes, how.force || (how.update && listed(path, how)), error);
    else if (writeStandardOutput(block, bytes))
        written = OutputWrite::written;
    else
        error = std::string("standard output: ") + std::strerror(errno);
    // Comes after the error text is made, so that freeing cannot disturb errno first.
    guardedFree(block);
    // Not a failure: the error is cleared and the result is true, so convertFile goes on to the
    // next screen.
    if (written == OutputWrite::exists) {
        error.clear();
        report.kept.push_back(path);
        report.keptScreens.push_back(screen);
    }
    if (written == OutputWrite::written) {
        report.written.push_back(path);
        report.writtenScreens.push_back(screen);
    }
    return written != OutputWrite::failed;
}

// "7" of 9, "07" of 13.
std::string screenNumber(uint32_t number, uint32_t count) {
    const std::string digits = std::to_string(number);
    // For 7 of 13 the sizes are 2 and 1, so one zero is added. number must not have more digits
    // than count, or the unsigned difference would wrap.
    return std::string(std::to_string(count).size() - digits.size(), '0') + digits;
}

}  // namespace

FileReport inspectFile(const std::string& path, const Settings& settings) {
    FileReport report;
    ViewerState* state = openPicture(path, settings, report.error);
    if (!state) return report;
    if (!pictureFactsOf(*state, report.facts)) {
        report.error = "not enough memory";
        releaseViewer(state, true);
        return report;
    }
    report.picture = true;
    report.width = report.facts.width;
    report.height = report.facts.height;
    report.screens = state->screenCount;
    report.layout = report.facts.layout;
    // A null container leaves report.container as FileReport made it.
    if (report.facts.container) report.container = report.facts.container;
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
        // The same limit for both sides; width and height are unset until this call fills them.
        thumbnailSize(int32_t(size), int32_t(size), state->width, state->height, width, height);
        std::vector<uint32_t> small(size_t(width) * height);
        renderThumbnail(*state, small.data(), width, height);
        uint8_t* block = nullptr;
        size_t bytes = 0;
        if (failed(encodeRgbPng(small.data(), width, height, block, bytes)))
            report.error = "not enough memory";
        else if (writeThumbnailAt(output, block, bytes, report.error) == OutputWrite::written)
            report.written.push_back(output);
        // Reached whether or not encoding and writing worked; only a written thumbnail is listed
        // in the report.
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
    // One screen's output is known before the file is read: a rerun over a
    // finished run reads nothing.
    const bool toStandardOutput = outputBase == StandardStream;
    // Possible for a single screen alone: with allScreens the names depend on the screen count,
    // which is known only once the file is open.
    if (!allScreens && !toStandardOutput && keeps(outputBase + how.extension, path, how)) {
        report.kept.push_back(outputBase + how.extension);
        report.keptScreens.push_back(screen);
        return report;
    }
    ViewerState* state = openPicture(path, settings, report.error);
    if (!state) return report;
    report.picture = true;
    report.screens = state->screenCount;
    // A count of 0 is treated as one screen, so the loop below runs for such a picture too.
    const uint32_t count = state->screenCount > 0 ? state->screenCount : 1;
    if (!allScreens && screen > count) {
        report.error = "no screen " + std::to_string(screen) + " (it holds " + std::to_string(count) + ")";
    } else {
        // how.screen counts from 1 and the loop from 0: screen 3 runs i = 2 alone. A screen of 0
        // would wrap here, so it must be at least 1.
        const uint32_t first = allScreens ? 0 : screen - 1;
        for (uint32_t i = first; i < (allScreens ? count : screen); ++i) {
            // A file begun is finished as far as its first output: one that
            // left none would be told neither done nor left to do.
            if (i != first && interruptionRequest()) break;
            // With base "game", extension ".png" and 13 screens, i = 6 gives "game-07.png". A file
            // with one screen gets no number even under allScreens.
            const std::string name = toStandardOutput ? outputBase
                                     : outputBase + (allScreens && count > 1 ? "-" + screenNumber(i + 1, count) : "") +
                                           how.extension;
            // Asked before the screen is selected, so a kept one is not read from its container.
            if (keeps(name, path, how)) {
                report.kept.push_back(name);
                report.keptScreens.push_back(i + 1);
                continue;
            }
            // Noted before the selection, which may change both.
            const uint32_t width = state->width, height = state->height;
            // Skips the selection when the state already shows this screen. If it fails, the
            // remaining screens are dropped, but outputs already recorded stay in the report.
            if (i != state->screenIndex && !selectContainerScreen(*state, i)) {
                report.error = "screen " + std::to_string(i + 1) + " cannot be read";
                break;
            }
            // The frame was made for the old size; writeScreen calls createFrameMemory again for
            // the new one.
            if (state->width != width || state->height != height) releaseFrame(*state);
            if (!writeScreen(*state, name, i + 1, how, report)) break;
        }
    }
    releaseViewer(state, true);
    return report;
}
