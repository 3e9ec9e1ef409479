#pragma once
#include "formats/format.h"

// MultiArtist MG1, MG2, MG4 and MG8: a 256-byte header ("MGH", version 1,
// the attribute height 1, 2, 4 or 8, the two screens' border colours), two
// bitmaps, then each screen's attributes; mixed as Gigascreen pictures are
// (index = first screen's + 16 * second's), the border the mix of the two.
// MG1 keeps 8x1 attributes for the middle 16 columns only and one per
// character cell for the 8 columns on each side.
class Format_MultiArtist : public Format {
public:
    // A cheap first look: false when detect could not accept these bytes.
    static bool mayTake(const uint8_t* bytes, size_t count);
    Status detect(const Settings& settings, int32_t& score) override;
    int32_t borderHint() const override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
    void applyPalette(const Settings& settings) override;

private:
    int32_t borderValue = BorderHintTwoFields;
};

// The file size of a MultiArtist picture of attribute height `mode`; 0 for
// another mode.
size_t multiArtistBytes(unsigned mode);
