#pragma once
#include <cstdint>

#include "containers/container_screen.h"

// A NEX file's loading screens, one a step, in the file's order: the ULA
// screen with the file's border, the Timex hi-res screen with the file's
// port byte, hi-colour with the border (copied, as the screen layouts read
// them), and the Next's own screens read in the file (stored). The number
// of screens; 0 for bytes that are no NEX file, or a NEX file without a
// screen shown.
uint32_t findNexScreens(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen);
