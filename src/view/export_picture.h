#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/status.h"
#include "view/export_name.h"
#include "view/png_deflate.h"
#include "view/viewer_state.h"

// The shown picture (as shown: inverted, attributes off, flash phase; never
// smoothed or zoomed) as a complete BMP or PNG file in one guarded-heap block.
// `pngLevel` as encodePng takes it.
Status encodeExport(const ViewerState& state, ExportType type, uint8_t*& block, size_t& bytes,
                    int pngLevel = PngLevelDefault);
