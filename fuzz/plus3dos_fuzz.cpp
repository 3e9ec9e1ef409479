// libFuzzer target for the +3DOS header check: the bytes left for the
// layouts always lie inside the file, and are narrowed only behind a header.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/file_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    const uint32_t count = static_cast<uint32_t>(size);
    FileData file{};
    stripHobetaHeader(file, bytes.data(), count, false);
    const uint8_t* start = file.data;
    const uint32_t before = file.size;
    stripPlus3DosHeader(file);
    if (file.data < start || file.data + file.size > start + before) __builtin_trap();
    if (file.data != start && file.data != start + Plus3DosHeaderBytes) __builtin_trap();
    return 0;
}
