#pragma once
// The C library's calls on files and folders, by UTF-8 path. Windows' C
// library takes names in the ANSI code page, which cannot hold every name
// (a Cyrillic file on a Western system): there they go through its UTF-16
// calls.
#include <unistd.h>  // F_OK, R_OK, W_OK

#include <cstdio>
#include <string>
#include <vector>

// open(2) in binary, the descriptor kept from child processes; a file made
// is readable and writable by all the umask allows.
int openAt(const char* path, int flags);
int removeFileAt(const char* path);
int makeFolderAt(const char* path);
int accessAt(const char* path, int mode);  // F_OK, R_OK, W_OK
bool isFolderAt(const char* path);
FILE* openStreamAt(const char* path, const char* mode);

// The names in the folder but "." and "..", in no order; false when it
// cannot be read.
bool listFolderAt(const char* path, std::vector<std::string>& names);
