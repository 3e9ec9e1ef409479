#pragma once
#include <cstdint>

#include "containers/container_screen.h"

// An SZX (ZX-State) snapshot: its shown screen, from a RAM page stored plain
// or zlib-compressed, and the border of its SPCR block.
bool findSzxScreen(const uint8_t* data, uint32_t size, ContainerScreen& screen);
