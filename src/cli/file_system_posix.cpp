#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "cli/file_system.h"

EntryFacts entryFactsAt(const char* path, bool followLink) {
    EntryFacts facts;
    struct stat about{};
    if (lstat(path, &about) != 0) return facts;
    facts.exists = true;
    facts.link = S_ISLNK(about.st_mode);
    // A dangling link is there all the same: an output's name it holds is taken.
    if (facts.link && followLink) stat(path, &about);
    facts.folder = S_ISDIR(about.st_mode);
    facts.size = uint64_t(about.st_size);
    facts.modified = int64_t(about.st_mtim.tv_sec) * 1000000000 + about.st_mtim.tv_nsec;
    facts.device = uint64_t(about.st_dev);
    facts.node = uint64_t(about.st_ino);
    return facts;
}

int moveIntoPlaceAt(const char* from, const char* to, bool replace) {
    if (replace) return std::rename(from, to);
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a hard link fails as well when the
    // name is taken, and is as atomic.
    if (link(from, to) != 0) return -1;
    unlink(from);
    return 0;
}

int openUnnamedFileIn(const char* folder) {
#ifdef O_TMPFILE
    return open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    errno = ENOSYS;
    return -1;
#endif
}

int nameUnnamedFileAt(int fd, const char* to) {
    // Naming by the descriptor itself (AT_EMPTY_PATH) takes a privilege;
    // its entry under /proc does not.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

int openEmptyFileAt(const char* path) {
    const int fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat about{};
    if (fstat(fd, &about) == 0 && S_ISREG(about.st_mode) && about.st_size == 0) return fd;
    close(fd);
    return -1;
}

void emptyFile(int fd) {
    if (ftruncate(fd, 0) != 0) {
        // Nothing more to do: the failure is told by the write's error.
    }
}
