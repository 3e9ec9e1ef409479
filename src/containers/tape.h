#pragma once
#include <cstdint>

#include "containers/container_screen.h"

// The screens on a TAP or TZX tape: every data block whose payload is a
// screen (6912 bytes, a ULAplus screen's 6976, or either with a flag and a
// checksum), in a standard, turbo or pure-data block, with or without a
// header before it; and those of CODE files: a standard screen in parts,
// a file of two screens (13824 bytes), and a Timex screen's two halves (in
// the mode of the last BASIC program before them, or in both). Returns how
// many there are, in tape order, and copies screen `index` into `screen`
// when it exists.
// A TAP has no signature: its blocks must end exactly at the end of the file.
// A TZX walk stops at the first block that would leave the file.
uint32_t findTapeScreens(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen);

// How a file that holds no screen looks as a tape: no tape at all (no TZX
// signature, and no TAP that starts with a header block), one whose blocks
// all lie inside the file, or one with a block that leaves it (cut short,
// or a length damaged).
enum class TapeShape { none, whole, cut };
TapeShape tapeShape(const uint8_t* data, uint32_t size);
