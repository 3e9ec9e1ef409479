#include "view/refusal.h"

#include <cstring>

#include "containers/tape.h"
#include "formats/select_format.h"

namespace {

// Signatures of the containers that are told by one: whatever follows, the
// file is one of them, so no screen was found inside.
struct Signature {
    const char* bytes;
    const char* container;
};
const Signature signatures[] = {
    {"ZXST", "SZX snapshot"}, {"SINCLAIR", "SCL archive"}, {"MV - CPC", "+3 disk"}, {"EXTENDED", "+3 disk"}};

// Whether some layout of a size of its own is no shorter than the file:
// then the file is not too short for every picture. Kinds known by their
// name alone (fonts) say nothing here: the file was not taken by its name.
bool shorterThanEveryPicture(const uint8_t* data, uint32_t size) {
    for (int i = 0; i < formatChoiceCount; ++i) {
        const FormatChoice& choice = formatChoices[i];
        if (choice.namedOnly) continue;
        if (choice.size != 0 ? choice.size <= size : choice.mayTake(data, size)) return false;
    }
    return true;
}

}  // namespace

Refusal refusalOf(const uint8_t* data, uint32_t size) {
    if (size == 0) return {RefusalKind::empty, nullptr};
    switch (tapeShape(data, size)) {
    case TapeShape::whole:
        return {RefusalKind::noScreenInside, std::memcmp(data, "ZXTape!", 7) == 0 ? "TZX tape" : "TAP tape"};
    case TapeShape::cut:
        return {RefusalKind::damagedBlock, size >= 7 && std::memcmp(data, "ZXTape!", 7) == 0 ? "TZX tape" : "TAP tape"};
    case TapeShape::none: break;
    }
    for (const Signature& s : signatures)
        if (size >= std::strlen(s.bytes) && std::memcmp(data, s.bytes, std::strlen(s.bytes)) == 0)
            return {RefusalKind::noScreenInside, s.container};
    if (shorterThanEveryPicture(data, size)) return {RefusalKind::tooShort, nullptr};
    return {RefusalKind::unknownKind, nullptr};
}
