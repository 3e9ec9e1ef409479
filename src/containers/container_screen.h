#pragma once
#include <cstdint>

constexpr uint32_t ScreenBytes = 6912;
constexpr uint32_t BitmapPartBytes = 6144;
constexpr uint32_t PaletteBytes = 64;
constexpr uint32_t UlaPlusScreenBytes = ScreenBytes + PaletteBytes;
constexpr uint32_t HiColourScreenBytes = 2 * BitmapPartBytes;
constexpr uint32_t ContainerScreenBytes = HiColourScreenBytes + PaletteBytes + 1;

// How the viewer reads a container's screen bytes. A tape's screen, and a
// snapshot's in the Spectrum's own modes, is a layout that its size names
// (6912 or 6976 on tapes; on snapshots 6913, the border after the screen,
// or 12289, a Timex hi-res screen and its port byte). The other modes of a
// snapshot's machine share their size with a file layout of other meaning,
// so they are named here; each ends with the stored border.
enum class ContainerLayout : uint8_t {
    sized,
    hiColour,         // Timex 8x1 attributes: bitmap, then attributes in its row order
    ulaPlus,          // a screen, then its ULAplus palette
    ulaPlusHiColour,  // Timex 8x1 attributes, then the ULAplus palette
};

// A screen found inside a snapshot or a tape, as the viewer shows it.
struct ContainerScreen {
    uint8_t bytes[ContainerScreenBytes];
    uint32_t size;
    ContainerLayout layout;
};

// The screens of a container file (a Z80 or SZX snapshot, a TAP or TZX
// tape), each found by the file's content alone: the number it holds (0 when
// the bytes are none of these, or hold no screen), with screen `index` copied
// into `screen` when there is one.
uint32_t findContainerScreen(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen);
