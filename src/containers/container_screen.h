#pragma once
#include <cstdint>

constexpr uint32_t ScreenBytes = 6912;
constexpr uint32_t BitmapPartBytes = 6144;
constexpr uint32_t PaletteBytes = 64;
constexpr uint32_t UlaPlusScreenBytes = ScreenBytes + PaletteBytes;
constexpr uint32_t HiColourScreenBytes = 2 * BitmapPartBytes;
// What a snapshot's machine screen takes at most: a hi-res screen, its port
// byte and a ULAplus palette.
constexpr uint32_t ComposedScreenBytes = HiColourScreenBytes + PaletteBytes + 1;
// Room for that, and for the largest classic layout (MultiArtist MG1)
// gathered from a +3 disk's sectors.
constexpr uint32_t ContainerScreenBytes = 19456;

// How the viewer reads a container's screen bytes. A tape's screen, and a
// snapshot's in the Spectrum's own modes, is a layout that its size names
// (6912 or 6976 on tapes; on snapshots 6913, the border after the screen,
// or 12289, a Timex hi-res screen and its port byte). The other modes of a
// snapshot's machine share their size with a file layout of other meaning,
// so they are named here; each ends with the stored border.
enum class ContainerLayout : uint8_t {
    sized,
    hiColour,         // Timex 8x1 attributes: bitmap, then attributes in its row order
    ulaPlus,          // a screen, then its ULAplus palette
    ulaPlusHiColour,  // Timex 8x1 attributes, then the ULAplus palette
    // A NEX file's own Next screens, read in the whole file (stored).
    nexLayer2,
    nexLoRes,
    nex320,
    nex640,
};

// A screen found inside a snapshot, a tape or a disk, as the viewer shows it.
struct ContainerScreen {
    uint8_t bytes[ContainerScreenBytes];
    uint32_t size;
    ContainerLayout layout;
    // A TR-DOS file lies whole in the container's bytes and is read there,
    // not copied; null for a screen in `bytes`.
    const uint8_t* stored;
    // A disk file's type, lower case, which names its layout where sizes collide.
    char extension[4];
    // What holds the screen, for those who tell it: "TR-DOS disk", "TZX tape"...
    const char* container;
};

inline const uint8_t* screenBytes(const ContainerScreen& screen) {
    return screen.stored ? screen.stored : screen.bytes;
}

// Whether a disk's file is a picture the viewer shows: a disk holds files of
// every kind, and only the formats can tell.
struct PictureTest {
    bool (*accepts)(const void* context, const uint8_t* bytes, uint32_t size, const char* extension);
    // A first look from a file's size and its first bytes (PictureHeadBytes
    // of them, or all it has): false when no format could accept it, so that
    // a disk need not gather the file's blocks to ask.
    bool (*mayAccept)(const void* context, const uint8_t* head, uint32_t size);
    const void* context;
};
constexpr uint32_t PictureHeadBytes = 16;

// The screens of a container file (a Z80 or SZX snapshot, a TAP or TZX
// tape, a TR-DOS or +3 disk, a NEX file), each found by the file's content alone: the
// number it holds (0 when the bytes are none of these, or hold no screen),
// with screen `index` in `screen` when there is one.
uint32_t findContainerScreen(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen,
                             const PictureTest& test);
