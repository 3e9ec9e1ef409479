/*
 * Supplies the defaults a layout inherits when it overrides nothing: a 256x192 picture, no border
 * colour of its own, no flash and no use for a palette.
 */
#include "formats/format.h"

void Format::attach(const uint8_t* bytes, size_t count) {
    data = bytes;
    size = count;
}

// Drops the borrowed pointer without freeing it; size keeps its last value.
void Format::detach() { data = nullptr; }

void Format::dimensions(int32_t& width, int32_t& height) const {
    width = PictureWidth;
    height = PictureHeight;
}

int32_t Format::borderHint() const { return BorderHintPlainIndexes; }

bool Format::hasFlash(RenderOptions, const Settings&) const { return false; }

void Format::applyPalette(const Settings&) {}

bool Format::takesNeighbourPalette() const { return false; }

void Format::useNeighbourPalette(const uint8_t*, uint32_t) {}
