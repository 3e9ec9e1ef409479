#pragma once
// What a snapshot reader may hand the viewer: each layout at its own size,
// ending in a border of 0-7, or for Timex hi-res in the port byte whose bit
// 2 chose that mode.
#include "containers/container_screen.h"

inline bool wellFormedMachineScreen(const ContainerScreen& screen) {
    if (screen.size == 0 || screen.size > ComposedScreenBytes) return false;
    const uint8_t last = screen.bytes[screen.size - 1];
    switch (screen.layout) {
    case ContainerLayout::sized:
        return (screen.size == ScreenBytes + 1 && last < 8) || (screen.size == HiColourScreenBytes + 1 && (last & 4));
    case ContainerLayout::hiColour: return screen.size == HiColourScreenBytes + 1 && last < 8;
    case ContainerLayout::ulaPlus: return screen.size == UlaPlusScreenBytes + 1 && last < 8;
    case ContainerLayout::ulaPlusHiColour: return screen.size == HiColourScreenBytes + PaletteBytes + 1 && last < 8;
    // A NEX file's own screens, never a snapshot's.
    case ContainerLayout::nexLayer2:
    case ContainerLayout::nexLoRes:
    case ContainerLayout::nex320:
    case ContainerLayout::nex640: return false;
    }
    return false;
}
