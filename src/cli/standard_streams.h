#pragma once
// A picture read from standard input and an image written to standard
// output: `-` in place of a file name.
#include <cstddef>
#include <cstdint>

#include "view/viewer_state.h"

// The name that stands for standard input or output.
constexpr const char* StandardStream = "-";

// Reads standard input whole (at most MaxFileBytes) into the record and
// selects its picture, as a file with no name: a size shared by several
// layouts gets the size's usual one. Fails with the system's error, or
// quietly when there is more than a file may hold.
Status loadStandardInput(ViewerState& state);

// Writes the block to standard output, in binary; false with errno set.
bool writeStandardOutput(const uint8_t* block, size_t bytes);
