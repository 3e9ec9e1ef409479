#pragma once
#include "formats/format.h"

// The Spectrum display file: 6144 bytes of bitmap, optionally 768 bytes of
// attributes, optionally one border byte (0-7).
class Format_Standard : public Format {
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
    bool hasAttributes() const;

    int32_t borderValue = BorderHintOneField;
};
