#pragma once
// One reading of a file serves every field the host asks of it in turn.
#include <cstdint>

#include "content/content_fields.h"

// What tells a file apart from the one read before under its name. The
// size and modification time alone miss a file moved over it (a folder of
// screens often holds many of one size and one time, unpacked together) and
// a file written again with its old time put back: the file's identity and
// the time of its last change, which copiers and unpackers do not put back,
// tell those.
struct FileStamp {
    bool regular;       // a regular file (not a folder, a device, a FIFO)
    uint64_t size;
    int64_t modified;   // the system's own unit, at its full resolution
    uint64_t volume;    // the device or volume that holds it
    uint64_t file;      // its number on that volume
    int64_t changed;    // its contents' or its record's last change
};

// A door's calls on files named by its host's path units.
template <class Unit>
struct ContentDoor {
    bool (*stamp)(const Unit* path, FileStamp& stamp);  // false when it cannot be asked
    DescribedFile (*describe)(const Unit* path);
    int64_t (*milliseconds)();  // a clock that never goes back
};

// The doors' clock: the system's steady clock in milliseconds.
int64_t steadyMilliseconds();

// Field `index` of the file at `path` into the host's block, as
// contentFieldValue gives it. Each thread keeps the last file it described,
// by its name and stamp: a host asks for a file's fields
// one after another (a column set, a search's conditions), and any change
// to the file, or another file, makes it read again. A reading is kept for
// a second at most: the facts depend on a palette file beside a picture
// too, and a host asks for one file's fields within milliseconds.
template <class Unit>
int cachedFieldValue(const Unit* path, int index, void* value, int maxlen, const ContentDoor<Unit>& door);
