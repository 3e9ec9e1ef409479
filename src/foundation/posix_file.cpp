#include "foundation/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/file_handle.h"
#include "foundation/guarded_heap.h"
#include "foundation/path_calls.h"

namespace {

// read may return fewer bytes than asked, so it is repeated from where it stopped; a call
// interrupted by a signal is retried.
bool readAll(int fd, uint8_t* buffer, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = read(fd, buffer + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // A file that shrank while it was read is no whole file.
        if (n <= 0) return false;
        done += static_cast<uint32_t>(n);
    }
    return true;
}

// A descriptor of the regular file to read and its size, or -1. A FIFO
// would keep the caller (a host's window, a thumbnailer) waiting for a
// writer, and a device's bytes may never end: neither is opened to wait
// nor read.
int openRegularFile(const char* path, off_t& size) {
    const int fd = openAt(path, O_RDONLY | OpenWithoutWaiting);
    if (fd < 0) return -1;
    struct stat about{};
    // Reads of a regular file never wait, however it was opened.
    if (fstat(fd, &about) == 0 && S_ISREG(about.st_mode)) {
        size = about.st_size;
        return fd;
    }
    close(fd);
    return -1;
}

// A new file beside `path` that this call alone made, or -1; `made` is its path.
int openTemporaryBeside(const std::string& path, std::string& made) {
    // A crash may have left one behind: the next free name is taken.
    for (int n = 0; n < 16; ++n) {
        made = path + ".new" + std::to_string(n);
        const int fd = openAt(made.c_str(), O_WRONLY | O_CREAT | O_EXCL);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

int writeAll(int fd, const uint8_t* block, size_t bytes) {
    for (size_t done = 0; done < bytes;) {
        const ssize_t n = write(fd, block + done, bytes - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno != EINTR)
            return errno;
    }
    return 0;
}

bool readSmallFileAt(const char* path, uint8_t* buffer, uint32_t capacity, uint32_t& count) {
    off_t size = 0;
    const int fd = openRegularFile(path, size);
    if (fd < 0) return false;
    const bool read = size <= off_t(capacity) && readAll(fd, buffer, count = static_cast<uint32_t>(size));
    close(fd);
    return read;
}

bool readTextAt(const char* path, std::string& text) {
    off_t size = 0;
    const int fd = openRegularFile(path, size);
    if (fd < 0) return false;
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) != 0;) {
        if (n > 0)
            text.append(chunk, size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(fd);
    return true;
}

bool isRegularFileAt(const char* path) {
    off_t size = 0;
    const int fd = openRegularFile(path, size);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

Status replaceWholeFileAt(const char* path, const uint8_t* block, size_t bytes) {
    std::string temporary;
    const int fd = openTemporaryBeside(path, temporary);
    if (fd < 0) return osErrorFailure(uint32_t(errno));
    int error = writeAll(fd, block, bytes);
    // Unflushed, a crash soon after the rename could leave an empty file in the old one's place.
    if (error == 0 && flushToDisk(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && renameAt(temporary.c_str(), path) != 0) error = errno;
    if (error == 0) return statusOk;
    removeFileAt(temporary.c_str());
    return osErrorFailure(uint32_t(error));
}

Status readWholeFileAt(FileData& file, const char* path) {
    off_t size = 0;
    const int fd = openRegularFile(path, size);
    if (fd < 0) return statusQuietFailure;
    Status result = statusQuietFailure;
    if (size <= off_t(MaxFileBytes)) {
        file.bufferSize = static_cast<uint32_t>(size);
        file.buffer = static_cast<uint8_t*>(guardedAlloc(file.bufferSize));
        if (!file.buffer) {
            result = statusNoMemory;
        } else {
            file.ownsBuffer = true;
            if (readAll(fd, file.buffer, file.bufferSize)) {
                result = statusOk;
                stripHobetaHeader(file, file.buffer, file.bufferSize, file.ownsBuffer);
                stripPlus3DosHeader(file);
            }
        }
    }
    close(fd);
    return result;
}

size_t nameStart(const std::string& path) {
    const size_t separator = path.find_last_of(PathSeparators);
    // "a/b.scr" gives 2, and so does "a/", whose name is empty; without a separator the whole path
    // is the name.
    return separator == std::string::npos ? 0 : separator + 1;
}

// A parent that cannot be made (a drive, a folder one may not list) may
// still exist: only the folder itself decides.
bool makeFolders(const std::string& folder) {
    // Starting at 1 skips the leading slash of an absolute path: "/a/b" makes "/a" here and "/a/b"
    // below.
    for (size_t at = folder.find_first_of(PathSeparators, 1); at != std::string::npos;
         at = folder.find_first_of(PathSeparators, at + 1))
        makeFolderAt(folder.substr(0, at).c_str());
    return makeFolderAt(folder.c_str()) == 0 || errno == EEXIST;
}
