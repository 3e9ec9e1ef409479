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
