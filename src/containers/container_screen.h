#pragma once
#include <cstdint>

constexpr uint32_t ScreenBytes = 6912;
constexpr uint32_t UlaPlusScreenBytes = ScreenBytes + 64;

// A screen found inside a snapshot or a tape, as the viewer shows it: the
// 6912 screen bytes, for snapshots with the border they stored as a 6913th
// byte (the bordered screen's layout); or on a tape a ULAplus screen, its
// 64-colour palette after the screen.
struct ContainerScreen {
    uint8_t bytes[UlaPlusScreenBytes];
    uint32_t size;  // 6912, 6913 with the border, or 6976
};

// The screens of a container file (a Z80 or SZX snapshot, a TAP or TZX
// tape), each found by the file's content alone: the number it holds (0 when
// the bytes are none of these, or hold no screen), with screen `index` copied
// into `screen` when there is one.
uint32_t findContainerScreen(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen);
