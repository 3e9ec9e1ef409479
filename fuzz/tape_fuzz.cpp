// libFuzzer target for the TAP and TZX walks (screens in one block, or joined from CODE files). Byte 0 picks which screen to
// ask for; the rest is the tape, in an exact-size copy. The count does not
// depend on the screen asked for, and a screen is copied only when it exists.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/tape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::vector<uint8_t> tape(data + 1, data + size);
    const uint32_t index = data[0] % 4;
    ContainerScreen screen;
    screen.size = 0;
    screen.layout = ContainerLayout::hiColour;  // a copied screen sets its own
    const uint32_t count = findTapeScreens(tape.data(), static_cast<uint32_t>(tape.size()), index, screen);
    ContainerScreen first;
    if (findTapeScreens(tape.data(), static_cast<uint32_t>(tape.size()), 0, first) != count) __builtin_trap();
    const bool copied =
        (screen.size == ScreenBytes || screen.size == UlaPlusScreenBytes || screen.size == HiColourScreenBytes ||
         screen.size == HiColourScreenBytes + 1) &&
        screen.layout == ContainerLayout::sized;
    if ((index < count) != copied) __builtin_trap();
    return 0;
}
