#include "containers/container_screen.h"

#include <cstring>

#include "containers/nex_file.h"
#include "containers/plus3_disk.h"
#include "containers/szx_snapshot.h"
#include "containers/tape.h"
#include "containers/trdos_disk.h"
#include "containers/z80_snapshot.h"
#include "formats/nex_header.h"

uint32_t findContainerScreen(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen,
                             const PictureTest& test) {
    screen.stored = nullptr;
    screen.extension[0] = 0;
    // Cheapest first: signatures, a TR-DOS disk's information sector (a
    // disk's empty sectors would make a long chain of empty tape blocks), a
    // tape's block chain, and last the Z80 snapshot, which has no signature
    // and may have to be decoded whole.
    // A NEX file without a screen shown is no other container's either.
    screen.container = "NEX file";
    if (hasNexSignature(data, size)) return findNexScreens(data, size, index, screen);
    screen.container = "SZX snapshot";
    if (findSzxScreen(data, size, screen)) return 1;
    screen.container = "SCL archive";
    if (const uint32_t pictures = findSclPictures(data, size, index, screen, test)) return pictures;
    screen.container = "+3 disk";
    if (const uint32_t pictures = findPlus3Pictures(data, size, index, screen, test)) return pictures;
    screen.container = "TR-DOS disk";
    if (const uint32_t pictures = findTrdPictures(data, size, index, screen, test)) return pictures;
    screen.container = size >= 7 && std::memcmp(data, "ZXTape!", 7) == 0 ? "TZX tape" : "TAP tape";
    if (const uint32_t screens = findTapeScreens(data, size, index, screen)) return screens;
    screen.container = "Z80 snapshot";
    if (findZ80Screen(data, size, screen)) return 1;
    screen.container = nullptr;
    return 0;
}
