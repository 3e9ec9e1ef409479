/*
 * Passes each path unchanged to the matching POSIX call; the calls that return an int report
 * failure as -1 with errno set, while the two folder queries answer with a bool.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "foundation/path_calls.h"

int openAt(const char* path, int flags) { return open(path, flags | O_CLOEXEC, 0666); }

int renameAt(const char* from, const char* to) { return std::rename(from, to); }

int flushToDisk(int fd) { return fsync(fd); }

int removeFileAt(const char* path) { return unlink(path); }

int makeFolderAt(const char* path) { return mkdir(path, 0777); }

int accessAt(const char* path, int mode) { return access(path, mode); }

bool isFolderAt(const char* path) {
    struct stat about{};
    // stat follows links, so a link to a folder counts as a folder; a path that cannot be examined
    // counts as none.
    return stat(path, &about) == 0 && S_ISDIR(about.st_mode);
}

bool listFolderAt(const char* path, std::vector<std::string>& names) {
    DIR* folder = opendir(path);
    if (!folder) return false;
    while (const dirent* entry = readdir(folder))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    closedir(folder);
    return true;
}
