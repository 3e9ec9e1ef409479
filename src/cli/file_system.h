#pragma once
// What the command line asks of the file system beyond the calls by path:
// what stands at a name without following a link there, and moves that
// never replace what another worker or program made meanwhile.
#include <cstdint>

struct EntryFacts {
    bool exists = false;
    bool link = false;     // the name itself is a symbolic link (or another reparse point)
    bool folder = false;   // it, or what the link leads to when followed, is a folder
    uint64_t size = 0;
    int64_t modified = 0;  // the last write, in the system's own ticks: only compared
    uint64_t device = 0, node = 0;  // together they tell one folder from another
};

// What stands at `path`; a link is followed only when `followLink` is set.
EntryFacts entryFactsAt(const char* path, bool followLink);

// Gives `from` the name `to` in one step; with `replace` whatever stands at
// `to` (a link itself, never what it points at) gives way, else the move
// fails with EEXIST. Both names are in one folder.
int moveIntoPlaceAt(const char* from, const char* to, bool replace);

// A new file in `folder` that has no name, so that no one sees it until
// nameUnnamedFileAt names it (and it vanishes with the process if never
// named); -1 where the system or the file system makes none.
int openUnnamedFileIn(const char* folder);

// Gives the unnamed file the name `to`, never replacing what is there
// (EEXIST); the name shows the file whole, as it was written.
int nameUnnamedFileAt(int fd, const char* to);

// An empty regular file at `path` (never through a link), opened for
// writing, or -1 when something else stands there. A thumbnail service
// makes such a file for the thumbnail and reads it back through its own
// handle, so the thumbnail must go into that very file.
int openEmptyFileAt(const char* path);

// Empties the file again after a failed write (the placeholder it was).
void emptyFile(int fd);
