#include "containers/machine_screen.h"

#include <cstring>

namespace {

constexpr uint32_t SecondScreen = 0x2000;

// The port's mode bits, one at a time as the Timex SCLD reads them: 512
// columns over 8x1 attributes over the second display file.
enum class TimexMode { screen0, screen1, hiColour, hiRes };

TimexMode timexMode(uint32_t port) {
    if (port == NoTimexPort) return TimexMode::screen0;
    if (port & 4) return TimexMode::hiRes;
    if (port & 2) return TimexMode::hiColour;
    return port & 1 ? TimexMode::screen1 : TimexMode::screen0;
}

// The page may be the screen's own bytes, expanded there in place.
void append(ContainerScreen& screen, const uint8_t* bytes, uint32_t count) {
    std::memmove(screen.bytes + screen.size, bytes, count);
    screen.size += count;
}

// The palette, when ULAplus colours the screen, and the border last.
void finish(ContainerScreen& screen, const MachineState& state, ContainerLayout plain, ContainerLayout ulaPlus) {
    screen.layout = plain;
    if (state.ulaPlusPalette) {
        append(screen, state.ulaPlusPalette, PaletteBytes);
        screen.layout = ulaPlus;
    }
    screen.bytes[screen.size++] = state.border;
}

}  // namespace

uint32_t shownPageBytes(const MachineState& state) {
    switch (timexMode(state.timexPort)) {
    case TimexMode::screen0: return ScreenBytes;
    case TimexMode::screen1: return SecondScreen + ScreenBytes;
    default: return SecondScreen + BitmapPartBytes;
    }
}

void composeMachineScreen(const uint8_t* page, const MachineState& state, ContainerScreen& screen) {
    const TimexMode mode = timexMode(state.timexPort);
    screen.size = 0;
    if (mode == TimexMode::screen0 || mode == TimexMode::screen1) {
        append(screen, page + (mode == TimexMode::screen1 ? SecondScreen : 0), ScreenBytes);
        return finish(screen, state, ContainerLayout::sized, ContainerLayout::ulaPlus);
    }
    append(screen, page, BitmapPartBytes);
    append(screen, page + SecondScreen, BitmapPartBytes);
    if (mode == TimexMode::hiColour) return finish(screen, state, ContainerLayout::hiColour, ContainerLayout::ulaPlusHiColour);
    // The hi-res layout's own last byte is the port, whose colour bits make
    // the border too, as on the machine.
    screen.bytes[screen.size++] = static_cast<uint8_t>(state.timexPort);
    screen.layout = ContainerLayout::sized;
}
