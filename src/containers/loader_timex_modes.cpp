#include "containers/loader_timex_modes.h"

namespace {

constexpr uint8_t NumberMark = 0x0E, Quote = '"', OutToken = 0xDF, RemToken = 0xEA, LineEnd = 0x0D;
constexpr uint32_t StoredNumberBytes = 5;
constexpr uint32_t TimexPort = 255;
constexpr uint8_t HiColourMode = 2, HiResMode = 6;

void skipSpaces(const uint8_t* line, uint32_t end, uint32_t& at) {
    while (at < end && line[at] == ' ') ++at;
}

// A number the editor stored: its digits as typed, then 0x0E and the five
// bytes the interpreter reads, for a whole number 0-65535 those of
// 0, 0, low, high, 0. The interpreter's value is taken, as the loader ran
// with it.
bool storedNumber(const uint8_t* line, uint32_t end, uint32_t& at, uint32_t& value) {
    while (at < end && line[at] >= '0' && line[at] <= '9') ++at;
    if (end - at < 1 + StoredNumberBytes || line[at] != NumberMark) return false;
    value = line[at + 3] | (line[at + 4] << 8);
    at += 1 + StoredNumberBytes;
    return true;
}

// The statement after an OUT token, when it is `OUT 255,n` with n a number
// alone (not part of a longer expression).
bool timexPortWrite(const uint8_t* line, uint32_t end, uint32_t at, uint32_t& n) {
    uint32_t port = 0;
    skipSpaces(line, end, at);
    if (!storedNumber(line, end, at, port) || port != TimexPort) return false;
    skipSpaces(line, end, at);
    if (at == end || line[at++] != ',') return false;
    skipSpaces(line, end, at);
    if (!storedNumber(line, end, at, n) || n > 255) return false;
    skipSpaces(line, end, at);
    return at == end || line[at] == ':' || line[at] == LineEnd;
}

void readLine(const uint8_t* line, uint32_t end, LoaderTimexModes& modes) {
    for (uint32_t at = 0; at < end; ++at) {
        if (line[at] == NumberMark) {
            at += StoredNumberBytes;
        } else if (line[at] == Quote) {
            while (++at < end && line[at] != Quote) {}
        } else if (line[at] == RemToken) {
            return;
        } else if (uint32_t n = 0; line[at] == OutToken && timexPortWrite(line, end, at + 1, n)) {
            if ((n & 7) == HiColourMode) modes.hiColour = true;
            if ((n & 7) == HiResMode && modes.hiResPort == 0) modes.hiResPort = static_cast<uint8_t>(n);
        }
    }
}

}  // namespace

// Each line: its number (high byte first, at most 9999), its length, then
// that many bytes ending in 0x0D. The variables come after the last line;
// the first byte of each is 0x40 or more, which no line number's is.
LoaderTimexModes loaderTimexModes(const uint8_t* program, uint32_t size) {
    constexpr uint32_t LineHeadBytes = 4;
    constexpr uint8_t VariablesFrom = 0x40;
    LoaderTimexModes modes{false, 0};
    uint32_t at = 0;
    while (size - at >= LineHeadBytes && program[at] < VariablesFrom) {
        const uint32_t length = program[at + 2] | (program[at + 3] << 8);
        const uint32_t end = length < size - at - LineHeadBytes ? length : size - at - LineHeadBytes;
        readLine(program + at + LineHeadBytes, end, modes);
        at += LineHeadBytes + end;
    }
    return modes;
}
