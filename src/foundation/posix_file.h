#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/file_data.h"
#include "foundation/status.h"

// Only regular files are read: a FIFO or a device is never opened to wait
// for its bytes, and fails as a missing file does.

// Reads a whole file (a UTF-8 path) of at most MaxFileBytes into `file`
// (all zero on entry) and hides a valid Hobeta or +3DOS header. A larger
// file, or one that cannot be opened, fails quietly.
Status readWholeFileAt(FileData& file, const char* path);

// Reads a whole file of at most `capacity` bytes into `buffer`; false when
// there is none, it is larger, or it cannot be read.
bool readSmallFileAt(const char* path, uint8_t* buffer, uint32_t capacity, uint32_t& count);

// Appends the whole file to `text`; false when there is none to read.
bool readTextAt(const char* path, std::string& text);

// Writes the whole block to an open file: the system's error of the first
// write that fails, or 0.
int writeAll(int fd, const uint8_t* block, size_t bytes);

// Whether the path names a regular file one may read.
bool isRegularFileAt(const char* path);

// Writes the whole block to a new file beside the target and renames it into
// the target's place: a failure (a full disk) removes the new file and
// leaves the target as it was; a link at the target is replaced, never
// written through. Fails with the system's error.
Status replaceWholeFileAt(const char* path, const uint8_t* block, size_t bytes);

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
