#pragma once
// The C library's calls on files and folders, by UTF-8 path. Windows' C
// library takes names in the ANSI code page, which cannot hold every name
// (a Cyrillic file on a Western system): there they go through its UTF-16
// calls.
#include <fcntl.h>
#include <unistd.h>  // F_OK, R_OK, W_OK

#include <string>
#include <vector>

// open(2) in binary, the descriptor kept from child processes; a file made
// is readable and writable by all the umask allows.
int openAt(const char* path, int flags);
// Opening a FIFO waits for a writer unless told not to; Windows' files
// never wait.
#ifdef O_NONBLOCK
constexpr int OpenWithoutWaiting = O_NONBLOCK;
#else
constexpr int OpenWithoutWaiting = 0;
#endif
// rename(2): the target, when there is one, is replaced in one step.
int renameAt(const char* from, const char* to);
// fsync(2): the file's bytes on the disk before it takes another's place.
int flushToDisk(int fd);
int removeFileAt(const char* path);
int makeFolderAt(const char* path);
int accessAt(const char* path, int mode);  // F_OK, R_OK, W_OK
bool isFolderAt(const char* path);

// The names in the folder but "." and "..", in no order; false when it
// cannot be read.
bool listFolderAt(const char* path, std::vector<std::string>& names);
