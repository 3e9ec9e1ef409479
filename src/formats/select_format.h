#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "formats/format.h"

// Room for one object of the largest format class, constructed in place.
constexpr size_t FormatStorageBytes = 96;

// Aligned only as much as the classes need (pointers): a viewer record comes
// from the guarded heap, whose blocks start 8 bytes past the heap's own
// alignment, so asking for more would misalign every record.
struct FormatStorage {
    alignas(Format) unsigned char bytes[FormatStorageBytes];
};

inline Format* formatIn(FormatStorage& storage) {
    return std::launder(reinterpret_cast<Format*>(storage.bytes));
}
inline const Format* formatIn(const FormatStorage& storage) {
    return std::launder(reinterpret_cast<const Format*>(storage.bytes));
}

using FormatConstructor = Format* (*)(FormatStorage& storage);

// A class selectFormat tries, and the file extension (lower case) that names
// its layout, if any. A class whose bytes' size is another layout's is tried
// only when the extension names it. Classes of one size are not tried on
// bytes of another: a disk's every file is offered to the selection.
struct FormatChoice {
    FormatConstructor construct;
    const char* extension;
    bool namedOnly;
    size_t size;  // 0: the class reads sizes of its own, and mayTake says which
    // Reads at most the first FormatHeadBytes bytes.
    bool (*mayTake)(const uint8_t* bytes, size_t count);
};

// The classes selectFormat tries, in order; on equal scores the earlier wins.
extern const FormatChoice formatChoices[];
extern const int formatChoiceCount;

// Tries every class on the bytes and leaves the best one attached and
// detected in `storage`: one the extension (lower case, or empty) names if
// any accepts the bytes, else the best-scoring. Fails quietly when no class
// accepts the bytes.
Status selectNamedFormat(const uint8_t* bytes, size_t count, const Settings& settings, const char* extension,
                         FormatStorage& storage);
// False when no class could accept `count` bytes that start with `head`,
// of which it reads at most FormatHeadBytes.
bool anyFormatMayTake(const uint8_t* head, size_t count);
constexpr size_t FormatHeadBytes = 4;

// The same without an extension.
Status selectFormat(const uint8_t* bytes, size_t count, const Settings& settings, FormatStorage& storage);

// The machine modes of snapshots that no file size names (attributed_format.h).
extern const FormatConstructor machineHiColourFormat;
extern const FormatConstructor machineUlaPlusFormat;
extern const FormatConstructor machineUlaPlusHiColourFormat;
// A NEX file's Next screens, each read in the whole file (format_nex.h).
extern const FormatConstructor nexLayer2Format;
extern const FormatConstructor nexLoResFormat;
extern const FormatConstructor nex320Format;
extern const FormatConstructor nex640Format;

// Leaves the one class's object attached and detected in `storage` when it
// accepts the bytes; fails quietly when it does not.
Status selectFormatOf(FormatConstructor constructor, const uint8_t* bytes, size_t count, const Settings& settings,
                      FormatStorage& storage);
