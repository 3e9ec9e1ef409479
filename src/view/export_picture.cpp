/*
 * Passes the encoders the frame's indexes and colour table, not rgbPixels, which is where
 * renderFrame smooths. Only the PNG encoder is given pngLevel.
 */
#include "view/export_picture.h"

#include "view/bmp.h"
#include "view/png.h"

Status encodeExport(const ViewerState& state, ExportType type, uint8_t*& block, size_t& bytes, int pngLevel) {
    return type == ExportType::png ? encodePng(state.indexPixels, state.colours, state.colourCount, state.width,
                                               state.height, block, bytes, pngLevel)
                                   : encodeBmp(state.indexPixels, state.colours, state.colourCount, state.width,
                                               state.height, block, bytes);
}
