// Container files that are broken, hostile or odd, built from the published
// layouts: each is refused quietly, read only within its bytes (the native
// build runs under AddressSanitizer), or shown as the format allows.
#include <gtest/gtest.h>

#include <vector>

#include "container_files.h"
#include "containers/container_screen.h"
#include "foundation/file_data.h"
#include "screen_builder.h"

namespace {

uint32_t screensIn(const Bytes& file, ContainerScreen& screen, uint32_t index = 0) {
    // An exact-size copy: any read past the end is one past the allocation.
    std::vector<uint8_t> exact(file);
    return findContainerScreen(exact.data(), static_cast<uint32_t>(exact.size()), index, screen);
}

Bytes shownScreen(const ContainerScreen& screen) { return Bytes(screen.bytes, screen.bytes + 6912); }

// Version 2, 48K, with page 8 (the screen) as given and pages 4 and 5 plain.
Bytes z80With(const Bytes& screenPage, uint16_t length) {
    Bytes file = z80Version2Header(0, 0, 2);
    appendPageBlock(file, 4, Bytes(16384, 4), 0xFFFF);
    appendPageBlock(file, 8, screenPage, length);
    appendPageBlock(file, 5, Bytes(16384, 5), 0xFFFF);
    return file;
}

TEST(Z80Snapshot, PagesPlainOrCompressedAndTheBorder) {
    const Bytes page = randomBytes(16384, 600);
    ContainerScreen screen{};
    ASSERT_EQ(screensIn(z80With(page, 0xFFFF), screen), 1u);
    EXPECT_EQ(shownScreen(screen), Bytes(page.begin(), page.begin() + 6912));
    EXPECT_EQ(screen.size, 6913u);
    EXPECT_EQ(screen.bytes[6912], 2);
    const Bytes packed = compressRle(page);
    ASSERT_EQ(screensIn(z80With(packed, static_cast<uint16_t>(packed.size())), screen), 1u);
    EXPECT_EQ(shownScreen(screen), Bytes(page.begin(), page.begin() + 6912));
}

TEST(Z80Snapshot, Version1WithTheOldWritersFlagsByte) {
    Bytes file = z80Header(0x8000, 0xFF);  // read as 1: border 0, not compressed
    const Bytes ram = randomBytes(49152, 601);
    file.insert(file.end(), ram.begin(), ram.end());
    ContainerScreen screen{};
    ASSERT_EQ(screensIn(file, screen), 1u);
    EXPECT_EQ(shownScreen(screen), Bytes(ram.begin(), ram.begin() + 6912));
    EXPECT_EQ(screen.bytes[6912], 0);
}

TEST(Z80Snapshot, BrokenFilesAreRefused) {
    const Bytes page = randomBytes(16384, 602);
    const Bytes packed = compressRle(Bytes(16384, 0));
    Bytes overrun = packed;  // one more byte than a page
    overrun.insert(overrun.end(), {0xED, 0xED, 0x01, 0x00});
    Bytes repeated = z80With(page, 0xFFFF);
    appendPageBlock(repeated, 8, page, 0xFFFF);
    Bytes pastTheEnd = z80With(page, 0xFFFF);
    pastTheEnd.resize(pastTheEnd.size() - 1);
    Bytes longHeader = z80With(page, 0xFFFF);
    longHeader[30] = 40;
    Bytes unknownMachine = z80With(page, 0xFFFF);
    unknownMachine[34] = 5;  // no version 2 machine
    Bytes noScreenPage = z80Version2Header(0, 0, 0);
    appendPageBlock(noScreenPage, 4, page, 0xFFFF);
    Bytes v1Short = z80Header(0x8000, 0x20);
    const Bytes shortRam = compressRle(Bytes(49151, 7));
    v1Short.insert(v1Short.end(), shortRam.begin(), shortRam.end());
    v1Short.insert(v1Short.end(), {0x00, 0xED, 0xED, 0x00});
    Bytes v1NoMarker = z80Header(0x8000, 0x20);
    const Bytes ram = compressRle(Bytes(49152, 7));
    v1NoMarker.insert(v1NoMarker.end(), ram.begin(), ram.end());
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"a page that expands past 16 KB", z80With(overrun, static_cast<uint16_t>(overrun.size()))},
        {"a page that expands short of 16 KB", z80With(Bytes(100, 1), 100)},
        {"a page length past the end", z80With(page, 0xFFFE)},
        {"a page given twice", repeated},
        {"a file cut inside a page", pastTheEnd},
        {"an extra header of 40 bytes", longHeader},
        {"hardware mode 5 in version 2", unknownMachine},
        {"no screen page", noScreenPage},
        {"version 1 short of 48K", v1Short},
        {"version 1 without the end marker", v1NoMarker},
        {"a header alone", z80Header(0, 0)},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        ContainerScreen screen{};
        EXPECT_EQ(screensIn(c.file, screen), 0u) << c.name;
    }
}

// An SZX file of a 48K machine with page 5 stored as given.
Bytes szxWith(const Bytes& ramp, uint8_t border) { return szxFile(border, {ramp}); }

Bytes rampOf(const Bytes& page, bool compressed) { return szxRamp(5, page, compressed); }

TEST(SzxSnapshot, PagesInflateToExactlyOnePage) {
    const Bytes page = randomBytes(16384, 610);
    ContainerScreen screen{};
    ASSERT_EQ(screensIn(szxWith(rampOf(page, true), 0x0B), screen), 1u);
    EXPECT_EQ(shownScreen(screen), Bytes(page.begin(), page.begin() + 6912));
    EXPECT_EQ(screen.bytes[6912], 3) << "the border's three bits";
    Bytes shortPage(page.begin(), page.end() - 1), longPage(page);
    longPage.push_back(0);
    Bytes cutStream = rampOf(page, true);
    cutStream.resize(cutStream.size() / 2);
    Bytes pastTheEnd = szxWith(rampOf(page, false), 1);
    pastTheEnd.resize(pastTheEnd.size() - 1);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"inflates one byte short", szxWith(rampOf(shortPage, true), 1)},
        {"inflates one byte long", szxWith(rampOf(longPage, true), 1)},
        {"a stream cut in half", szxWith(cutStream, 1)},
        {"a plain page a byte short", szxWith(rampOf(shortPage, false), 1)},
        {"a block past the end", pastTheEnd},
        {"not a stream", szxWith(Bytes{1, 0, 5, 1, 2, 3}, 1)},
    };
    for (const auto& c : cases) {
        ContainerScreen refused{};
        EXPECT_EQ(screensIn(c.file, refused), 0u) << c.name;
    }
}

TEST(Tapes, WalksStopSafelyWhereverLengthsPoint) {
    const Bytes screen = randomBytes(6912, 620);
    Bytes before = tzxHeader();
    appendStandardBlock(before, flagged(screen));
    Bytes wrapping = before;  // custom info whose length wraps a 32-bit sum
    wrapping.push_back(0x35);
    wrapping.insert(wrapping.end(), 16, 'x');
    wrapping.insert(wrapping.end(), {0xF0, 0xFF, 0xFF, 0xFF});
    Bytes after = tzxHeader();
    after.insert(after.end(), {0x35});
    after.insert(after.end(), 16, 'x');
    after.insert(after.end(), {0xF0, 0xFF, 0xFF, 0xFF});
    appendStandardBlock(after, flagged(screen));
    Bytes emptyChain = tzxHeader();
    emptyChain.insert(emptyChain.end(), 100000, 0x22);  // group ends, each an ID alone
    appendStandardBlock(emptyChain, flagged(screen));
    Bytes unknownId = tzxHeader();
    unknownId.insert(unknownId.end(), {0x4B, 3, 0, 0, 0, 1, 2, 3});  // skipped by its own length
    appendStandardBlock(unknownId, flagged(screen));
    Bytes tap = {0x02, 0x1B};
    const Bytes payload = flagged(screen);
    tap.insert(tap.end(), payload.begin(), payload.end());
    Bytes tapTrailing = tap;
    tapTrailing.push_back(0);
    Bytes tapCut = tap;  // its block's length says one byte more than is there
    tapCut.pop_back();
    Bytes tzxCut = before;
    tzxCut.resize(tzxCut.size() - 100);
    const struct {
        const char* name;
        Bytes file;
        uint32_t screens;
    } cases[] = {
        {"a length that wraps, after the screen", wrapping, 1},
        {"a length that wraps, before it", after, 0},
        {"a hundred thousand empty blocks", emptyChain, 1},
        {"an ID defined later than the reader", unknownId, 1},
        {"a TAP block", tap, 1},
        {"a TAP with a byte after its last block", tapTrailing, 0},
        {"a TAP cut inside its last block", tapCut, 0},
        {"a TZX cut inside its screen block", tzxCut, 0},
        {"a TZX header alone", tzxHeader(), 0},
    };
    for (const auto& c : cases) {
        ContainerScreen shown{};
        EXPECT_EQ(screensIn(c.file, shown), c.screens) << c.name;
        if (c.screens) {
            EXPECT_EQ(shownScreen(shown), screen) << c.name;
        }
    }
}

TEST(Plus3Dos, OnlyACodeFileWhoseLengthsAgreeKeepsItsData) {
    const struct {
        const char* name;
        Bytes file;
        size_t fileBytes;  // the file cut or padded to this
        uint32_t size;     // what is left for the layouts
    } cases[] = {
        {"SCREEN$", plus3DosFile(3, 6912, 7040), 7040, 6912},
        {"rounded up by the disk", plus3DosFile(3, 6912, 7040), 7168, 6912},
        {"BASIC", plus3DosFile(0, 6912, 7040), 7040, 0},
        {"a total that is not header and data", plus3DosFile(3, 6912, 7000), 7000, 0},
        {"a total past the file", plus3DosFile(3, 6912, 7040), 7000, 0},
    };
    for (const auto& c : cases) {
        Bytes bytes = c.file;
        bytes.resize(c.fileBytes, 0x1A);
        FileData file{};
        stripHobetaHeader(file, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        stripPlus3DosHeader(file);
        EXPECT_EQ(file.size, c.size) << c.name;
        if (c.size) {
            EXPECT_EQ(file.data, bytes.data() + 128) << c.name;
        }
    }
    Bytes damaged = plus3DosFile(3, 6912, 7040);
    damaged[127] ^= 1;
    FileData file{};
    stripHobetaHeader(file, damaged.data(), 7040, false);
    stripPlus3DosHeader(file);
    EXPECT_EQ(file.size, 7040u) << "no header: the bytes as they are";
}

}  // namespace
