#include "containers/container_screen.h"

#include "containers/szx_snapshot.h"
#include "containers/tape.h"
#include "containers/z80_snapshot.h"

uint32_t findContainerScreen(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen) {
    // A snapshot holds one screen.
    if (findSzxScreen(data, size, screen) || findZ80Screen(data, size, screen)) return 1;
    return findTapeScreens(data, size, index, screen);
}
