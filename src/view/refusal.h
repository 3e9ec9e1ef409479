#pragma once
// Why a file shows nothing, for the doors that tell the user more than
// "not a picture": its reason beside the refusal the selection gave.
#include <cstdint>

enum class RefusalKind {
    unknownKind,     // no layout and no container it could be
    empty,           // no bytes at all
    tooShort,        // fewer bytes than any picture, and no container
    noScreenInside,  // a tape, disk or snapshot, whole, without a screen
    damagedBlock,    // a tape with a block that leaves the file
};

struct Refusal {
    RefusalKind kind;
    const char* container;  // what it is: "TZX tape"; null for the first three
};

// The reason for bytes that no format and no container took.
Refusal refusalOf(const uint8_t* data, uint32_t size);
