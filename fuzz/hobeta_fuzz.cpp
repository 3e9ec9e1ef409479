// libFuzzer target for the Hobeta check on a file's bytes: the header is
// skipped only with a matching checksum, and then the data is what its
// length field says followed by less than a sector of padding, or for a
// length of 17 more than a multiple of 256 everything after the header;
// the result always lies inside the bytes read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/file_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    const uint32_t count = static_cast<uint32_t>(size);
    FileData file{};
    stripHobetaHeader(file, bytes.data(), count, false);
    const bool skipped = file.data != bytes.data();
    if (file.buffer != bytes.data() || file.bufferSize != count) __builtin_trap();
    const uint32_t padding = count - (static_cast<uint32_t>(file.data - bytes.data()) + file.size);
    if (!skipped && padding != 0) __builtin_trap();
    if (skipped) {
        if (file.data != bytes.data() + HobetaHeaderBytes) __builtin_trap();
        if ((bytes[15] | bytes[16] << 8) != hobetaChecksum(bytes.data())) __builtin_trap();
        const bool byLength = file.size == (bytes[11] | bytes[12] << 8u) && padding < 256;
        if (!byLength && (count % 256 != HobetaHeaderBytes || padding != 0)) __builtin_trap();
    }
    return 0;
}
