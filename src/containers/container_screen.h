#pragma once
#include <cstdint>

constexpr uint32_t ScreenBytes = 6912;

// A standard screen found inside a snapshot or a tape, as the viewer shows
// it: the 6912 screen bytes, and for snapshots the border they stored as a
// 6913th byte (the bordered screen's layout).
struct ContainerScreen {
    uint8_t bytes[ScreenBytes + 1];
    uint32_t size;  // 6912, or 6913 with the border
};

// The screens of a container file (a Z80 or SZX snapshot, a TAP or TZX
// tape), each found by the file's content alone: the number it holds (0 when
// the bytes are none of these, or hold no screen), with screen `index` copied
// into `screen` when there is one.
uint32_t findContainerScreen(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen);
