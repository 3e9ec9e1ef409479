#include "foundation/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/file_handle.h"
#include "foundation/guarded_heap.h"

namespace {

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

// UTF-16 to UTF-8; false when it does not fit `capacity` bytes with its end.
bool utf8Path(const char16_t* path, char* out, size_t capacity) {
    size_t n = 0;
    for (size_t i = 0; path[i] != 0; ++i) {
        uint32_t c = path[i];
        if (c >= 0xD800 && c < 0xDC00 && path[i + 1] >= 0xDC00 && path[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (path[++i] - 0xDC00);
        const int bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (n + size_t(bytes) >= capacity) return false;
        if (bytes == 1) {
            out[n++] = char(c);
            continue;
        }
        static const uint8_t Lead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
        out[n++] = char(Lead[bytes] | (c >> (6 * (bytes - 1))));
        for (int k = bytes - 2; k >= 0; --k) out[n++] = char(0x80 | ((c >> (6 * k)) & 0x3F));
    }
    out[n] = 0;
    return true;
}

}  // namespace

bool readSmallFile(const char16_t* path, uint8_t* buffer, uint32_t capacity, uint32_t& count) {
    char name[4 * 260 + 1];
    if (!utf8Path(path, name, sizeof name)) return false;
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat about{};
    bool read = fstat(fd, &about) == 0 && S_ISREG(about.st_mode) && about.st_size <= off_t(capacity);
    if (read) {
        count = static_cast<uint32_t>(about.st_size);
        read = readAll(fd, buffer, count);
    }
    close(fd);
    return read;
}

Status writeWholeFileAt(const char* path, const uint8_t* block, size_t bytes) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return osErrorFailure(uint32_t(errno));
    int error = 0;
    for (size_t done = 0; done < bytes && error == 0;) {
        const ssize_t n = write(fd, block + done, bytes - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno != EINTR)
            error = errno;
    }
    // A full disk may first show when the file is closed.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return statusOk;
    unlink(path);
    return osErrorFailure(uint32_t(error));
}

Status readWholeFileAt(FileData& file, const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return statusQuietFailure;
    struct stat about{};
    Status result = statusQuietFailure;
    if (fstat(fd, &about) == 0 && S_ISREG(about.st_mode) && about.st_size <= off_t(MaxFileBytes)) {
        file.bufferSize = static_cast<uint32_t>(about.st_size);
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
