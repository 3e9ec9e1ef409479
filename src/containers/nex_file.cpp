/*
 * Hands out one screen of a parsed NEX file: classic screens are copied with a closing byte, Next
 * ones point back at the whole file.
 */
#include "containers/nex_file.h"

#include <cstring>

#include "formats/nex_header.h"

namespace {

// One byte follows the block: 6912 + 1 = 6913, 12288 + 1 = 12289. stored is left alone, so it must
// be null beforehand, or screenBytes would not return the copy.
void copyScreen(const uint8_t* block, uint32_t bytes, uint8_t last, ContainerLayout layout, ContainerScreen& screen) {
    std::memcpy(screen.bytes, block, bytes);
    screen.bytes[bytes] = last;
    screen.size = bytes + 1;
    screen.layout = layout;
}

}  // namespace

uint32_t findNexScreens(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen) {
    NexFile file;
    if (!readNexFile(data, size, file) || index >= file.screenCount) return file.screenCount;
    const NexScreen& shown = file.screens[index];
    const uint8_t* block = data + shown.at;
    switch (shown.kind) {
        case NexScreenKind::ula: copyScreen(block, ScreenBytes, file.border, ContainerLayout::sized, screen); break;
        case NexScreenKind::hiRes:
            copyScreen(block, HiColourScreenBytes, file.hiResPort, ContainerLayout::sized, screen);
            break;
        case NexScreenKind::hiColour:
            copyScreen(block, HiColourScreenBytes, file.border, ContainerLayout::hiColour, screen);
            break;
        case NexScreenKind::layer2: screen.layout = ContainerLayout::nexLayer2; break;
        case NexScreenKind::loRes: screen.layout = ContainerLayout::nexLoRes; break;
        case NexScreenKind::wide320: screen.layout = ContainerLayout::nex320; break;
        case NexScreenKind::wide640: screen.layout = ContainerLayout::nex640; break;
    }
    // Relies on the Next layouts being last in the enum; data must outlive the screen, which only
    // points into it.
    if (screen.layout >= ContainerLayout::nexLayer2) {
        screen.stored = data;
        screen.size = size;
    }
    return file.screenCount;
}
