#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/guarded_heap.h"
#include "foundation/status.h"
#include "view/export_name.h"
#include "view/png_deflate.h"
#include "view/viewer_state.h"

// The shown picture (as shown: inverted, attributes off, flash phase; never
// smoothed or zoomed) as a complete BMP or PNG file in one guarded-heap block.
// `pngLevel` as encodePng takes it.
Status encodeExport(const ViewerState& state, ExportType type, uint8_t*& block, size_t& bytes,
                    int pngLevel = PngLevelDefault);

// encodeExport written whole to `name` by the system's whole-file writer
// (which leaves no half-written file); the block is freed either way.
template <typename Name>
Status exportToFile(const ViewerState& state, ExportType type, Name name,
                    Status (*writeWhole)(Name, const uint8_t*, size_t)) {
    uint8_t* block = nullptr;
    size_t bytes = 0;
    Status result = encodeExport(state, type, block, bytes);
    if (!failed(result)) result = writeWhole(name, block, bytes);
    guardedFree(block);
    return result;
}
