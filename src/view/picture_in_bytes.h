#pragma once
#include <cstdint>

#include "foundation/status.h"
#include "view/viewer_state.h"

// For the image-library loaders, which are handed a file's bytes (they stay
// the caller's, and must outlive the record): selects the picture in them as
// `mirel convert` does for a file, a Hobeta or +3DOS header looked past, in
// the built-in palette. `name` (a path or a bare extension's file name; null
// when the library tells none) chooses among layouts of one size by its
// extension. The record must be zero-filled; releaseViewer frees it after.
Status selectPictureInBytes(ViewerState& state, uint8_t* bytes, uint32_t count, const char* name);
