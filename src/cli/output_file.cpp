#include "cli/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/file_system.h"
#include "foundation/path_calls.h"
#include "foundation/posix_file.h"

namespace {

// A temporary beside `path` that this call alone made (one exclusive open:
// no look first, which would cost the folder's lock a second time), or -1.
int openTemporaryFor(const std::string& path, std::string& made) {
    // A run killed outright may have left one behind: the next free number is taken.
    for (int n = 0; n < 64; ++n) {
        made = path + TemporaryMark + std::to_string(n);
        const int fd = openAt(made.c_str(), O_WRONLY | O_CREAT | O_EXCL);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The block in a file without a name, then named: one change of the folder
// a file, where a temporary name and its rename make two, each waiting for
// every other worker's. `failed` (error untold) where there is no such file
// or it cannot be named: the caller takes the temporary name's way.
OutputWrite writeUnnamedAt(const std::string& path, const uint8_t* block, size_t bytes, std::string& error) {
    const size_t start = nameStart(path);
    const std::string folder = start == 0 ? "." : path.substr(0, start);
    const int fd = openUnnamedFileIn(folder.c_str());
    if (fd < 0) return OutputWrite::failed;
    OutputWrite result = OutputWrite::failed;
    if (writeAll(fd, block, bytes) == 0) {
        if (nameUnnamedFileAt(fd, path.c_str()) == 0) {
            result = OutputWrite::written;
        } else if (errno == EEXIST) {
            error = path + " exists (--force replaces it)";
            result = OutputWrite::exists;
        }
    }
    close(fd);
    return result;
}

}  // namespace

OutputWrite writeOutputAt(const std::string& path, const uint8_t* block, size_t bytes, bool replace, std::string& error) {
    if (!replace) {
        const OutputWrite unnamed = writeUnnamedAt(path, block, bytes, error);
        if (unnamed != OutputWrite::failed) return unnamed;
    }
    std::string temporary;
    const int fd = openTemporaryFor(path, temporary);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return OutputWrite::failed;
    }
    int failure = writeAll(fd, block, bytes);
    // A full disk may first show when the file is closed.
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && moveIntoPlaceAt(temporary.c_str(), path.c_str(), replace) == 0) return OutputWrite::written;
    if (failure == 0) failure = errno;
    removeFileAt(temporary.c_str());
    if (failure == EEXIST && !replace) {
        error = path + " exists (--force replaces it)";
        return OutputWrite::exists;
    }
    error = path + ": " + std::strerror(failure);
    return OutputWrite::failed;
}

OutputWrite writeThumbnailAt(const std::string& path, const uint8_t* block, size_t bytes, std::string& error) {
    const int fd = openEmptyFileAt(path.c_str());
    if (fd < 0) return writeOutputAt(path, block, bytes, true, error);
    int failure = writeAll(fd, block, bytes);
    if (failure != 0) emptyFile(fd);
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0) return OutputWrite::written;
    error = path + ": " + std::strerror(failure);
    return OutputWrite::failed;
}
