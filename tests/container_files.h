#pragma once
// Container files built by the tests from their published layouts, for the
// cases an independent writer cannot make (broken, hostile or odd files).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/file_data.h"
#include "view/viewer_state.h"

// What the viewer takes for a picture on a disk: what a format accepts with the default settings.
inline const PictureTest& viewerPictures() {
    static const Settings settings = defaultSettings();
    static const PictureTest test = pictureTestFor(settings);
    return test;
}

using Bytes = std::vector<uint8_t>;

// A +3DOS file: the 128-byte header (type, data length, total length as
// given), then `length` bytes of data, padded or cut to `total`.
inline Bytes plus3DosFile(uint8_t type, uint16_t length, uint32_t total, uint8_t fill = 0x5A) {
    Bytes bytes(total > 128 ? total : 128, fill);
    const char signature[] = "PLUS3DOS\x1A\x01";
    for (int i = 0; i < 10; ++i) bytes[i] = static_cast<uint8_t>(signature[i]);
    bytes[10] = 0;
    for (int i = 0; i < 4; ++i) bytes[11 + i] = static_cast<uint8_t>(total >> (8 * i));
    bytes[15] = type;
    bytes[16] = length & 0xFF;
    bytes[17] = length >> 8;
    bytes[18] = 0x00;  // load address 16384
    bytes[19] = 0x40;
    bytes[20] = 0x00;
    bytes[21] = 0x80;
    for (int i = 22; i < 127; ++i) bytes[i] = 0;
    uint8_t sum = 0;
    for (int i = 0; i < 127; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    bytes[127] = sum;
    return bytes;
}

// A Hobeta file: the 17-byte header of a CODE file whose length field says
// `length`, then `data`, padded (or cut) to `total` bytes.
inline Bytes hobetaFile(const Bytes& data, uint16_t length, size_t total) {
    Bytes bytes = {'s', 'c', 'r', 'e', 'e', 'n', ' ', ' ', 'C', 0x00, 0x40};
    bytes.insert(bytes.end(), {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), 0,
                               static_cast<uint8_t>((length + 255) / 256)});
    const uint16_t checksum = hobetaChecksum(bytes.data());
    bytes.insert(bytes.end(), {static_cast<uint8_t>(checksum), static_cast<uint8_t>(checksum >> 8)});
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.resize(total, 0);
    return bytes;
}

// A Z80 snapshot's 30-byte base header: PC (0 for versions 2 and 3), SP
// 0x8000 and the flags byte 12 (border in bits 1-3, bit 5: compressed).
inline Bytes z80Header(uint16_t pc, uint8_t flags) {
    Bytes header(30, 0);
    header[6] = pc & 0xFF;
    header[7] = pc >> 8;
    header[8] = 0x00;  // SP 0x8000
    header[9] = 0x80;
    header[12] = flags;
    return header;
}

// Z80 run-length code as writers make it: runs of five or more (of ED from
// two), and no run right after a lone ED.
inline Bytes compressRle(const Bytes& data) {
    Bytes out;
    for (size_t i = 0; i < data.size();) {
        size_t run = 1;
        while (i + run < data.size() && data[i + run] == data[i] && run < 255) ++run;
        const bool afterLoneEd = !out.empty() && out.back() == 0xED && (i == 0 || data[i - 1] == 0xED);
        if ((run >= 5 || (data[i] == 0xED && run >= 2)) && !afterLoneEd) {
            out.insert(out.end(), {0xED, 0xED, static_cast<uint8_t>(run), data[i]});
            i += run;
        } else {
            out.push_back(data[i++]);
        }
    }
    return out;
}

// A tape block's payload: flag 0xFF, the data, and the checksum.
inline Bytes flagged(const Bytes& data) {
    Bytes out(1 + data.size(), 0xFF);
    std::copy(data.begin(), data.end(), out.begin() + 1);
    uint8_t sum = 0;
    for (uint8_t b : out) sum ^= b;
    out.push_back(sum);
    return out;
}

// A Z80 version 2 or 3 header (extra length 23; 54 or 55) for hardware
// `mode`, port 7FFD and, on a Timex machine, port FF (byte 36).
inline Bytes z80PagedHeader(uint8_t extra, uint8_t mode, uint8_t port7ffd, uint8_t border, uint8_t portFf = 0) {
    Bytes file = z80Header(0, static_cast<uint8_t>(border << 1));
    file.resize(32 + extra, 0);
    file[30] = extra;
    file[34] = mode;
    file[35] = port7ffd;
    file[36] = portFf;
    return file;
}

inline Bytes z80Version2Header(uint8_t mode, uint8_t port7ffd, uint8_t border) {
    return z80PagedHeader(23, mode, port7ffd, border);
}

// The SLT extension after a Z80 file's last page: its marker, a directory
// of a level (type 1) and a loading screen (type 3) of 6912 plain bytes, the
// end entry, and their data.
inline void appendSltExtension(Bytes& file, const Bytes& level, const Bytes& screen) {
    file.insert(file.end(), {0, 0, 0, 'S', 'L', 'T'});
    auto entry = [&](uint16_t type, uint16_t levelNumber, uint32_t length) {
        file.insert(file.end(), {static_cast<uint8_t>(type), 0, static_cast<uint8_t>(levelNumber), 0});
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(length >> (8 * i)));
    };
    entry(1, 1, static_cast<uint32_t>(level.size()));
    entry(3, 1, static_cast<uint32_t>(screen.size()));
    entry(0, 0, 0);
    file.insert(file.end(), level.begin(), level.end());
    file.insert(file.end(), screen.begin(), screen.end());
}

// A page block: its length word (0xFFFF for 16384 plain bytes), page and data.
inline void appendPageBlock(Bytes& file, uint8_t page, const Bytes& stored, uint16_t length) {
    file.push_back(length & 0xFF);
    file.push_back(length >> 8);
    file.push_back(page);
    file.insert(file.end(), stored.begin(), stored.end());
}

inline Bytes tzxHeader() { return {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}; }

// A TZX standard-speed block (ID 0x10) carrying `payload`.
inline void appendStandardBlock(Bytes& tzx, const Bytes& payload) {
    tzx.insert(tzx.end(), {0x10, 0xE8, 0x03, static_cast<uint8_t>(payload.size()),
                           static_cast<uint8_t>(payload.size() >> 8)});
    tzx.insert(tzx.end(), payload.begin(), payload.end());
}

// A TZX turbo-speed block (ID 0x11) or pure-data block (ID 0x14) carrying
// `payload` as it is.
inline void appendTurboBlock(Bytes& tzx, const Bytes& payload) {
    tzx.insert(tzx.end(), {0x11, 0x78, 0x08, 0x9B, 0x02, 0xDF, 0x02, 0x57, 0x03, 0xAE, 0x06, 0x97, 0x0C, 8, 0xE8, 0x03});
    for (int i = 0; i < 3; ++i) tzx.push_back(static_cast<uint8_t>(payload.size() >> (8 * i)));
    tzx.insert(tzx.end(), payload.begin(), payload.end());
}

inline void appendPureDataBlock(Bytes& tzx, const Bytes& payload) {
    tzx.insert(tzx.end(), {0x14, 0x57, 0x03, 0xAE, 0x06, 8, 0xE8, 0x03});
    for (int i = 0; i < 3; ++i) tzx.push_back(static_cast<uint8_t>(payload.size() >> (8 * i)));
    tzx.insert(tzx.end(), payload.begin(), payload.end());
}

// A tape header's payload: flag 0x00, the file's type (0 a program, 3
// CODE), its name padded with spaces to ten characters, its length, its
// start (a program's autostart line), a second word, and the XOR checksum.
inline Bytes tapeHeader(uint8_t type, const std::string& name, uint16_t length, uint16_t start,
                        uint16_t second = 0x8000) {
    Bytes header = {0x00, type};
    for (size_t i = 0; i < 10; ++i) header.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : ' ');
    for (uint16_t word : {length, start, second}) header.insert(header.end(), {uint8_t(word), uint8_t(word >> 8)});
    uint8_t check = 0;
    for (uint8_t b : header) check ^= b;
    header.push_back(check);
    return header;
}

// A number in a BASIC line as the editor stores it: its digits, 0x0E and
// the five bytes of a whole number (0, 0, low byte, high byte, 0).
inline Bytes basicNumber(uint16_t value) {
    const std::string digits = std::to_string(value);
    Bytes number(digits.begin(), digits.end());
    number.insert(number.end(), {0x0E, 0, 0, uint8_t(value), uint8_t(value >> 8), 0});
    return number;
}

// `OUT port,value` (token 0xDF), both written as numbers.
inline Bytes basicOut(uint16_t port, uint16_t value) {
    Bytes statement = {0xDF};
    const Bytes portNumber = basicNumber(port), valueNumber = basicNumber(value);
    statement.insert(statement.end(), portNumber.begin(), portNumber.end());
    statement.push_back(',');
    statement.insert(statement.end(), valueNumber.begin(), valueNumber.end());
    return statement;
}

// A BASIC line: its number (high byte first), the length of the rest (low
// byte first), the tokens and 0x0D.
inline Bytes basicLine(uint16_t number, const Bytes& tokens) {
    const size_t length = tokens.size() + 1;
    Bytes line = {uint8_t(number >> 8), uint8_t(number), uint8_t(length), uint8_t(length >> 8)};
    line.insert(line.end(), tokens.begin(), tokens.end());
    line.push_back(0x0D);
    return line;
}

inline void appendTapBlock(Bytes& tap, const Bytes& payload) {
    tap.push_back(payload.size() & 0xFF);
    tap.push_back(static_cast<uint8_t>(payload.size() >> 8));
    tap.insert(tap.end(), payload.begin(), payload.end());
}

// An SZX RAMP block's body: flags, page number, and the page as given, plain
// or as a zlib stream.
inline Bytes szxRamp(uint8_t page, const Bytes& data, bool compressed) {
    uLongf length = compressed ? compressBound(data.size()) : data.size();
    Bytes body(3 + length);
    body[0] = compressed;
    body[2] = page;
    if (compressed)
        compress2(body.data() + 3, &length, data.data(), data.size(), 6);
    else
        std::copy(data.begin(), data.end(), body.begin() + 3);
    body.resize(3 + length);
    return body;
}

inline void appendSzxBlock(Bytes& file, const char* id, const Bytes& body) {
    file.insert(file.end(), id, id + 4);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
    file.insert(file.end(), body.begin(), body.end());
}

// An SZX snapshot of a 48K machine: the SPCR block with the border, then the
// RAMP block bodies given.
inline Bytes szxFile(uint8_t border, const std::vector<Bytes>& ramps) {
    Bytes file = {'Z', 'X', 'S', 'T', 1, 4, 1, 0};
    appendSzxBlock(file, "SPCR", {border, 0, 0, 0, 0, 0, 0, 0});
    for (const Bytes& ramp : ramps) appendSzxBlock(file, "RAMP", ramp);
    return file;
}

// The TZX block IDs that carry no screen, and one defined by no version.
constexpr uint8_t tzxOtherBlockIds[] = {0x12, 0x13, 0x15, 0x18, 0x19, 0x20, 0x21, 0x22, 0x23,
                                         0x24, 0x25, 0x26, 0x27, 0x28, 0x2A, 0x2B, 0x30, 0x31,
                                         0x32, 0x33, 0x34, 0x35, 0x40, 0x5A, 0x4B};

// A whole block of `id` (ID byte first) whose other bytes are mostly 0xFF:
// a reader that takes a wrong length for it reads an 0xFF byte or a data
// block's inside as the next ID, whose length then leaves the file, and
// never reaches the block after. Lengths of three or four bytes are over
// 65535, so that one read as two bytes is wrong too.
inline Bytes tzxOtherBlock(uint8_t id) {
    const uint8_t F = 0xFF;
    const uint32_t large = 70000;
    auto withLargeBody = [&](Bytes block, size_t lengthAt, int lengthBytes) {
        for (int i = 0; i < lengthBytes; ++i) block[lengthAt + i] = static_cast<uint8_t>(large >> (8 * i));
        block.insert(block.end(), large, F);
        return block;
    };
    switch (id) {
    case 0x12: return {id, F, F, F, F};
    case 0x13: return {id, 2, F, F, F, F};
    case 0x15: return withLargeBody({id, F, F, F, F, 8, 0, 0, 0}, 6, 3);
    case 0x18: {
        Bytes block = withLargeBody({id, 0, 0, 0, 0, 0, 0, 0x44, 0xAC, 0, 1, 2, 0, 0, 0}, 1, 4);
        const uint32_t size = large + 10;
        for (int i = 0; i < 4; ++i) block[1 + i] = static_cast<uint8_t>(size >> (8 * i));
        return block;
    }
    case 0x19: return {id, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    case 0x20: return {id, F, 0x7F};
    case 0x21: return {id, 3, F, F, F};
    case 0x23: case 0x24: return {id, 1, 0};
    case 0x22: case 0x25: case 0x27: return {id};
    case 0x26: return {id, 2, 0, 1, 0, 2, 0};
    case 0x28: return {id, 5, 0, 1, 1, 0, 1, F};
    case 0x2A: return {id, 0, 0, 0, 0};
    case 0x2B: return {id, 1, 0, 0, 0, 1};
    case 0x30: return {id, 3, F, F, F};
    case 0x31: return {id, 5, 3, F, F, F};
    case 0x32: return {id, 5, 0, 1, 0, 2, F, F};
    case 0x33: return {id, 2, 0, 1, F, 0, 2, F};
    case 0x34: return {id, F, F, F, F, F, F, F, F};
    case 0x35:
        return withLargeBody({id, 'M', 'i', 'r', 'e', 'l', ' ', 'c', 'u', 's', 't', 'o', 'm', ' ', 'i', 'n', 'f', 0, 0, 0, 0},
                             17, 4);
    case 0x40: return withLargeBody({id, 0, 0, 0, 0}, 2, 3);
    case 0x5A: return {id, 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    default: return withLargeBody({id, 0, 0, 0, 0}, 1, 4);
    }
}

// A TZX of the block of `id` above, then a standard block holding `screen`.
inline Bytes tzxWithBlockBeforeScreen(uint8_t id, const Bytes& screen) {
    Bytes tzx = tzxHeader();
    const Bytes block = tzxOtherBlock(id);
    tzx.insert(tzx.end(), block.begin(), block.end());
    appendStandardBlock(tzx, flagged(screen));
    return tzx;
}
