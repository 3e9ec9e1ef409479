#include "containers/container_screen.h"

#include "containers/szx_snapshot.h"
#include "containers/tape.h"
#include "containers/z80_snapshot.h"

uint32_t findContainerScreen(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen) {
    // Cheapest first: signatures, a tape's block chain, and last the Z80
    // snapshot, which has no signature and may have to be decoded whole.
    if (findSzxScreen(data, size, screen)) return 1;
    if (const uint32_t screens = findTapeScreens(data, size, index, screen)) return screens;
    return findZ80Screen(data, size, screen) ? 1 : 0;
}
