/*
 * Builds the bar's text from counts and elapsed seconds alone, keeping no state.
 */
#include "cli/progress_bar.h"

#include <cstdio>

namespace {

std::string duration(double seconds) {
    // Rounds to the nearest second: 59.6 is told as "1:00", and 3725 as "1:02:05".
    const unsigned long whole = (unsigned long)(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lu:%02lu:%02lu", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lu:%02lu", whole / 60, whole % 60);
    return text;
}

}  // namespace

std::string progressLine(size_t done, size_t total, double seconds) {
    // Division rounds down, so 1234 of 3000 fills 8 of 20 and the bar is full only at the end; a
    // total of 0 draws it full.
    const size_t width = 20, filled = total ? width * done / total : width;
    std::string line = "[" + std::string(filled, '#') + std::string(width - filled, ' ') + "] " +
                       std::to_string(done) + "/" + std::to_string(total);
    if (done == 0 || seconds <= 0) return line;
    const double rate = double(done) / seconds;
    char figures[64];
    std::snprintf(figures, sizeof figures, "  %.0f files/s", rate);
    line += figures;
    if (done < total) line += "  " + duration(double(total - done) / rate) + " left";
    return line;
}
