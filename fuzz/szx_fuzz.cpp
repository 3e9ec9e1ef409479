// libFuzzer target for the SZX snapshot reader (block walk and zlib pages):
// any bytes, read only within their exact-size copy; a screen found always
// is well formed for its layout.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/szx_snapshot.h"
#include "machine_screen_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    ContainerScreen screen;
    if (findSzxScreen(file.data(), static_cast<uint32_t>(size), screen) && !wellFormedMachineScreen(screen))
        __builtin_trap();
    return 0;
}
