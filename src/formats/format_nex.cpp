#include "formats/format_nex.h"

#include "formats/format_next.h"

namespace {

// The stored picture as the Next's own files keep it, its palette where the NEX file has one.
NextLayout layoutOf(NexScreenKind kind, const NexFile& file, size_t size) {
    const NexScreen* screen = nexScreenOf(file, kind);
    const size_t at = screen ? screen->at : 0;
    NextLayout layout{};
    switch (kind) {
        case NexScreenKind::layer2: layout = NextLayer2; break;
        case NexScreenKind::loRes: layout = NextLoRes; break;
        case NexScreenKind::wide640: layout = Next640; break;
        default: layout = Next320; break;
    }
    layout.bytes = size;
    layout.pixelsAt = at;
    if (file.paletteAt) {
        // A 640x256 picture's 16 colours are one sixteenth of the 256, chosen by the offset.
        const bool nibbles = kind == NexScreenKind::wide640;
        layout.paletteAt = file.paletteAt + (nibbles ? 32 * file.paletteOffset : 0);
        layout.paletteEntries = nibbles ? 16 : 256;
        layout.entryBytes = 2;
    }
    return layout;
}

}  // namespace

void nexScreenDimensions(NexScreenKind kind, int32_t& width, int32_t& height) {
    const NextLayout layout = layoutOf(kind, NexFile{}, 0);
    width = layout.width * layout.scaleX;
    height = layout.height * layout.scaleY;
}

void renderNexScreen(NexScreenKind kind, const uint8_t* data, size_t size, uint8_t* indexPixels, uint32_t* colours,
                     int32_t& colourCount, RenderOptions options) {
    NexFile file;
    readNexFile(data, size, file);
    renderNext(layoutOf(kind, file, size), data, nullptr, 0, indexPixels, colours, colourCount, options);
    if (file.paletteOffset == 0) return;
    const uint32_t inverse = options.invert ? 0xFFFFFF : 0;
    if (kind == NexScreenKind::wide640 && file.paletteAt == 0)
        for (unsigned i = 0; i < 16; ++i) colours[i] = nextColourOf8Bits(uint8_t(16 * file.paletteOffset + i)) ^ inverse;
    // A 320x256 pixel shows the entry whose high nibble is its own plus the offset.
    if (kind != NexScreenKind::wide320) return;
    uint32_t stored[256];
    for (unsigned i = 0; i < 256; ++i) stored[i] = colours[i];
    for (unsigned i = 0; i < 256; ++i) colours[i] = stored[(((i >> 4) + file.paletteOffset) & 15) << 4 | (i & 15)];
}
