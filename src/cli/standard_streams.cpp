/*
 * Moves whole blocks through standard input and output, going on after a partial transfer or a
 * signal's interruption. Input is read into one guarded buffer, has its headers stripped and goes
 * to selectPicture; output is written directly, past stdio.
 */
#include "cli/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "foundation/file_data.h"
#include "foundation/file_handle.h"
#include "foundation/guarded_heap.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// A pipe gives its bytes a block at a time.
bool readUpTo(int fd, uint8_t* buffer, uint32_t capacity, uint32_t& count) {
    // True also when the buffer fills before the input ends: the caller tells that from `count`.
    count = 0;
    while (count < capacity) {
        const auto got = read(fd, buffer + count, capacity - count);
        if (got == 0) return true;
        if (got > 0) count += uint32_t(got);
        else if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

Status loadStandardInput(ViewerState& state) {
#ifdef _WIN32
    // Windows' text mode would change line ends and take a Ctrl-Z byte for the end.
    _setmode(STDIN_FILENO, _O_BINARY);
#endif
    // One byte more than a file may hold tells a larger input.
    auto* buffer = static_cast<uint8_t*>(guardedAlloc(MaxFileBytes + 1));
    if (!buffer) return statusNoMemory;
    uint32_t count = 0;
    if (!readUpTo(STDIN_FILENO, buffer, MaxFileBytes + 1, count) || count > MaxFileBytes) {
        // Made before guardedFree, which could change errno.
        const Status failure = count > MaxFileBytes ? statusQuietFailure : osErrorFailure(uint32_t(errno));
        guardedFree(buffer);
        return failure;
    }
    stripHobetaHeader(state.file, buffer, count, true);
    stripPlus3DosHeader(state.file);
    return selectPicture(state);
}

bool writeStandardOutput(const uint8_t* block, size_t bytes) {
#ifdef _WIN32
    _setmode(STDOUT_FILENO, _O_BINARY);
#endif
    // write() passes stdio's buffer by, so text still held there must go first to keep its place.
    std::fflush(stdout);
    for (size_t done = 0; done < bytes;) {
        const auto wrote = write(STDOUT_FILENO, block + done, bytes - done);
        if (wrote > 0) done += size_t(wrote);
        else if (wrote < 0 && errno != EINTR) return false;
    }
    return true;
}
