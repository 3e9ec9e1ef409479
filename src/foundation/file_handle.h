#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/file_data.h"
#include "foundation/status.h"

// A Windows file handle that remembers the first OS error met on it and can
// delete the file it opened when the work fails. The handle is kept as its
// complement: an all-zero record is a closed one, and INVALID_HANDLE_VALUE
// reads as no file.
struct FileHandle {
    uintptr_t handle;
    bool createdNew;
    uint64_t fileSize;
    uint32_t lastError;  // first error only
    char16_t* path;      // guarded heap
    bool deleteUnlessKept;
};

// Snapshots and tapes may be large; more than this is no ZX file.
constexpr uint32_t MaxFileBytes = 16 * 1024 * 1024;

Status openFile(FileHandle& f, const char16_t* path, bool forWriting, uint32_t creationDisposition,
                uint64_t maxSize, Status tooLargeStatus, bool deleteUnlessKept);
Status closeFile(FileHandle& f, bool keep);
bool queryFileSize(FileHandle& f, uint64_t& size);
bool readFully(FileHandle& f, void* destination, uint64_t count);
bool writeFully(FileHandle& f, const void* source, uint64_t count);

// Reads a whole file of at most MaxFileBytes into `file` (all zero on entry)
// and hides a valid Hobeta or +3DOS header. A larger file fails quietly.
Status readWholeFile(FileData& file, const char16_t* path);

// Reads a whole file of at most `capacity` bytes into `buffer`; false when
// there is none, it is larger, or it cannot be read.
bool readSmallFile(const char16_t* path, uint8_t* buffer, uint32_t capacity, uint32_t& count);

// Writes the whole block to a new file beside the target and moves it into
// the target's place: a failure (a full disk) deletes the new file and
// leaves the target as it was. Fails with the system's error.
Status replaceWholeFile(const char16_t* path, const uint8_t* block, size_t bytes);
