#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/file_data.h"
#include "foundation/status.h"

// Reads a whole file (a UTF-8 path) of at most MaxFileBytes into `file`
// (all zero on entry) and hides a valid Hobeta or +3DOS header. A larger
// file, or one that cannot be opened, fails quietly.
Status readWholeFileAt(FileData& file, const char* path);

// Writes the whole block to the file, made anew or replaced; a file not
// written whole is deleted again. Fails with the system's error.
Status writeWholeFileAt(const char* path, const uint8_t* block, size_t bytes);

// What ends a folder's name in a path: Windows takes both slashes (and a
// drive's colon), POSIX only the slash.
#ifdef _WIN32
constexpr const char* PathSeparators = "/\\:";
constexpr char PathSeparator = '\\';
#else
constexpr const char* PathSeparators = "/";
constexpr char PathSeparator = '/';
#endif

// Where the last part of a path (its file's name) starts.
size_t nameStart(const std::string& path);

// The folder and its parents, as `mkdir -p` makes them.
bool makeFolders(const std::string& folder);
