// libFuzzer target for the Z80 snapshot reader: any bytes, read only within
// their exact-size copy; a screen found is well formed for its layout.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/z80_snapshot.h"
#include "machine_screen_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    ContainerScreen screen;
    if (findZ80Screen(file.data(), static_cast<uint32_t>(size), screen) && !wellFormedMachineScreen(screen))
        __builtin_trap();
    return 0;
}
