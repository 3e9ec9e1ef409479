#include <cstring>

#include "foundation/file_data.h"

namespace {

constexpr uint8_t Signature[9] = {'P', 'L', 'U', 'S', '3', 'D', 'O', 'S', 0x1A};
constexpr uint8_t CodeType = 3;

uint32_t dword(const uint8_t* at) { return at[0] | (at[1] << 8) | (at[2] << 16) | (uint32_t(at[3]) << 24); }

bool hasHeader(const uint8_t* bytes, uint32_t count) {
    if (count < Plus3DosHeaderBytes || std::memcmp(bytes, Signature, sizeof Signature) != 0) return false;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < Plus3DosHeaderBytes - 1; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum == bytes[Plus3DosHeaderBytes - 1];
}

}  // namespace

bool plus3DosCodeLength(const uint8_t* bytes, uint32_t count, uint32_t& length) {
    if (!hasHeader(bytes, count)) return false;
    const uint32_t total = dword(bytes + 11);  // the header included
    length = bytes[16] | (bytes[17] << 8);
    return bytes[15] == CodeType && total == Plus3DosHeaderBytes + length;
}

void stripPlus3DosHeader(FileData& file) {
    if (!hasHeader(file.data, file.size)) return;
    uint32_t length = 0;
    // Disks may round a file up to their allocation unit: more bytes than
    // the header counts are allowed, fewer are not.
    const bool shown = plus3DosCodeLength(file.data, file.size, length) && Plus3DosHeaderBytes + length <= file.size;
    file.data += Plus3DosHeaderBytes;
    file.size = shown ? length : 0;
}
