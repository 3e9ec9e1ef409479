#pragma once
#include <cstdint>

#include "containers/container_screen.h"
#include "containers/loader_timex_modes.h"

// How a block's length counts its bytes. A standard block's always include
// the flag and the checksum; a turbo or pure-data block may carry a custom
// loader's bytes without either.
enum class Framing { flagged, flaggedOrBare };

// A standard screen saved in parts, each a CODE file that lies within it:
// the parts' bytes where they load, which of them are there, and how many.
struct JoinedScreen {
    uint8_t bytes[ScreenBytes];
    uint64_t present[(ScreenBytes + 63) / 64];
    uint32_t presentCount;
};

// Counts the screens of a tape's blocks as the walk meets them, in tape
// order, and copies the one asked for. A block is a screen by its length
// alone; CODE files (a header, then its data block) are looked at too: a
// screen in parts, two screens in one file, and a Timex screen's halves.
struct TapeScreens {
    uint32_t index;
    ContainerScreen& screen;
    uint32_t found = 0;
    const uint8_t* header = nullptr;  // the last block, when it is a header
    // The last CODE file while it may be a Timex screen's first half (until
    // any block but a pause or a text follows it): its header and its data.
    const uint8_t* halfHeader = nullptr;
    const uint8_t* halfData = nullptr;
    LoaderTimexModes modes{false, 0};  // of the last program
    JoinedScreen joined{};

    // A block that carries data: its payload, flag first where it has one.
    void data(const uint8_t* bytes, uint32_t length, Framing framing);
    // A TZX block without data.
    void other(uint8_t id);

private:
    uint8_t* next(uint32_t size, const char* extension);
    void take(const uint8_t* bytes, uint32_t size);
    void file(const uint8_t* fileHeader, const uint8_t* bytes, uint32_t length);
    void join(uint32_t start, const uint8_t* bytes, uint32_t length);
    void takeTimex(const uint8_t* bitmap, const uint8_t* second);
};
