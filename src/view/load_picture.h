#pragma once
#include "foundation/status.h"
#include "view/viewer_state.h"

// Reads the file (a UTF-8 path) into the record and selects its picture:
// the name's extension chooses among layouts of one size, and a palette
// file beside it is taken. For the doors that open files by POSIX paths.
Status loadPictureFile(ViewerState& state, const char* path);

// The same for a UTF-16 path, by the Windows calls.
Status loadPictureFile(ViewerState& state, const char16_t* path);
