#pragma once
// How far a run is, as one line a terminal redraws in place:
//   [#######             ] 1234/3000  4120 files/s  0:01 left
#include <cstddef>
#include <string>

// Redrawn at most this often: a bar drawn for every file costs more than the
// files at thousands a second, and no eye follows it.
constexpr double BarRedrawSeconds = 0.2;

// The line for `done` of `total` files after `seconds`; the rate and the time
// left once a file is done.
std::string progressLine(size_t done, size_t total, double seconds);
