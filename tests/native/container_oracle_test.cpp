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


struct Shown {
    bool found;
    Bytes screen;
    int border;  // -1: none stored
};

Shown ours(const Bytes& file) {
    ContainerScreen screen{};
    if (findContainerScreen(file.data(), static_cast<uint32_t>(file.size()), 0, screen) == 0) return {false, {}, -1};
    const uint32_t screenBytes = screen.size == UlaPlusScreenBytes ? UlaPlusScreenBytes : ScreenBytes;
    return {true, Bytes(screen.bytes, screen.bytes + screenBytes), screen.size == 6913 ? screen.bytes[6912] : -1};
}

class Libspectrum : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(libspectrum_init(), LIBSPECTRUM_ERROR_NONE); }
};

// What libspectrum reads from a snapshot: the bank the machine shows, and
// the border.
Shown theirsSnapshot(const Bytes& file, const char* name) {
    libspectrum_snap* snap = libspectrum_snap_alloc();
    Shown shown{false, {}, -1};
    if (libspectrum_snap_read(snap, file.data(), file.size(), LIBSPECTRUM_ID_UNKNOWN, name) == LIBSPECTRUM_ERROR_NONE) {
        const int capabilities = libspectrum_machine_capabilities(libspectrum_snap_machine(snap));
        const bool paged = capabilities & LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY;
        const int bank = paged && (libspectrum_snap_out_128_memoryport(snap) & 0x08) ? 7 : 5;
        const uint8_t* page = libspectrum_snap_pages(snap, bank);
        if (page) shown = {true, Bytes(page, page + 6912), libspectrum_snap_out_ula(snap) & 7};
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

const Machine machines[] = {
    {LIBSPECTRUM_MACHINE_16, 3, "16K"},          {LIBSPECTRUM_MACHINE_48, 3, "48K"},
    {LIBSPECTRUM_MACHINE_128, 8, "128K"},        {LIBSPECTRUM_MACHINE_PLUS2, 8, "+2"},
    {LIBSPECTRUM_MACHINE_PLUS2A, 8, "+2A"},      {LIBSPECTRUM_MACHINE_PLUS3, 8, "+3"},
    {LIBSPECTRUM_MACHINE_PENT, 8, "Pentagon"},   {LIBSPECTRUM_MACHINE_SCORP, 16, "Scorpion"},
    {LIBSPECTRUM_MACHINE_TC2048, 3, "TC2048"},
};

// Every bank a screen of its own (with runs, so that compression has work).
Bytes writeSnapshot(const Machine& machine, uint8_t port7ffd, uint8_t border, libspectrum_id_t type, int flags) {
    libspectrum_snap* snap = libspectrum_snap_alloc();
    libspectrum_snap_set_machine(snap, machine.id);
    const int small[3] = {5, 2, 0};
    for (int i = 0; i < machine.banks; ++i) {
        const int bank = machine.banks == 16 || machine.banks == 8 ? i : small[i];
        auto* page = libspectrum_new(libspectrum_byte, 0x4000);
        Bytes bytes = randomBytes(0x4000, 200 + bank);
        for (size_t k = 0; k < bytes.size(); k += 64) std::memset(&bytes[k], bank, 12);
        std::memcpy(page, bytes.data(), bytes.size());
        libspectrum_snap_set_pages(snap, bank, page);
    }
    libspectrum_snap_set_out_128_memoryport(snap, port7ffd);
    libspectrum_snap_set_out_ula(snap, border);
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
    EXPECT_EQ(mine.border, theirs.border) << what;
}

TEST_F(Libspectrum, SnapshotsOfEveryMachineBothScreensCompressedOrNot) {
    const struct {
        libspectrum_id_t type;
        const char* name;
    } types[] = {{LIBSPECTRUM_ID_SNAPSHOT_Z80, "x.z80"}, {LIBSPECTRUM_ID_SNAPSHOT_SZX, "x.szx"}};
    for (const auto& type : types)
        for (const Machine& machine : machines)
            for (uint8_t port : {uint8_t(0x10), uint8_t(0x18)})
                for (int flags : {0, LIBSPECTRUM_FLAG_SNAPSHOT_NO_COMPRESSION}) {
                    const uint8_t border = static_cast<uint8_t>((port + flags + machine.banks) & 7);
                    const Bytes file = writeSnapshot(machine, port, border, type.type, flags);
                    expectSame(file, type.name,
                               std::string(type.name) + " " + machine.name + " 7FFD " + std::to_string(port) +
                                   (flags ? " plain" : " compressed"));
                }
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

// Hardware modes 3 and 4 are 128K machines in version 2 (header length 23).
TEST_F(Libspectrum, Z80Version2ItsOwnHardwareTable) {
    for (uint8_t mode : {uint8_t(0), uint8_t(3), uint8_t(4)})
        for (uint8_t port : {uint8_t(0x00), uint8_t(0x08)}) {
            Bytes file = z80Header(0, 6 << 1);
            const Bytes extra = {23, 0, 0x00, 0x80, mode, port};
            file.insert(file.end(), extra.begin(), extra.end());
            file.resize(32 + 23, 0);
            const bool paged = mode != 0;
            for (int page : paged ? std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10} : std::vector<int>{4, 5, 8}) {
                Bytes data = randomBytes(16384, 400 + page);
                for (size_t k = 0; k < data.size(); k += 40) std::memset(&data[k], page, 10);
                const Bytes packed = compressRle(data);
                file.push_back(packed.size() & 0xFF);
                file.push_back(packed.size() >> 8);
                file.push_back(static_cast<uint8_t>(page));
                file.insert(file.end(), packed.begin(), packed.end());
            }
            expectSame(file, "x.z80", "v2 mode " + std::to_string(mode) + " 7FFD " + std::to_string(port));
        }
}

// What libspectrum reads from a tape: the first data block holding a screen
// (a standard or a ULAplus one, with or without flag and checksum).
Shown theirsTape(const Bytes& file, const char* name) {
    libspectrum_tape* tape = libspectrum_tape_alloc();
    Shown shown{false, {}, -1};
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
            if (length == 6912 || length == 6976) shown = {true, Bytes(data, data + length), -1};
            if (length == 6914 || length == 6978) shown = {true, Bytes(data + 1, data + length - 1), -1};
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
        EXPECT_EQ(mine.screen, screen) << c.name;
        EXPECT_EQ(mine.border, -1) << c.name << ": tapes keep the automatic border";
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
        EXPECT_EQ(findContainerScreen(file.data(), static_cast<uint32_t>(file.size()), i, screen), 3u);
        EXPECT_EQ(Bytes(screen.bytes, screen.bytes + 6912), *want[i]) << i;
    }
}

}  // namespace
