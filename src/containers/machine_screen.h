#pragma once
#include <cstdint>

#include "containers/container_screen.h"

constexpr uint32_t SnapshotPageBytes = 16384;
constexpr uint32_t NoTimexPort = 0x100;

// What a snapshot says of the display besides the screen page's bytes.
struct MachineState {
    uint8_t border;                // 0-7
    uint32_t timexPort;            // the last write to Timex port 0xFF, or NoTimexPort
    const uint8_t* ulaPlusPalette;  // 64 entries while ULAplus 64-colour mode is on, else null
};

// How many bytes from the start of the screen page the machine shows from:
// a Timex second screen, hi-colour attributes or hi-res columns lie at 0x2000.
uint32_t shownPageBytes(const MachineState& state);

// The screen the machine shows, from the first shownPageBytes(state) bytes
// of its screen page, which may lie at the start of `screen.bytes` itself.
void composeMachineScreen(const uint8_t* page, const MachineState& state, ContainerScreen& screen);
