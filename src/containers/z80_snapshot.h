#pragma once
#include <cstdint>

#include "containers/container_screen.h"

// A Z80 snapshot of any version (it has no signature: a header that makes
// sense and a body that decodes exactly): its shown screen and border.
bool findZ80Screen(const uint8_t* data, uint32_t size, ContainerScreen& screen);
