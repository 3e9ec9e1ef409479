// libFuzzer target for parsePalette. The text is exactly as long as the
// input plus the two terminating NULs a section read ends with, and the
// colours are exactly 16 entries, so AddressSanitizer catches any read past
// the text or write past the table. Replay a crash: palette_fuzz CRASH-FILE.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "settings/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t units = size / 2;
    std::unique_ptr<char16_t[]> text(new char16_t[units + 2]);
    std::memcpy(text.get(), data, units * 2);
    text[units] = 0;
    text[units + 1] = 0;
    std::unique_ptr<uint32_t[]> colours(new uint32_t[16]);
    parsePalette(colours.get(), text.get());
    std::unique_ptr<char16_t[]> name(new char16_t[units + 1]);
    std::memcpy(name.get(), data, units * 2);
    name[units] = 0;
    isPaletteSectionName(name.get());
    return 0;
}
