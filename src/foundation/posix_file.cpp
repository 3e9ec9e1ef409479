/*
 * Reads and writes whole files through descriptors, and makes folders, on top of the path calls.
 * Both readers check with fstat that the open file is regular and within the limit before its size
 * is used, then loop until all bytes have come. readWholeFileAt also looks past Hobeta and +3DOS
 * headers, in that order.
 */
#include "foundation/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/file_handle.h"
#include "foundation/guarded_heap.h"
#include "foundation/path_calls.h"
#include "foundation/utf.h"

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

}  // namespace

bool readSmallFile(const char16_t* path, uint8_t* buffer, uint32_t capacity, uint32_t& count) {
    const int fd = openAt(toUtf8(path).c_str(), O_RDONLY);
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
    const int fd = openAt(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) return osErrorFailure(uint32_t(errno));
    int error = 0;
    for (size_t done = 0; done < bytes && error == 0;) {
        // write may take only part of the block, so done advances by what it took.
        const ssize_t n = write(fd, block + done, bytes - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno != EINTR)
            error = errno;
    }
    // A full disk may first show when the file is closed.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return statusOk;
    removeFileAt(path);
    return osErrorFailure(uint32_t(error));
}

Status readWholeFileAt(FileData& file, const char* path) {
    const int fd = openAt(path, O_RDONLY);
    if (fd < 0) return statusQuietFailure;
    struct stat about{};
    Status result = statusQuietFailure;
    if (fstat(fd, &about) == 0 && S_ISREG(about.st_mode) && about.st_size <= off_t(MaxFileBytes)) {
        file.bufferSize = static_cast<uint32_t>(about.st_size);
        // A size of 0 still gives a non-null pointer, so an empty file is read with success.
        file.buffer = static_cast<uint8_t*>(guardedAlloc(file.bufferSize));
        if (!file.buffer) {
            result = statusNoMemory;
        } else {
            // Set before reading, so a failed read leaves the buffer to the caller to release.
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
