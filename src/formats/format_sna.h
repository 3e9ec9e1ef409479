#pragma once
#include "formats/format.h"
#include "formats/format_standard.h"

// The screen inside a 48K (49179-byte) or 128K (131103 or 147487-byte) SNA snapshot,
// decoded by an embedded standard screen, with the border from header byte 26.
class Format_SNA : public Format {
public:
    // A cheap first look: false when detect could not accept these bytes.
    static bool mayTake(const uint8_t* bytes, size_t count);
    void attach(const uint8_t* bytes, size_t count) override;
    void detach() override;
    Status detect(const Settings& settings, int32_t& score) override;
    int32_t borderHint() const override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
    void applyPalette(const Settings& settings) override;

private:
    int32_t borderValue = 0;
    const uint8_t* screen = nullptr;  // into the snapshot's bytes, never into this object
    Format_Standard screenFormat;
};

// Where a 16K bank's bytes start in a 128K snapshot of `fileBytes` whose
// paged bank is `pagedBank`, or 0 when the file holds no bytes for it.
size_t snapshotBankOffset(unsigned bank, unsigned pagedBank, size_t fileBytes);
