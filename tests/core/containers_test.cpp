// Container files that are broken, hostile or odd, built from the published
// layouts: each is refused quietly, read only within its bytes (the native
// build runs under AddressSanitizer), or shown as the format allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "container_files.h"
#include "containers/container_screen.h"
#include "foundation/file_data.h"
#include "screen_builder.h"

namespace {

uint32_t screensIn(const Bytes& file, ContainerScreen& screen, uint32_t index = 0) {
    // An exact-size copy: any read past the end is one past the allocation.
    std::vector<uint8_t> exact(file);
    return findContainerScreen(exact.data(), static_cast<uint32_t>(exact.size()), index, screen, viewerPictures());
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
    Bytes trailing = compressRle(page);  // a page's code, then a byte more
    trailing.push_back(0x00);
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
    // libspectrum refuses these too: bytes after the last page block, or
    // after a plain version 1 body, are no part of a snapshot.
    auto after = [](Bytes file, const Bytes& more) {
        file.insert(file.end(), more.begin(), more.end());
        return file;
    };
    Bytes version3 = z80PagedHeader(54, 0, 0, 2);
    appendPageBlock(version3, 4, Bytes(16384, 4), 0xFFFF);
    appendPageBlock(version3, 5, Bytes(16384, 5), 0xFFFF);
    appendPageBlock(version3, 8, page, 0xFFFF);
    Bytes v1Plain = z80Header(0x8000, 2 << 1);
    v1Plain.resize(30 + 49152, 0x11);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"a page that expands past 16 KB", z80With(overrun, static_cast<uint16_t>(overrun.size()))},
        {"a page that expands short of 16 KB", z80With(Bytes(100, 1), 100)},
        {"a page's code with a byte after its 16 KB", z80With(trailing, static_cast<uint16_t>(trailing.size()))},
        {"a page length past the end", z80With(page, 0xFFFE)},
        {"a page given twice", repeated},
        {"a file cut inside a page", pastTheEnd},
        {"an extra header of 40 bytes", longHeader},
        {"hardware mode 5 in version 2", unknownMachine},
        {"no screen page", noScreenPage},
        {"version 1 short of 48K", v1Short},
        {"version 1 without the end marker", v1NoMarker},
        {"a byte after version 2's last page block", after(z80With(page, 0xFFFF), {0x00})},
        {"two bytes after version 2's last page block", after(z80With(page, 0xFFFF), {0x00, 0x00})},
        {"a byte after version 3's last page block, the screen's", after(version3, {0xFF})},
        {"two bytes after version 3's last page block, the screen's", after(version3, {0xFF, 0xFF})},
        {"a byte after a plain version 1 body", after(v1Plain, {0x00})},
        {"16 KB after a plain version 1 body", after(v1Plain, Bytes(16384, 0))},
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
    Bytes majorVersion2 = szxWith(rampOf(page, false), 1);
    majorVersion2[4] = 2;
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
        {"a plain page a byte long", szxWith(rampOf(longPage, false), 1)},
        {"a format of major version 2", majorVersion2},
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
    // Custom info and an unknown ID whose four-byte lengths have their top
    // byte set: far past the file, though their low three bytes are not.
    Bytes topByte = tzxHeader();
    topByte.push_back(0x35);
    topByte.insert(topByte.end(), 16, 'x');
    topByte.insert(topByte.end(), {0x05, 0x00, 0x00, 0x01, 1, 2, 3, 4, 5});
    appendStandardBlock(topByte, flagged(screen));
    Bytes unknownTopByte = tzxHeader();
    unknownTopByte.insert(unknownTopByte.end(), {0x4B, 0x03, 0x00, 0x00, 0x01, 1, 2, 3});
    appendStandardBlock(unknownTopByte, flagged(screen));
    Bytes emptyChain = tzxHeader();
    emptyChain.insert(emptyChain.end(), 100000, 0x22);  // group ends, each an ID alone
    appendStandardBlock(emptyChain, flagged(screen));
    Bytes unknownId = tzxHeader();
    unknownId.insert(unknownId.end(), {0x4B, 3, 0, 0, 0, 1, 2, 3});  // skipped by its own length
    appendStandardBlock(unknownId, flagged(screen));
    Bytes tap;
    appendTapBlock(tap, flagged(screen));
    Bytes bigTurbo = tzxHeader(), bigPureData = tzxHeader();  // lengths of three bytes
    appendTurboBlock(bigTurbo, Bytes(70000, 0xFF));
    appendStandardBlock(bigTurbo, flagged(screen));
    appendPureDataBlock(bigPureData, Bytes(70000, 0xFF));
    appendStandardBlock(bigPureData, flagged(screen));
    Bytes tapTrailing = tap;
    tapTrailing.push_back(0);
    Bytes tapCut = tap;  // its block's length says one byte more than is there
    tapCut.pop_back();
    Bytes noEof = before;  // "ZXTape!" without its 0x1A: no TZX, and no TAP either
    noEof[7] = ' ';
    Bytes lengthCutToTwo = before, lengthCutToThree = before;  // a standard block's pause, its length not all there
    lengthCutToTwo.insert(lengthCutToTwo.end(), {0x10, 0xE8, 0x03});
    lengthCutToThree.insert(lengthCutToThree.end(), {0x10, 0xE8, 0x03, 0x05});
    Bytes tzxCut = before, tzxCutByOne = before;
    tzxCut.resize(tzxCut.size() - 100);
    tzxCutByOne.pop_back();
    const struct {
        const char* name;
        Bytes file;
        uint32_t screens;
    } cases[] = {
        {"a length that wraps, after the screen", wrapping, 1},
        {"a length that wraps, before it", after, 0},
        {"custom info 16 MiB long, before it", topByte, 0},
        {"an unknown block 16 MiB long, before it", unknownTopByte, 0},
        {"a hundred thousand empty blocks", emptyChain, 1},
        {"an ID defined later than the reader", unknownId, 1},
        {"a TAP block", tap, 1},
        {"a turbo block of 70000 bytes before", bigTurbo, 1},
        {"a pure-data block of 70000 bytes before", bigPureData, 1},
        {"a TAP with a byte after its last block", tapTrailing, 0},
        {"a TAP cut inside its last block", tapCut, 0},
        {"a TZX cut inside its screen block", tzxCut, 0},
        {"a TZX whose screen block lacks its last byte", tzxCutByOne, 0},
        {"a standard block's two bytes at the end, after the screen", lengthCutToTwo, 1},
        {"a standard block's three bytes at the end, after the screen", lengthCutToThree, 1},
        {"a TZX header alone", tzxHeader(), 0},
        {"a TZX signature without its 0x1A", noEof, 0},
    };
    for (const auto& c : cases) {
        ContainerScreen shown{};
        EXPECT_EQ(screensIn(c.file, shown), c.screens) << c.name;
        if (c.screens) {
            EXPECT_EQ(shownScreen(shown), screen) << c.name;
        }
    }
}

// Each block ID that carries no screen, before the screen's block: a wrong
// length for any of them loses the screen.
TEST(Tapes, EveryOtherBlockIdIsSkippedByItsOwnLength) {
    const Bytes screen = randomBytes(6912, 630);
    for (uint8_t id : tzxOtherBlockIds) {
        ContainerScreen shown{};
        ASSERT_EQ(screensIn(tzxWithBlockBeforeScreen(id, screen), shown), 1u) << "ID " << std::hex << int(id);
        EXPECT_EQ(shownScreen(shown), screen) << "ID " << std::hex << int(id);
    }
}

// A standard block's length counts its flag and checksum, so only 6914 and
// 6978 hold a screen there; a turbo or pure-data block may hold a custom
// loader's bytes without either, so 6912 and 6976 do too.
TEST(Tapes, WhichPayloadLengthsAreScreensInEachBlockKind) {
    enum Kind { tap, standard, turbo, pureData };
    const Bytes screen = randomBytes(6976, 631);
    const Bytes standardScreen(screen.begin(), screen.begin() + 6912);
    const struct {
        Kind kind;
        bool ulaPlus, withFlag;
        bool shown;
    } cases[] = {
        {tap, false, true, true},        {tap, false, false, false},      {tap, true, true, true},
        {tap, true, false, false},       {standard, false, true, true},   {standard, false, false, false},
        {standard, true, true, true},    {standard, true, false, false},  {turbo, false, true, true},
        {turbo, false, false, true},     {turbo, true, true, true},       {turbo, true, false, true},
        {pureData, false, true, true},   {pureData, false, false, true},  {pureData, true, false, true},
        {pureData, true, true, true},
    };
    for (const auto& c : cases) {
        const Bytes& data = c.ulaPlus ? screen : standardScreen;
        const Bytes payload = c.withFlag ? flagged(data) : data;
        Bytes file = c.kind == tap ? Bytes() : tzxHeader();
        if (c.kind == tap) appendTapBlock(file, payload);
        if (c.kind == standard) appendStandardBlock(file, payload);
        if (c.kind == turbo) appendTurboBlock(file, payload);
        if (c.kind == pureData) appendPureDataBlock(file, payload);
        const std::string name = "kind " + std::to_string(c.kind) + " length " + std::to_string(payload.size());
        ContainerScreen shown{};
        ASSERT_EQ(screensIn(file, shown), c.shown ? 1u : 0u) << name;
        if (c.shown) {
            EXPECT_EQ(Bytes(shown.bytes, shown.bytes + shown.size), data) << name;
        }
    }
}

// A CODE file on tape: its header block (type 3, the length and the start)
// and its data block, flag 0xFF.
void appendCodeFile(Bytes& tap, uint16_t start, const Bytes& data, uint8_t type = 3) {
    appendTapBlock(tap, tapeHeader(type, "part", uint16_t(data.size()), start));
    appendTapBlock(tap, flagged(data));
}

// A TZX tape written block by block: CODE files by name, start and data,
// a BASIC loader's lines, and blocks without data.
struct TestTape {
    Bytes tzx = tzxHeader();

    TestTape& code(const std::string& name, uint16_t start, const Bytes& data) {
        appendStandardBlock(tzx, tapeHeader(3, name, uint16_t(data.size()), start));
        appendStandardBlock(tzx, flagged(data));
        return *this;
    }
    TestTape& program(const std::vector<Bytes>& lines) {
        Bytes text;
        for (const Bytes& line : lines) text.insert(text.end(), line.begin(), line.end());
        appendStandardBlock(tzx, tapeHeader(0, "loader", uint16_t(text.size()), 10, uint16_t(text.size())));
        appendStandardBlock(tzx, flagged(text));
        return *this;
    }
    // A Timex screen's halves where the display has them.
    TestTape& halves(const Bytes& bitmap, const Bytes& second) {
        return code("p", 16384, bitmap).code("p", 24576, second);
    }
    TestTape& block(const Bytes& whole) {
        tzx.insert(tzx.end(), whole.begin(), whole.end());
        return *this;
    }
};

using Screens = std::vector<std::pair<Bytes, std::string>>;

Screens tapeScreens(const Bytes& tape) {
    Screens got;
    ContainerScreen screen{};
    const uint32_t count = screensIn(tape, screen);
    for (uint32_t i = 0; i < count; ++i) {
        screensIn(tape, screen, i);
        got.emplace_back(Bytes(screen.bytes, screen.bytes + screen.size), screen.extension);
    }
    return got;
}

Bytes joinedBytes(const Bytes& first, const Bytes& second) {
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    return both;
}

// Screens saved as CODE files in parts, joined where they load: a standard
// screen's bitmap and attributes, from parts that lie within it, each set
// that completes it a screen; a Timex screen's two halves (0x4000 and
// 0x6000), shown as hi-colour and as hi-res, in either order. A slice of a
// larger block is never a part, however much of the display it covers.
TEST(Tapes, ScreensJoinedFromCodeFiles) {
    const Bytes memory = randomBytes(16384, 660);  // what 0x4000-0x7FFF hold when all is loaded
    auto part = [&](uint16_t start, size_t length) {
        return Bytes(memory.begin() + (start - 0x4000), memory.begin() + (start - 0x4000) + length);
    };
    Bytes timex(memory.begin(), memory.begin() + 6144);
    timex.insert(timex.end(), memory.begin() + 0x2000, memory.begin() + 0x2000 + 6144);
    const Bytes standard = part(0x4000, 6912);
    const struct {
        const char* what;
        std::vector<std::pair<uint16_t, size_t>> parts;  // start and length of each CODE file
        Screens screens;
    } cases[] = {
        {"bitmap and attributes", {{0x4000, 6144}, {0x5800, 768}}, {{standard, ""}}},
        {"attributes first, in three parts", {{0x5800, 768}, {0x4000, 2048}, {0x4800, 4096}}, {{standard, ""}}},
        {"a Timex screen's halves", {{0x4000, 6144}, {0x6000, 6144}}, {{timex, "shc"}, {timex, "shr"}}},
        {"the second half first", {{0x6000, 6144}, {0x4000, 6144}}, {{timex, "shc"}, {timex, "shr"}}},
        {"two whole screens, each a screen by its length only",
         {{0x4000, 6912}, {0x6000, 6912}},
         {{standard, ""}, {part(0x6000, 6912), ""}}},
        {"one block over both halves", {{0x4000, 14336}}, {}},
        {"a loader of 16384 bytes at 16138, after a screen", {{0x4000, 6912}, {16138, 16384}}, {{standard, ""}}},
        {"a 48K block at 16384", {{0x4000, 49152}}, {}},
        {"a block from below the screen, then attributes", {{0x3000, 4096 + 6144}, {0x5800, 768}}, {}},
        {"a short block from below the screen, then attributes", {{0x3F00, 256 + 6144}, {0x5800, 768}}, {}},
        {"attributes, then a bitmap from a byte below the screen", {{0x5800, 768}, {0x3FFF, 1 + 6144}}, {}},
        {"a bitmap, then attributes that end a byte past the screen", {{0x4000, 6144}, {0x5801, 768}}, {}},
        {"a bitmap, then a block from the attributes past 0x7FFF", {{0x4000, 6144}, {0x5800, 0x2900}}, {}},
        {"a bitmap, then 4096 bytes from the attributes on", {{0x4000, 6144}, {0x5800, 4096}}, {}},
        {"a bitmap, 6144 bytes at 0xF000 (past 0xFFFF), then attributes",
         {{0x4000, 6144}, {0xF000, 6144}, {0x5800, 768}},
         {{standard, ""}}},
        {"a part missing", {{0x4000, 6144}, {0x6000, 6143}}, {}},
        {"a part after the halves", {{0x4000, 6144}, {0x6000, 6144}, {0x4000, 100}}, {{timex, "shc"}, {timex, "shr"}}},
        {"bitmap and attributes twice", {{0x4000, 6144}, {0x5800, 768}, {0x4000, 6144}, {0x5800, 768}},
         {{standard, ""}, {standard, ""}}},
        {"a Timex screen's halves twice", {{0x4000, 6144}, {0x6000, 6144}, {0x4000, 6144}, {0x6000, 6144}},
         {{timex, "shc"}, {timex, "shr"}, {timex, "shc"}, {timex, "shr"}}},
        {"nothing at the screen", {{0x8000, 6000}, {0x2000, 0x2000}}, {}},
    };
    for (const auto& c : cases) {
        Bytes tap;
        for (const auto& [start, length] : c.parts) {
            Bytes data = start >= 0x4000 && start + length <= 0x8000 ? part(start, length) : Bytes(length, 0x55);
            if (start < 0x4000 && start + length >= 0x4000 + 6144)
                std::copy(memory.begin(), memory.begin() + 6144, data.begin() + (0x4000 - start));
            appendCodeFile(tap, start, data);
        }
        EXPECT_EQ(tapeScreens(tap), c.screens) << c.what;
    }
    // Overlapping parts: the later wins, as on the machine.
    Bytes tap;
    appendCodeFile(tap, 0x4000, Bytes(6144, 0x11));
    appendCodeFile(tap, 0x4000, part(0x4000, 4096));
    appendCodeFile(tap, 0x5000, part(0x5000, 2816));
    ContainerScreen screen{};
    ASSERT_EQ(screensIn(tap, screen), 1u);
    EXPECT_EQ(Bytes(screen.bytes, screen.bytes + 6912), standard);
}

// Which pairs of 6144-byte CODE files are a Timex screen: two neighbours
// (a pause or a text between at most) told by their start addresses
// (0x4000 and 0x6000) or by names of one stem whose endings mark the halves;
// in the mode of the last program before them, `OUT 255,2` hi-colour and
// `OUT 255,6 + 8 * ink` hi-res, both when it chose neither. And a CODE file
// of 13824 bytes: two screens.
TEST(Tapes, TimexHalvesAndDoubleScreens) {
    const Bytes a = randomBytes(6144, 670), b = randomBytes(6144, 671), other = randomBytes(6144, 672);
    const Bytes first = randomBytes(6912, 673), second = randomBytes(6912, 674);
    const Bytes ab = joinedBytes(a, b), hiRes46 = joinedBytes(ab, {46}), hiRes30 = joinedBytes(ab, {30});
    const Screens both = {{ab, "shc"}, {ab, "shr"}}, none;
    const Bytes pause = {0x20, 0xE8, 0x03}, text = {0x30, 3, 'a', 'b', 'c'}, message = {0x31, 5, 3, 'a', 'b', 'c'};
    Bytes turbo;
    appendTurboBlock(turbo, flagged(Bytes(100, 7)));
    const Bytes out2 = basicLine(10, basicOut(255, 2)), out46 = basicLine(20, basicOut(255, 46));
    auto tokens = [](std::initializer_list<Bytes> parts) {
        Bytes joined;
        for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
        return joined;
    };
    Bytes cutLine = basicLine(10, basicOut(255, 2));
    cutLine[3] = 0x02;  // its length claims 512 more bytes than the program has
    // Last on the tape, so that a read past the program's bytes and its
    // checksum leaves the file: a line whose length claims four bytes more
    // than there are, and one that ends inside OUT 255's stored number,
    // a byte short of its five bytes.
    Bytes fourShort = basicLine(10, {0xF5});
    fourShort[2] += 4;
    Bytes cutNumber = basicLine(10, basicOut(255, 2));
    cutNumber.resize(4 + 1 + 3 + 1 + 4);
    Screens slideshow;
    TestTape slides;
    slides.program({out2});
    for (int i = 0; i < 60; ++i) {
        const Bytes bitmap = randomBytes(6144, 700 + 2 * i), attributes = randomBytes(6144, 701 + 2 * i);
        const std::string stem = "s" + std::to_string(i);
        slides.code(stem + ".bmp", 32768, bitmap).code(stem + ".atr", 38912, attributes);
        slideshow.emplace_back(joinedBytes(bitmap, attributes), "shc");
    }
    const struct {
        const char* what;
        Bytes tape;
        Screens screens;
    } cases[] = {
        {"halves at the display's addresses", TestTape().halves(a, b).tzx, both},
        {"the second half first", TestTape().code("p", 24576, b).code("p", 16384, a).tzx, both},
        {"named .atr then .bmp at save addresses",
         TestTape().code("n.atr", 38912, b).code("n.bmp", 32768, a).tzx, both},
        {"named .BMP then .ATR", TestTape().code("P.BMP", 32768, a).code("P.ATR", 38912, b).tzx, both},
        {"named .0 and .1", TestTape().code("x.0", 32768, a).code("x.1", 40960, b).tzx, both},
        {"stems that differ", TestTape().code("a.bmp", 32768, a).code("b.atr", 38912, b).tzx, none},
        {"a stem that goes on", TestTape().code("pic.bmp", 32768, a).code("pic1.atr", 38912, b).tzx, none},
        {"endings of two kinds", TestTape().code("x.bmp", 32768, a).code("x.1", 38912, b).tzx, none},
        {"two bitmaps by name", TestTape().code("x.bmp", 32768, a).code("x.bmp", 38912, b).tzx, none},
        {"other endings", TestTape().code("x.scr", 32768, a).code("x.dat", 38912, b).tzx, none},
        {"Prism planes, all at 16384",
         TestTape().code("satanb.scr", 16384, a).code("satanr.scr", 16384, b).code("satang.scr", 16384, a)
             .code("satani.scr", 16384, b).tzx,
         none},
        {"Prism planes in paged memory",
         TestTape().code("vram3", 57344, a).code("vram2", 49152, b).code("vram1", 57344, a).code("vram0", 40000, b).tzx,
         none},
        {"a pause and a text between",
         TestTape().code("p", 16384, a).block(pause).block(text).code("p", 24576, b).tzx, both},
        {"a message between", TestTape().code("p", 16384, a).block(message).code("p", 24576, b).tzx, none},
        {"another file between",
         TestTape().code("p", 16384, a).code("q", 32768, Bytes(100, 3)).code("p", 24576, b).tzx, none},
        {"a program between", TestTape().code("p", 16384, a).program({out2}).code("p", 24576, b).tzx, none},
        {"a block without a header between",
         TestTape().code("p", 16384, a).block({0x10, 0xE8, 0x03, 3, 0, 0xFF, 9, 0xF6}).code("p", 24576, b).tzx, none},
        {"a turbo block between", TestTape().code("p", 16384, a).block(turbo).code("p", 24576, b).tzx, none},
        {"a header without its data between",
         [&] {
             TestTape tape;
             tape.code("p", 16384, a);
             appendStandardBlock(tape.tzx, tapeHeader(3, "lost", 100, 32768));
             return tape.code("p", 24576, b).tzx;
         }(),
         none},
        {"a half one byte short", TestTape().halves(Bytes(a.begin(), a.end() - 1), b).tzx, none},
        {"a half without a partner, then a pair",
         TestTape().code("p", 16384, other).halves(a, b).tzx, both},
        {"a pair, then a half that was in it", TestTape().halves(a, b).code("p", 24576, b).tzx, both},
        {"a loader's OUT 255,2: hi-colour", TestTape().program({out2}).halves(a, b).tzx,
         {{ab, "shc"}}},
        {"a loader's OUT 255,46: hi-res, cyan ink",
         TestTape().program({out46}).halves(a, b).tzx, {{hiRes46, ""}}},
        {"both modes, and the first hi-res ink",
         TestTape().program({out2, basicLine(20, tokens({basicOut(255, 30), {':'}, basicOut(255, 46)}))})
             .halves(a, b).tzx,
         {{ab, "shc"}, {hiRes30, ""}}},
        {"OUT 255 , 2 typed with spaces",
         TestTape().program({basicLine(10, tokens({{0xDF, ' '}, basicNumber(255), {' ', ',', ' '}, basicNumber(2), {' '}}))})
             .halves(a, b).tzx,
         {{ab, "shc"}}},
        {"OUT 255,66: hi-colour with interrupts off",
         TestTape().program({basicLine(10, basicOut(255, 66))}).halves(a, b).tzx, {{ab, "shc"}}},
        {"OUT 255,0: neither", TestTape().program({basicLine(10, basicOut(255, 0))}).halves(a, b).tzx,
         both},
        {"OUT 254,2, the border", TestTape().program({basicLine(10, basicOut(254, 2))}).halves(a, b).tzx,
         both},
        {"OUT 255,2 in a REM", TestTape().program({basicLine(10, tokens({{0xEA}, basicOut(255, 2)}))}).halves(a, b).tzx,
         both},
        {"OUT 255,2 in quotes",
         TestTape().program({basicLine(10, tokens({{0xF5, '"'}, basicOut(255, 2), {':', '"'}}))}).halves(a, b).tzx,
         both},
        {"OUT 255,2 after PRINT 34, whose stored bytes hold a quote's",
         TestTape().program({basicLine(10, tokens({{0xF5}, basicNumber(34), {':'}, basicOut(255, 2)}))})
             .halves(a, b).tzx,
         {{ab, "shc"}}},
        {"OUT 255,258, out of range", TestTape().program({basicLine(10, basicOut(255, 258))}).halves(a, b).tzx, both},
        {"OUT 255+2, no value", TestTape().program({basicLine(10, tokens({{0xDF}, basicNumber(255), {'+'}, basicNumber(2)}))})
             .halves(a, b).tzx,
         both},
        {"OUT 255,2+1, an expression",
         TestTape().program({basicLine(10, tokens({basicOut(255, 2), {'+'}, basicNumber(1)}))}).halves(a, b).tzx,
         both},
        {"OUT 255,2 where the variables lie (a line number past 9999)",
         TestTape().program({basicLine(10, {0xF5}), basicLine(0x4100, basicOut(255, 2))}).halves(a, b).tzx,
         both},
        {"OUT 255,2 in a line longer than the program", TestTape().program({cutLine}).halves(a, b).tzx,
         {{ab, "shc"}}},
        {"a last line four bytes longer than the tape", TestTape().program({fourShort}).tzx, none},
        {"OUT 255 cut inside its stored number, at the tape's end", TestTape().program({cutNumber}).tzx, none},
        {"OUT 255,2 in the program before the last",
         TestTape().program({out2}).program({basicLine(10, {0xF5})}).halves(a, b).tzx, both},
        {"OUT 255,2 in a program after the halves",
         TestTape().halves(a, b).program({out2}).tzx, both},
        {"sixty pictures, in tape order", slides.tzx, slideshow},
        {"a 13824-byte CODE file: two screens", TestTape().code("1AND2", 32768, joinedBytes(first, second)).tzx,
         {{first, ""}, {second, ""}}},
        {"a 12288-byte CODE file at the display", TestTape().code("tx", 16384, ab).tzx, both},
        {"a 12288-byte CODE file at the display after OUT 255,2",
         TestTape().program({out2}).code("tx", 16384, ab).tzx, {{ab, "shc"}}},
        {"a 12289-byte CODE file at the display: hi-res and its port byte",
         TestTape().program({out2}).code("tx", 16384, hiRes46).tzx, {{hiRes46, ""}}},
        {"a 12288-byte CODE file elsewhere", TestTape().code("tx", 32768, ab).tzx, none},
        {"13824 bytes without a header",
         [&] {
             TestTape tape;
             appendStandardBlock(tape.tzx, flagged(joinedBytes(first, second)));
             return tape.tzx;
         }(),
         none},
    };
    for (const auto& c : cases) EXPECT_EQ(tapeScreens(c.tape), c.screens) << c.what;
}

// Only a CODE file's data block right after its header is a part: a
// bitmap at 0x4000, then the attributes' header and data as each case
// writes them.
TEST(Tapes, WhatIsNoPart) {
    const Bytes bitmap = randomBytes(6144, 661), attributes = randomBytes(768, 662);
    const struct {
        const char* what;
        std::function<void(Bytes& header, Bytes& between, Bytes& data)> change;
        uint32_t screens;
    } cases[] = {
        {"the attributes' file as it is", [](Bytes&, Bytes&, Bytes&) {}, 1},
        {"a program's header", [](Bytes& header, Bytes&, Bytes&) { header[1] = 0; }, 0},
        {"a character array's header", [](Bytes& header, Bytes&, Bytes&) { header[1] = 2; }, 0},
        {"a 19-byte block flagged as data, not a header", [](Bytes& header, Bytes&, Bytes&) { header[0] = 0xFF; }, 0},
        {"another block before the data",
         [](Bytes&, Bytes& between, Bytes&) { appendTapBlock(between, flagged(Bytes(100, 1))); }, 0},
        {"a block of the data's length flagged as a header", [](Bytes&, Bytes&, Bytes& data) { data[0] = 0x00; }, 0},
        {"a data block of another length", [](Bytes& header, Bytes&, Bytes&) { header[12] = 0x01; }, 0},  // 769
        {"a data block longer than its header says",
         [](Bytes& header, Bytes&, Bytes&) { header[12] = 0xFF, header[13] = 0x02; }, 0},  // 767
    };
    for (const auto& c : cases) {
        Bytes tap;
        appendCodeFile(tap, 0x4000, bitmap);
        Bytes header = tapeHeader(3, "attributes", 768, 0x5800), between, data = flagged(attributes);
        c.change(header, between, data);
        appendTapBlock(tap, header);
        tap.insert(tap.end(), between.begin(), between.end());
        appendTapBlock(tap, data);
        ContainerScreen screen{};
        EXPECT_EQ(screensIn(tap, screen), c.screens) << c.what;
    }
}

// Real pages very often end in zeros: a run that ends a page, or the last
// page of the file, or a version 1 body just before its end marker, is read
// to its last byte and no further.
TEST(Z80Snapshot, RunsThatEndAPageOrTheFile) {
    Bytes page = randomBytes(16384, 640);
    std::fill(page.end() - 300, page.end(), 0);
    const Bytes packed = compressRle(page);
    ASSERT_EQ(Bytes(packed.end() - 4, packed.end()), (Bytes{0xED, 0xED, 300 - 255, 0x00})) << "ends in a run";
    Bytes lastPage = z80Version2Header(0, 0, 3);
    lastPage[12] |= 0x11;  // R's bit 7 and SamRom paged beside the border
    appendPageBlock(lastPage, 4, Bytes(16384, 4), 0xFFFF);
    appendPageBlock(lastPage, 5, Bytes(16384, 5), 0xFFFF);
    appendPageBlock(lastPage, 8, packed, static_cast<uint16_t>(packed.size()));
    Bytes literalEnd = page;  // a run, then 15 bytes that no code covers
    for (int i = 0; i < 15; ++i) literalEnd[16384 - 15 + i] = static_cast<uint8_t>(1 + i);
    const Bytes literalPacked = compressRle(literalEnd);
    Bytes lastLiterals = z80Version2Header(0, 0, 2);
    appendPageBlock(lastLiterals, 4, Bytes(16384, 4), 0xFFFF);
    appendPageBlock(lastLiterals, 5, Bytes(16384, 5), 0xFFFF);
    appendPageBlock(lastLiterals, 8, literalPacked, static_cast<uint16_t>(literalPacked.size()));
    Bytes ram = randomBytes(49152, 641);
    std::fill(ram.begin(), ram.begin() + 6912, 0x47);  // the screen itself a run
    std::fill(ram.end() - 1000, ram.end(), 0);
    Bytes v1 = z80Header(0x8000, (6 << 1) | 0x20 | 0x11);
    const Bytes body = compressRle(ram);
    v1.insert(v1.end(), body.begin(), body.end());
    v1.insert(v1.end(), {0x00, 0xED, 0xED, 0x00});
    Bytes v1Plain = z80Header(0x8000, 1 << 1);
    v1Plain.resize(30 + ram.size());  // an insert here trips GCC's bounds warning
    std::copy(ram.begin(), ram.end(), v1Plain.begin() + 30);
    // A page whose code ends in ED ED n, a run cut to three bytes, at the
    // file's end: they are three bytes of the page, which ends there.
    // (libspectrum takes a value for the run from past the end; the screen
    // it shows is the same, the page's first 6912 bytes.)
    Bytes cutPage = randomBytes(16384, 642);
    for (size_t i = 0; i < 16384; ++i) cutPage[i] = static_cast<uint8_t>(cutPage[i] == 0xED ? 0 : cutPage[i]);
    cutPage[16381] = cutPage[16382] = 0xED;
    cutPage[16383] = 3;
    Bytes cutCode = compressRle(Bytes(cutPage.begin(), cutPage.end() - 3));
    cutCode.insert(cutCode.end(), {0xED, 0xED, 3});
    Bytes cutRun = z80Version2Header(0, 0, 5);
    appendPageBlock(cutRun, 4, Bytes(16384, 4), 0xFFFF);
    appendPageBlock(cutRun, 5, Bytes(16384, 5), 0xFFFF);
    appendPageBlock(cutRun, 8, cutCode, static_cast<uint16_t>(cutCode.size()));
    const struct {
        const char* name;
        Bytes file;
        Bytes screen;
        uint8_t border;
    } cases[] = {
        {"a compressed screen page last in the file", lastPage, Bytes(page.begin(), page.begin() + 6912), 3},
        {"a page ending in 15 literal bytes, last in the file", lastLiterals,
         Bytes(literalEnd.begin(), literalEnd.begin() + 6912), 2},
        {"version 1 ending in a run and its marker", v1, Bytes(ram.begin(), ram.begin() + 6912), 6},
        {"version 1 plain to the file's last byte", v1Plain, Bytes(ram.begin(), ram.begin() + 6912), 1},
        {"a page ending in a run cut to ED ED n, last in the file", cutRun,
         Bytes(cutPage.begin(), cutPage.begin() + 6912), 5},
    };
    for (const auto& c : cases) {
        ContainerScreen shown{};
        ASSERT_EQ(screensIn(c.file, shown), 1u) << c.name;
        EXPECT_EQ(shownScreen(shown), c.screen) << c.name;
        EXPECT_EQ(shown.size, 6913u) << c.name;
        EXPECT_EQ(shown.bytes[6912], c.border) << c.name;
    }
}

// The SLT extension's marker, directory and data after the last page are
// no pages: the walk ends there with the screen it has.
TEST(Z80Snapshot, TheSltExtensionEndsTheWalk) {
    const Bytes screenPage = randomBytes(16384, 650), otherScreen = randomBytes(6912, 651);
    auto version3 = [&](uint8_t mode, uint8_t port7ffd, bool withScreenPage) {
        Bytes file = z80PagedHeader(54, mode, port7ffd, 4);
        appendPageBlock(file, 4, Bytes(16384, 4), 0xFFFF);
        const Bytes packed = compressRle(screenPage);
        if (withScreenPage) appendPageBlock(file, port7ffd & 8 ? 10 : 8, packed, static_cast<uint16_t>(packed.size()));
        appendPageBlock(file, 5, Bytes(16384, 5), 0xFFFF);
        appendSltExtension(file, Bytes(300, 0xED), otherScreen);
        return file;
    };
    ContainerScreen shown{};
    ASSERT_EQ(screensIn(version3(0, 0, true), shown), 1u) << "48K";
    EXPECT_EQ(shownScreen(shown), Bytes(screenPage.begin(), screenPage.begin() + 6912));
    ASSERT_EQ(screensIn(version3(4, 0x18, true), shown), 1u) << "128K, bank 7 shown";
    EXPECT_EQ(shownScreen(shown), Bytes(screenPage.begin(), screenPage.begin() + 6912));
    EXPECT_EQ(screensIn(version3(0, 0, false), shown), 0u) << "the page shown is missing";
    Bytes noSignature = version3(0, 0, true);  // a page block of no length for page 0, then "SLU"
    noSignature[noSignature.size() - 6912 - 300 - 24 - 1] = 'U';
    EXPECT_EQ(screensIn(noSignature, shown), 0u) << "without its signature the directory is read as page blocks";
    // A block of no length for page 3 is an empty page even before "SLT":
    // here the bytes after it are a page block of their own ('S' 'L'
    // bytes long, for page 'T'), and the screen's page comes last.
    Bytes notSlt = z80PagedHeader(54, 0, 0, 4);
    appendPageBlock(notSlt, 3, {}, 0);
    appendPageBlock(notSlt, 'T', Bytes(0x4C53, 0), 0x4C53);
    appendPageBlock(notSlt, 8, screenPage, 0xFFFF);
    ASSERT_EQ(screensIn(notSlt, shown), 1u) << "page 3, then a page whose length spells SL";
    EXPECT_EQ(shownScreen(shown), Bytes(screenPage.begin(), screenPage.begin() + 6912));
}

// Blocks that say nothing of the display: an SCLD block on a machine
// without the Timex modes, and a PLTT block too short for a palette (last
// in the file, so that reading a palette from it would leave the file).
TEST(SzxSnapshot, BlocksThatDoNotApply) {
    const Bytes page = randomBytes(16384, 665);
    Bytes scld48 = {'Z', 'X', 'S', 'T', 1, 4, 1, 0};
    appendSzxBlock(scld48, "SCLD", {0, 0x02});
    appendSzxBlock(scld48, "RAMP", szxRamp(5, page, false));
    Bytes shortPltt = szxFile(4, {szxRamp(5, page, false)});
    appendSzxBlock(shortPltt, "PLTT", Bytes(65, 1));
    for (const Bytes* file : {&scld48, &shortPltt}) {
        ContainerScreen shown{};
        ASSERT_EQ(screensIn(*file, shown), 1u);
        EXPECT_EQ(shown.layout, ContainerLayout::sized);
        EXPECT_EQ(shown.size, 6913u);
        EXPECT_EQ(shownScreen(shown), Bytes(page.begin(), page.begin() + 6912));
    }
}

// A file without SPCR reads as a machine that never wrote its ports: border
// 0, bank 5 shown. One to seven bytes after the last block are no block.
TEST(SzxSnapshot, NoSpcrBlockAndBytesAfterTheLastBlock) {
    const Bytes bank5 = randomBytes(16384, 660), bank7 = randomBytes(16384, 661);
    for (uint8_t machine : {uint8_t(1), uint8_t(2)}) {
        Bytes file = {'Z', 'X', 'S', 'T', 1, 4, machine, 0};
        appendSzxBlock(file, "RAMP", szxRamp(7, bank7, true));
        appendSzxBlock(file, "RAMP", szxRamp(5, bank5, true));
        ContainerScreen shown{};
        ASSERT_EQ(screensIn(file, shown), 1u) << int(machine);
        EXPECT_EQ(shownScreen(shown), Bytes(bank5.begin(), bank5.begin() + 6912)) << int(machine);
        EXPECT_EQ(shown.size, 6913u);
        EXPECT_EQ(shown.bytes[6912], 0) << int(machine);
        for (size_t extra = 1; extra < 8; ++extra) {
            Bytes trailing = file;
            trailing.insert(trailing.end(), extra, 0);
            EXPECT_EQ(screensIn(trailing, shown), 0u) << extra << " bytes after the last block";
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
        {"a total more than header and data", plus3DosFile(3, 6912, 7041), 7041, 0},
        {"a total 65536 more than header and data", plus3DosFile(3, 6912, 7040 + 65536), 7040 + 65536, 0},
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
}

// The checksum covers bytes 0-126, the 0x1A included; a file shorter than
// the header that starts like one is only bytes.
TEST(Plus3Dos, WhatIsAHeader) {
    Bytes damaged = plus3DosFile(3, 6912, 7040), noEof = damaged, reserved = damaged;
    damaged[127] ^= 1;
    noEof[8] = ' ';
    noEof[127] = static_cast<uint8_t>(noEof[127] + ' ' - 0x1A);  // the sum still holds
    reserved[126] = 0x40;
    reserved[127] = static_cast<uint8_t>(reserved[127] + 0x40);
    const struct {
        const char* name;
        Bytes bytes;
        uint32_t size, offset;
    } cases[] = {
        {"a damaged checksum", damaged, 7040, 0},
        {"no 0x1A after the signature", noEof, 7040, 0},
        {"a reserved byte 126 in the sum", reserved, 6912, 128},
    };
    for (const auto& c : cases) {
        Bytes bytes = c.bytes;
        FileData file{};
        stripHobetaHeader(file, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        stripPlus3DosHeader(file);
        EXPECT_EQ(file.size, c.size) << c.name;
        EXPECT_EQ(file.data, bytes.data() + c.offset) << c.name;
    }
    const Bytes whole = plus3DosFile(3, 6912, 7040);
    for (uint32_t count = 10; count < 128; ++count) {
        std::vector<uint8_t> exact(whole.begin(), whole.begin() + count);
        FileData file{};
        stripHobetaHeader(file, exact.data(), count, false);
        stripPlus3DosHeader(file);
        EXPECT_EQ(file.size, count) << count << " bytes";
        EXPECT_EQ(file.data, exact.data()) << count << " bytes";
    }
}

}  // namespace
