#include "formats/format_sna.h"

#include "formats/attribute_decoding.h"

namespace {

constexpr size_t Snapshot48Bytes = 49179;
constexpr size_t Snapshot128Bytes = 131103;
constexpr size_t Snapshot128TwiceBytes = 147487;  // bank 2 or 5 paged, stored twice
constexpr size_t HeaderBytes = 27;
constexpr size_t BorderByte = 26;
constexpr size_t PagingByte = 49181;
constexpr size_t BankBytes = 16384;
constexpr size_t PagedBankOffset = 32795;
constexpr size_t FurtherBanksOffset = 49183;

}  // namespace

// 128K layout: bank 5, bank 2, the paged bank n, 4 bytes of registers and
// paging, then the other banks in ascending order as far as the file goes.
size_t snapshotBankOffset(unsigned bank, unsigned pagedBank, size_t fileBytes) {
    if (bank == pagedBank) return PagedBankOffset;
    if (bank == 5) return HeaderBytes;
    if (bank == 2) return HeaderBytes + BankBytes;
    size_t offset = FurtherBanksOffset;
    for (unsigned b = 0; b < bank; ++b)
        if (b != 2 && b != 5 && b != pagedBank) offset += BankBytes;
    return offset + BankBytes <= fileBytes ? offset : 0;
}

bool Format_SNA::mayTake(const uint8_t*, size_t count) {
    return count == Snapshot48Bytes || count == Snapshot128Bytes || count == Snapshot128TwiceBytes;
}

void Format_SNA::attach(const uint8_t* bytes, size_t count) {
    Format::attach(bytes, count);
    screen = nullptr;
    if (!mayTake(bytes, count)) return;
    if (count != Snapshot48Bytes) {
        const uint8_t paging = bytes[PagingByte];
        const unsigned pagedBank = paging & 7;
        const bool storedTwice = pagedBank == 2 || pagedBank == 5;
        if (count == Snapshot128TwiceBytes && !storedTwice) return;
        // With bank 2 or 5 paged a 131103-byte file has no room for bank 7; a
        // request for its screen then shows the machine's normal screen, bank 5.
        size_t offset = (paging & 8) ? snapshotBankOffset(7, pagedBank, count) : 0;
        if (offset == 0) offset = snapshotBankOffset(5, pagedBank, count);
        screen = bytes + offset;
    } else {
        screen = bytes + HeaderBytes;
    }
    screenFormat.attach(screen, StandardScreenBytes);
}

void Format_SNA::detach() {
    screenFormat.detach();
    Format::detach();
}

Status Format_SNA::detect(const Settings& settings, int32_t& score) {
    score = 0;
    if (!screen) return statusOk;
    borderValue = static_cast<int32_t>(settings.paletteColours[data[BorderByte] & 7]);
    return screenFormat.detect(settings, score);
}

int32_t Format_SNA::borderHint() const { return borderValue; }

bool Format_SNA::hasFlash(RenderOptions options, const Settings& settings) const {
    return screenFormat.hasFlash(options, settings);
}

void Format_SNA::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                        RenderOptions options, const Settings& settings) const {
    screenFormat.render(indexPixels, colours, colourCount, borderColours, options, settings);
}

void Format_SNA::applyPalette(const Settings& settings) {
    int32_t ignored;
    detect(settings, ignored);
}
