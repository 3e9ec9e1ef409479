// Snapshots and tapes written by libspectrum (the Fuse emulator's library),
// and files built here from the published layouts, each read both by
// libspectrum and by our readers: the two must find the same screen and border.
#include <gtest/gtest.h>
#include <libspectrum.h>

#include <cstring>
#include <string>
#include <vector>

#include "container_files.h"
#include "containers/container_screen.h"
#include "screen_builder.h"

namespace {


// A screen as the viewer is given it: its bytes (for a snapshot the stored
// border last) and how they are read.
struct Shown {
    bool found;
    Bytes screen;
    ContainerLayout layout;
};

Shown ours(const Bytes& file) {
    ContainerScreen screen{};
    if (findContainerScreen(file.data(), static_cast<uint32_t>(file.size()), 0, screen, viewerPictures()) == 0)
        return {false, {}, ContainerLayout::sized};
    return {true, Bytes(screen.bytes, screen.bytes + screen.size), screen.layout};
}

class Libspectrum : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(libspectrum_init(), LIBSPECTRUM_ERROR_NONE); }
};

// What the machine shows, from the state libspectrum reads: the bank, the
// Timex screen mode (port FF: bit 2 hi-res, bit 1 8x1 attributes, bit 0 the
// second display file, all at 0x2000 in the bank), the ULAplus palette and
// the border.
Shown theirsSnapshot(const Bytes& file, const char* name) {
    libspectrum_snap* snap = libspectrum_snap_alloc();
    Shown shown{false, {}, ContainerLayout::sized};
    if (libspectrum_snap_read(snap, file.data(), file.size(), LIBSPECTRUM_ID_UNKNOWN, name) == LIBSPECTRUM_ERROR_NONE) {
        const int capabilities = libspectrum_machine_capabilities(libspectrum_snap_machine(snap));
        const bool paged = capabilities & LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY;
        const int bank = paged && (libspectrum_snap_out_128_memoryport(snap) & 0x08) ? 7 : 5;
        const uint8_t* page = libspectrum_snap_pages(snap, bank);
        const int mode = capabilities & LIBSPECTRUM_MACHINE_CAPABILITY_TIMEX_VIDEO ? libspectrum_snap_out_scld_dec(snap) : 0;
        const bool ulaPlus = libspectrum_snap_ulaplus_active(snap) && libspectrum_snap_ulaplus_palette_enabled(snap);
        if (page) {
            shown.found = true;
            Bytes& bytes = shown.screen;
            if (mode & 6) {
                bytes.assign(page, page + 6144);
                bytes.insert(bytes.end(), page + 0x2000, page + 0x2000 + 6144);
            } else {
                const uint8_t* screen = page + (mode & 1 ? 0x2000 : 0);
                bytes.assign(screen, screen + 6912);
            }
            if (mode & 4) {
                bytes.push_back(static_cast<uint8_t>(mode));
            } else {
                const uint8_t* palette = libspectrum_snap_ulaplus_palette(snap, 0);
                if (ulaPlus) bytes.insert(bytes.end(), palette, palette + 64);
                bytes.push_back(libspectrum_snap_out_ula(snap) & 7);
                if (mode & 2) shown.layout = ulaPlus ? ContainerLayout::ulaPlusHiColour : ContainerLayout::hiColour;
                else if (ulaPlus) shown.layout = ContainerLayout::ulaPlus;
            }
        }
    }
    libspectrum_snap_free(snap);
    return shown;
}

// libspectrum's Z80 writer reads the three 48K banks even for a 16K machine.
struct Machine {
    libspectrum_machine id;
    int banks;  // RAM banks the snapshot holds
    const char* name;
};

// Every machine libspectrum knows, each with an SZX machine id of its own.
const Machine machines[] = {
    {LIBSPECTRUM_MACHINE_16, 3, "16K"},           {LIBSPECTRUM_MACHINE_48, 3, "48K"},
    {LIBSPECTRUM_MACHINE_48_NTSC, 3, "48K NTSC"}, {LIBSPECTRUM_MACHINE_128, 8, "128K"},
    {LIBSPECTRUM_MACHINE_128E, 8, "128Ke"},       {LIBSPECTRUM_MACHINE_PLUS2, 8, "+2"},
    {LIBSPECTRUM_MACHINE_PLUS2A, 8, "+2A"},       {LIBSPECTRUM_MACHINE_PLUS3, 8, "+3"},
    {LIBSPECTRUM_MACHINE_PLUS3E, 8, "+3e"},       {LIBSPECTRUM_MACHINE_PENT, 8, "Pentagon"},
    {LIBSPECTRUM_MACHINE_PENT512, 32, "Pentagon 512"}, {LIBSPECTRUM_MACHINE_PENT1024, 64, "Pentagon 1024"},
    {LIBSPECTRUM_MACHINE_SCORP, 16, "Scorpion"},  {LIBSPECTRUM_MACHINE_SE, 9, "SE"},
    {LIBSPECTRUM_MACHINE_TC2048, 3, "TC2048"},    {LIBSPECTRUM_MACHINE_TC2068, 3, "TC2068"},
    {LIBSPECTRUM_MACHINE_TS2068, 3, "TS2068"},
};

// The state besides the pages that a snapshot is written with.
struct MachineState {
    uint8_t port7ffd, border;
    uint8_t portFf = 0;
    const Bytes* ulaPlusPalette = nullptr;  // 64-colour mode on with this palette
};

// Every bank a screen of its own (with runs, so that compression has work,
// and different at 0x2000, where the Timex modes read).
Bytes writeSnapshot(const Machine& machine, const MachineState& state, libspectrum_id_t type, int flags) {
    libspectrum_snap* snap = libspectrum_snap_alloc();
    libspectrum_snap_set_machine(snap, machine.id);
    const int small[3] = {5, 2, 0};
    for (int i = 0; i < machine.banks; ++i) {
        const int bank = machine.banks == 3 ? small[i] : i;
        auto* page = libspectrum_new(libspectrum_byte, 0x4000);
        Bytes bytes = randomBytes(0x4000, 200 + bank);
        for (size_t k = 0; k < bytes.size(); k += 64) std::memset(&bytes[k], bank, 12);
        std::memcpy(page, bytes.data(), bytes.size());
        libspectrum_snap_set_pages(snap, bank, page);
    }
    libspectrum_snap_set_out_128_memoryport(snap, state.port7ffd);
    libspectrum_snap_set_out_ula(snap, state.border);
    libspectrum_snap_set_out_scld_dec(snap, state.portFf);
    if (state.ulaPlusPalette) {
        libspectrum_snap_set_ulaplus_active(snap, 1);
        libspectrum_snap_set_ulaplus_palette_enabled(snap, 1);
        auto* palette = libspectrum_new(libspectrum_byte, 64);
        std::memcpy(palette, state.ulaPlusPalette->data(), 64);
        libspectrum_snap_set_ulaplus_palette(snap, 0, palette);
    }
    libspectrum_snap_set_pc(snap, 0x8000);
    libspectrum_snap_set_sp(snap, 0x8000);
    libspectrum_byte* buffer = nullptr;
    size_t length = 0;
    int lost = 0;
    EXPECT_EQ(libspectrum_snap_write(&buffer, &length, &lost, snap, type, nullptr, flags), LIBSPECTRUM_ERROR_NONE);
    Bytes file(buffer, buffer + length);
    libspectrum_free(buffer);
    libspectrum_snap_free(snap);
    return file;
}

void expectSame(const Bytes& file, const char* name, const std::string& what) {
    const Shown theirs = theirsSnapshot(file, name);
    ASSERT_TRUE(theirs.found) << what << ": libspectrum reads no screen";
    const Shown mine = ours(file);
    ASSERT_TRUE(mine.found) << what;
    EXPECT_EQ(mine.screen, theirs.screen) << what;
    EXPECT_EQ(mine.layout, theirs.layout) << what;
}

const struct {
    libspectrum_id_t type;
    const char* name;
} snapshotTypes[] = {{LIBSPECTRUM_ID_SNAPSHOT_Z80, "x.z80"}, {LIBSPECTRUM_ID_SNAPSHOT_SZX, "x.szx"}};

// libspectrum writes some machines to Z80 files as their nearest Z80
// hardware mode (the SE as a 128K, the larger Pentagons as a Pentagon 128):
// the file is then read as that machine, by both readers alike.
TEST_F(Libspectrum, SnapshotsOfEveryMachineBothScreensCompressedOrNot) {
    for (const auto& type : snapshotTypes)
        for (const Machine& machine : machines)
            for (uint8_t port : {uint8_t(0x10), uint8_t(0x18)})
                for (int flags : {0, LIBSPECTRUM_FLAG_SNAPSHOT_NO_COMPRESSION}) {
                    const uint8_t border = static_cast<uint8_t>((port + flags + machine.banks) & 7);
                    const Bytes file = writeSnapshot(machine, {port, border}, type.type, flags);
                    expectSame(file, type.name,
                               std::string(type.name) + " " + machine.name + " 7FFD " + std::to_string(port) +
                                   (flags ? " plain" : " compressed"));
                }
}

// The Timex machines' screen modes by port FF, and the SE's (SZX only: its
// Z80 form is a 128K's), each mode's bytes from the page the machine shows.
TEST_F(Libspectrum, TimexScreenModes) {
    const Machine timex[] = {machines[13], machines[14], machines[15], machines[16]};
    for (const auto& type : snapshotTypes)
        for (const Machine& machine : timex)
            for (uint8_t port : {0x00, 0x01, 0x02, 0x03, 0x04, 0x06, 0x3E, 0xC1})
                for (uint8_t port7ffd : {uint8_t(0x00), uint8_t(0x08)}) {
                    const Bytes file = writeSnapshot(machine, {port7ffd, 5, port}, type.type, 0);
                    expectSame(file, type.name,
                               std::string(type.name) + " " + machine.name + " port FF " + std::to_string(port) +
                                   " 7FFD " + std::to_string(port7ffd));
                }
}

// The SZX PLTT block's palette colours the screen while ULAplus 64-colour
// mode is on, over a standard screen or Timex hi-colour; off, it is ignored.
TEST_F(Libspectrum, UlaPlusPaletteInSzx) {
    const Bytes palette = randomBytes(64, 520);
    for (const Machine& machine : {machines[1], machines[3], machines[14]})
        for (uint8_t port : {uint8_t(0x00), uint8_t(0x02), uint8_t(0x06)})
            for (bool on : {false, true}) {
                const Bytes file =
                    writeSnapshot(machine, {0x08, 3, port, on ? &palette : nullptr}, LIBSPECTRUM_ID_SNAPSHOT_SZX, 0);
                expectSame(file, "x.szx",
                           std::string(machine.name) + " port FF " + std::to_string(port) + (on ? " ULAplus" : ""));
            }
    Bytes disabled = writeSnapshot(machines[1], {0, 3, 0, &palette}, LIBSPECTRUM_ID_SNAPSHOT_SZX, 0);
    const size_t pltt = std::string(disabled.begin(), disabled.end()).find("PLTT");
    ASSERT_NE(pltt, std::string::npos);
    disabled[pltt + 8] = 0;  // the palette stored, 64-colour mode off
    expectSame(disabled, "x.szx", "ULAplus palette stored, mode off");
    EXPECT_EQ(ours(disabled).layout, ContainerLayout::sized);
}



Bytes ram48() {
    Bytes ram = randomBytes(49152, 300);
    for (size_t k = 0; k + 9 <= ram.size(); k += 50) std::memset(&ram[k], k % 3 ? 0 : 0xED, 9);
    return ram;
}

// libspectrum writes Z80 version 3 only; versions 1 and 2 are built here.
TEST_F(Libspectrum, Z80Version1PlainAndCompressed) {
    const Bytes ram = ram48();
    Bytes plain = z80Header(0x8000, 5 << 1);
    plain.insert(plain.end(), ram.begin(), ram.end());
    expectSame(plain, "x.z80", "v1 plain");
    Bytes packed = z80Header(0x8000, (3 << 1) | 0x20);
    const Bytes body = compressRle(ram);
    packed.insert(packed.end(), body.begin(), body.end());
    packed.insert(packed.end(), {0x00, 0xED, 0xED, 0x00});
    expectSame(packed, "x.z80", "v1 compressed");
}

// Every hardware mode in versions 2 and 3, with and without the "modify
// hardware" bit, and 7FFD bit 3 set and clear: the page each machine shows
// (every page different), or none where the mode is no machine of that
// version. Built here, since libspectrum writes version 3 and its own modes
// only; libspectrum reads each file too, where it knows the machine.
TEST_F(Libspectrum, Z80EveryHardwareModeInBothVersions) {
    enum Shows { none, page8, bank5or7, timex };
    const struct {
        uint8_t mode;
        Shows version2, version3;
    } modes[] = {
        {0, page8, page8},        {1, page8, page8},        {2, page8, page8},        {3, bank5or7, page8},
        {4, bank5or7, bank5or7},  {5, none, bank5or7},      {6, none, bank5or7},      {7, bank5or7, bank5or7},
        {8, bank5or7, bank5or7},  {9, bank5or7, bank5or7},  {10, bank5or7, bank5or7}, {11, none, none},
        {12, bank5or7, bank5or7}, {13, bank5or7, bank5or7}, {14, timex, timex},       {15, timex, timex},
        {16, none, none},         {76, none, none},         {128, timex, timex},
    };
    Bytes pages[11], packedPages[11];
    for (int page = 3; page <= 10; ++page) {
        pages[page] = randomBytes(16384, 400 + page);
        for (size_t k = 0; k < 16384; k += 40) std::memset(&pages[page][k], page, 10);
        packedPages[page] = compressRle(pages[page]);
    }
    for (const auto& m : modes)
        for (uint8_t extra : {uint8_t(23), uint8_t(54), uint8_t(55)})
            for (uint8_t modify : {uint8_t(0), uint8_t(0x80)})
                for (uint8_t port7ffd : {uint8_t(0x00), uint8_t(0x08)}) {
                    const Shows shows = extra == 23 ? m.version2 : m.version3;
                    Bytes file = z80PagedHeader(extra, m.mode, port7ffd, 6, 0x01);
                    file[37] = modify;
                    for (int page = 3; page <= 10; ++page)
                        appendPageBlock(file, static_cast<uint8_t>(page), packedPages[page],
                                        static_cast<uint16_t>(packedPages[page].size()));
                    const std::string what = "mode " + std::to_string(m.mode) + " extra " + std::to_string(extra) +
                                             " modify " + std::to_string(modify) + " 7FFD " + std::to_string(port7ffd);
                    const Shown mine = ours(file);
                    ASSERT_EQ(mine.found, shows != none) << what;
                    if (shows == none) continue;
                    const Bytes& page = pages[shows == bank5or7 && port7ffd ? 10 : 8];
                    // A Timex machine shows its second display file: port FF is 1.
                    const size_t from = shows == timex ? 0x2000 : 0;
                    Bytes want(page.begin() + from, page.begin() + from + 6912);
                    want.push_back(6);
                    EXPECT_EQ(mine.screen, want) << what;
                    const Shown theirs = theirsSnapshot(file, "x.z80");
                    if (theirs.found) {
                        EXPECT_EQ(mine.screen, theirs.screen) << what;
                    }
                }
}

// A Z80 file with the SLT extension after its pages (libspectrum's own SLT
// writer misplaces the directory by a byte, so the files are built here).
TEST_F(Libspectrum, Z80WithAnSltExtension) {
    for (uint8_t mode : {uint8_t(0), uint8_t(4)}) {
        Bytes file = z80PagedHeader(54, mode, 0x08, 2);
        for (int page : mode ? std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10} : std::vector<int>{4, 5, 8}) {
            const Bytes packed = compressRle(randomBytes(16384, 700 + page));
            appendPageBlock(file, static_cast<uint8_t>(page), packed, static_cast<uint16_t>(packed.size()));
        }
        appendSltExtension(file, randomBytes(500, 710), randomBytes(6912, 711));
        expectSame(file, "x.z80", "SLT, mode " + std::to_string(mode));
    }
}

// What libspectrum reads from a tape: the first data block holding a screen,
// a standard or a ULAplus one. A ROM block's length counts its flag and
// checksum; turbo and pure-data blocks may carry the bytes without them.
Shown theirsTape(const Bytes& file, const char* name) {
    libspectrum_tape* tape = libspectrum_tape_alloc();
    Shown shown{false, {}, ContainerLayout::sized};
    if (libspectrum_tape_read(tape, file.data(), file.size(), LIBSPECTRUM_ID_UNKNOWN, name) == LIBSPECTRUM_ERROR_NONE) {
        libspectrum_tape_iterator it;
        for (libspectrum_tape_block* b = libspectrum_tape_iterator_init(&it, tape); b && !shown.found;
             b = libspectrum_tape_iterator_next(&it)) {
            const libspectrum_tape_type type = libspectrum_tape_block_type(b);
            if (type != LIBSPECTRUM_TAPE_BLOCK_ROM && type != LIBSPECTRUM_TAPE_BLOCK_TURBO &&
                type != LIBSPECTRUM_TAPE_BLOCK_PURE_DATA)
                continue;
            const size_t length = libspectrum_tape_block_data_length(b);
            const uint8_t* data = libspectrum_tape_block_data(b);
            const bool bare = type != LIBSPECTRUM_TAPE_BLOCK_ROM && (length == 6912 || length == 6976);
            if (bare) shown = {true, Bytes(data, data + length), ContainerLayout::sized};
            if (length == 6914 || length == 6978)
                shown = {true, Bytes(data + 1, data + length - 1), ContainerLayout::sized};
        }
    }
    libspectrum_tape_free(tape);
    return shown;
}

libspectrum_tape_block* dataBlock(libspectrum_tape_type type, const Bytes& payload) {
    libspectrum_tape_block* block = libspectrum_tape_block_alloc(type);
    auto* data = libspectrum_new(libspectrum_byte, payload.size());
    std::memcpy(data, payload.data(), payload.size());
    libspectrum_tape_block_set_data_length(block, payload.size());
    libspectrum_tape_block_set_data(block, data);
    libspectrum_tape_block_set_pause(block, 1000);
    if (type != LIBSPECTRUM_TAPE_BLOCK_ROM) {
        libspectrum_tape_block_set_bit0_length(block, 855);
        libspectrum_tape_block_set_bit1_length(block, 1710);
        libspectrum_tape_block_set_bits_in_last_byte(block, 8);
    }
    if (type == LIBSPECTRUM_TAPE_BLOCK_TURBO) {
        libspectrum_tape_block_set_pilot_length(block, 2168);
        libspectrum_tape_block_set_pilot_pulses(block, 3223);
        libspectrum_tape_block_set_sync1_length(block, 667);
        libspectrum_tape_block_set_sync2_length(block, 735);
    }
    return block;
}

// A ROM header for CODE of `length` bytes at `start`, with flag and checksum.
Bytes headerBlock(uint16_t length, uint16_t start) {
    Bytes h = {0x00, 3, 'l', 'o', 'a', 'd', 'i', 'n', 'g', ' ', ' ', ' ', static_cast<uint8_t>(length),
               static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(start), static_cast<uint8_t>(start >> 8),
               0x00, 0x80};
    uint8_t sum = 0;
    for (uint8_t b : h) sum ^= b;
    h.push_back(sum);
    return h;
}


Bytes writeTape(const std::vector<libspectrum_tape_block*>& blocks, libspectrum_id_t type) {
    libspectrum_tape* tape = libspectrum_tape_alloc();
    for (libspectrum_tape_block* b : blocks) libspectrum_tape_append_block(tape, b);
    libspectrum_byte* buffer = nullptr;
    size_t length = 0;
    EXPECT_EQ(libspectrum_tape_write(&buffer, &length, tape, type), LIBSPECTRUM_ERROR_NONE);
    Bytes file(buffer, buffer + length);
    libspectrum_free(buffer);
    libspectrum_tape_free(tape);
    return file;
}

libspectrum_tape_block* comment(const char* text) {
    libspectrum_tape_block* block = libspectrum_tape_block_alloc(LIBSPECTRUM_TAPE_BLOCK_COMMENT);
    char* copy = libspectrum_new(char, std::strlen(text) + 1);
    std::strcpy(copy, text);
    libspectrum_tape_block_set_text(block, copy);
    return block;
}

libspectrum_tape_block* pause(int ms) {
    libspectrum_tape_block* block = libspectrum_tape_block_alloc(LIBSPECTRUM_TAPE_BLOCK_PAUSE);
    libspectrum_tape_block_set_pause(block, ms);
    return block;
}

TEST_F(Libspectrum, TapesWithTheScreenInEachBlockKind) {
    const Bytes screen = randomBytes(6912, 500), other = randomBytes(6912, 501);
    const Bytes program = flagged(randomBytes(300, 502));
    struct Case {
        const char* name;
        std::vector<libspectrum_tape_block*> blocks;
        libspectrum_id_t type;
        const char* file;
    } cases[] = {
        {"TAP header and screen",
         {dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, headerBlock(6912, 16384)),
          dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, flagged(screen)),
          dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, flagged(other))},
         LIBSPECTRUM_ID_TAPE_TAP, "x.tap"},
        {"TAP headerless screen after a program",
         {dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, program), dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, flagged(screen))},
         LIBSPECTRUM_ID_TAPE_TAP, "x.tap"},
        {"TZX standard, loaded elsewhere, after a comment and a pause",
         {comment("Loading screen"), pause(500), dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, headerBlock(6912, 32768)),
          dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, flagged(screen))},
         LIBSPECTRUM_ID_TAPE_TZX, "x.tzx"},
        {"TZX turbo",
         {dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, program), dataBlock(LIBSPECTRUM_TAPE_BLOCK_TURBO, flagged(screen))},
         LIBSPECTRUM_ID_TAPE_TZX, "x.tzx"},
        {"TZX pure data without flag or checksum",
         {comment("x"), dataBlock(LIBSPECTRUM_TAPE_BLOCK_PURE_DATA, screen),
          dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, flagged(other))},
         LIBSPECTRUM_ID_TAPE_TZX, "x.tzx"},
    };
    for (Case& c : cases) {
        const Bytes file = writeTape(c.blocks, c.type);
        const Shown theirs = theirsTape(file, c.file);
        ASSERT_TRUE(theirs.found) << c.name;
        ASSERT_EQ(theirs.screen, screen) << c.name;
        const Shown mine = ours(file);
        ASSERT_TRUE(mine.found) << c.name;
        EXPECT_EQ(mine.screen, screen) << c.name << ": no border stored, tapes keep the automatic one";
    }
}

// Standard blocks of 6912 and 6976 bytes hold a flag, 6910 or 6974 bytes
// and a checksum: no screen, in a TAP or a TZX.
TEST_F(Libspectrum, StandardBlocksOfAScreensLengthAreNoScreens) {
    for (size_t length : {size_t(6912), size_t(6976)})
        for (libspectrum_id_t type : {LIBSPECTRUM_ID_TAPE_TAP, LIBSPECTRUM_ID_TAPE_TZX}) {
            const Bytes file = writeTape({dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, flagged(randomBytes(length - 2, 530)))}, type);
            const char* name = type == LIBSPECTRUM_ID_TAPE_TAP ? "x.tap" : "x.tzx";
            EXPECT_FALSE(theirsTape(file, name).found) << length << " " << name;
            EXPECT_FALSE(ours(file).found) << length << " " << name;
        }
}

// The tapes of every other block ID before a screen that the tape tests
// read, as libspectrum reads them: where it knows the ID, it finds the
// screen after the block too, so the fixtures' lengths are the format's.
TEST_F(Libspectrum, EveryOtherBlockIdBeforeAScreen) {
    const Bytes screen = randomBytes(6912, 540);
    for (uint8_t id : tzxOtherBlockIds) {
        const bool unknownToLibspectrum = id == 0x18 || id == 0x26 || id == 0x27 || id == 0x34 || id == 0x40 || id == 0x4B;
        if (unknownToLibspectrum) continue;
        const Shown theirs = theirsTape(tzxWithBlockBeforeScreen(id, screen), "x.tzx");
        ASSERT_TRUE(theirs.found) << "ID " << std::hex << int(id);
        EXPECT_EQ(theirs.screen, screen) << "ID " << std::hex << int(id);
    }
}

// A ULAplus screen (its palette after it) as a tape's ROM block and as pure
// data, after a program.
TEST_F(Libspectrum, UlaPlusScreensOnTapes) {
    const Bytes screen = randomBytes(6976, 505), program = flagged(randomBytes(300, 506));
    for (libspectrum_tape_type type : {LIBSPECTRUM_TAPE_BLOCK_ROM, LIBSPECTRUM_TAPE_BLOCK_PURE_DATA}) {
        const bool rom = type == LIBSPECTRUM_TAPE_BLOCK_ROM;
        const Bytes file = writeTape({dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, program),
                                      dataBlock(type, rom ? flagged(screen) : screen)},
                                     rom ? LIBSPECTRUM_ID_TAPE_TAP : LIBSPECTRUM_ID_TAPE_TZX);
        const Shown theirs = theirsTape(file, rom ? "x.tap" : "x.tzx"), mine = ours(file);
        ASSERT_TRUE(theirs.found && mine.found) << type;
        EXPECT_EQ(theirs.screen, screen) << type;
        EXPECT_EQ(mine.screen, screen) << type;
    }
}

// The viewer steps through every screen of a tape; the first is the one shown.
TEST_F(Libspectrum, EveryScreenOfATapeInOrder) {
    const Bytes a = randomBytes(6912, 510), b = randomBytes(6912, 511), c = randomBytes(6912, 512);
    const Bytes file = writeTape({dataBlock(LIBSPECTRUM_TAPE_BLOCK_ROM, flagged(a)), comment("next"),
                                  dataBlock(LIBSPECTRUM_TAPE_BLOCK_TURBO, flagged(b)),
                                  dataBlock(LIBSPECTRUM_TAPE_BLOCK_PURE_DATA, c)},
                                 LIBSPECTRUM_ID_TAPE_TZX);
    const Bytes* want[] = {&a, &b, &c};
    for (uint32_t i = 0; i < 3; ++i) {
        ContainerScreen screen{};
        EXPECT_EQ(findContainerScreen(file.data(), static_cast<uint32_t>(file.size()), i, screen, viewerPictures()), 3u);
        EXPECT_EQ(Bytes(screen.bytes, screen.bytes + 6912), *want[i]) << i;
    }
}

}  // namespace
