// Why a file shows nothing: each kind of refusal from a file built here
// from its own layout (tape blocks by their length words, signatures by
// their bytes), read from an exact-size copy so no read past its end goes
// unseen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "view/refusal.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A TAP block: its length word, then the flag and the body.
Bytes tapBlock(uint8_t flag, const Bytes& body) {
    const size_t length = body.size() + 2;  // flag and checksum
    Bytes block(2 + length);
    block[0] = uint8_t(length), block[1] = uint8_t(length >> 8), block[2] = flag;
    std::copy(body.begin(), body.end(), block.begin() + 3);
    uint8_t sum = flag;
    for (uint8_t b : body) sum ^= b;
    block.back() = sum;
    return block;
}

Bytes join(std::vector<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

const Bytes tzxStart = join({text("ZXTape!"), {0x1A, 1, 20}});
// A standard header of a BASIC program: the 17 bytes after the flag.
const Bytes header = join({{0}, text("program   "), {100, 0, 0, 0, 100, 0}});

struct Case {
    const char* what;
    Bytes file;
    RefusalKind kind;
    const char* container;
};

TEST(Refusal, EachKindToldFromTheBytes) {
    const Bytes program = tapBlock(0xFF, Bytes(98, 0x20));
    const Case cases[] = {
        {"an empty file", {}, RefusalKind::empty, nullptr},
        {"100 bytes", Bytes(100, 0), RefusalKind::tooShort, nullptr},
        {"a byte", {7}, RefusalKind::tooShort, nullptr},
        {"a TAP of a program", join({tapBlock(0, header), program}), RefusalKind::noScreenInside, "TAP tape"},
        {"a TAP cut in its second block", [&] { Bytes f = join({tapBlock(0, header), program}); f.resize(f.size() - 9); return f; }(),
         RefusalKind::damagedBlock, "TAP tape"},
        {"a TAP whose length word is beyond the file", join({tapBlock(0, header), {0xFF, 0xFF, 0xFF}}),
         RefusalKind::damagedBlock, "TAP tape"},
        {"a TZX of a text block", join({tzxStart, {0x30, 3}, text("abc")}), RefusalKind::noScreenInside, "TZX tape"},
        // Its length says 40 bytes; 21 follow.
        {"a TZX whose data block leaves the file", join({tzxStart, {0x10, 0, 0, 40, 0}, tapBlock(0, header)}),
         RefusalKind::damagedBlock, "TZX tape"},
        {"a TZX of version 2", join({text("ZXTape!"), {0x1A, 2, 0, 0x30, 3}, text("abc"), Bytes(7000, 0)}),
         RefusalKind::unknownKind, nullptr},
        {"an SZX without a screen", join({text("ZXST"), {1, 4, 0, 0}}), RefusalKind::noScreenInside, "SZX snapshot"},
        {"an SCL without files", join({text("SINCLAIR"), {0}, Bytes(4, 0)}), RefusalKind::noScreenInside, "SCL archive"},
        {"a DSK without a disk", join({text("MV - CPC"), Bytes(248, 0)}), RefusalKind::noScreenInside, "+3 disk"},
        {"7000 bytes of nothing known", Bytes(7000, 0x55), RefusalKind::unknownKind, nullptr},
    };
    for (const Case& c : cases) {
        const Bytes exact(c.file);
        const Refusal r = refusalOf(exact.data(), uint32_t(exact.size()));
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(std::string(r.container ? r.container : "-"), std::string(c.container ? c.container : "-")) << c.what;
    }
}

}  // namespace
