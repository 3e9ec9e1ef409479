#pragma once
#include <cstdint>

#include "foundation/file_data.h"
#include "foundation/status.h"

// Reads a whole file (a UTF-8 path) of at most MaxFileBytes into `file`
// (all zero on entry) and hides a valid Hobeta or +3DOS header. A larger
// file, or one that cannot be opened, fails quietly.
Status readWholeFileAt(FileData& file, const char* path);
