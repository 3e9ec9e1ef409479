#include "view/border_colour.h"

namespace {

constexpr uint32_t EdgeDepth = 8;

void countIndexes(const uint8_t* row, uint32_t from, uint32_t to, uint32_t (&counts)[256]) {
    for (uint32_t x = from; x < to; ++x) ++counts[row[x]];
}

uint8_t mostFrequentIndex(const uint32_t (&counts)[256]) {
    int best = 0;
    for (int v = 1; v < 256; ++v)
        if (counts[v] > counts[best]) best = v;
    return static_cast<uint8_t>(best);
}

uint8_t dominantFields(const uint32_t (&counts)[256], int passes) {
    // A byte holds two fields; further passes would find only zero fields
    // and add nothing.
    if (passes > 2) passes = 2;
    unsigned result = 0;
    for (int pass = 0; pass < passes; ++pass) {
        const unsigned shift = 4 * pass;
        uint32_t fieldCounts[16] = {};
        for (unsigned v = 0; v < 256; ++v) fieldCounts[(v >> shift) & 15] += counts[v];
        unsigned colour = 0;
        uint32_t bestSum = 0;
        for (unsigned k = 0; k < 8; ++k) {
            if (fieldCounts[k] + fieldCounts[k + 8] > bestSum) {
                bestSum = fieldCounts[k] + fieldCounts[k + 8];
                colour = k;
            }
        }
        const unsigned field = fieldCounts[colour + 8] > fieldCounts[colour] ? colour + 8 : colour;
        result = (result + (field << shift)) & 0xFF;
    }
    return static_cast<uint8_t>(result);
}

}  // namespace

uint8_t dominantEdgeColour(const uint8_t* indexPixels, uint32_t width, uint32_t height, int32_t hint) {
    uint32_t counts[256] = {};
    // Only the frame is visited: rows near the top and bottom whole, of the
    // others their first and last pixels (all of them when those meet).
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = indexPixels + size_t(y) * width;
        const bool edgeRow = y < EdgeDepth || y + EdgeDepth >= height;
        if (edgeRow || width <= 2 * EdgeDepth) {
            countIndexes(row, 0, width, counts);
        } else {
            countIndexes(row, 0, EdgeDepth, counts);
            countIndexes(row, width - EdgeDepth, width, counts);
        }
    }
    if (hint > BorderHintOneField) return mostFrequentIndex(counts);
    return dominantFields(counts, -49 - hint);
}

void chooseBorderColour(ViewerState& state) {
    if (state.frameState != frameReady) return;
    const int32_t hint = viewerFormat(state)->borderHint();
    const int32_t border = state.settings.border;
    if (hint >= 0) {
        state.borderColour = static_cast<uint32_t>(hint);  // the file's own border wins
    } else if (border >= 0) {
        state.borderColour = static_cast<uint32_t>(border);
    } else if (border >= -16 && border <= -9) {
        state.borderColour = state.borderColours[border + 16];
    } else {
        // Automatic: below -16, and -8..-1, which only an edited file can
        // hold and which would name border colours the formats do not have.
        state.borderColour = state.colours[dominantEdgeColour(state.indexPixels, state.width, state.height, hint)];
    }
}

void renderWithBorderColour(ViewerState& state) {
    renderFrame(state, false, false);
    chooseBorderColour(state);
    renderFrame(state, true, true);
}
