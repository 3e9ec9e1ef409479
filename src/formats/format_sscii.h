#pragma once
#include "formats/format.h"

// A ZX_SSCII text screen (.zxs), 2452 bytes: "ZX_SSCII", the file's length
// as a dword, a font of 112 characters (8 bytes each, top line first), then
// the 768 character codes and the 768 attributes of the 32 x 24 cells, both
// column after column (cell (col, row) at col * 24 + row). 8 bytes end the
// file that nothing shown depends on. A code of 112 or more has no
// character: such a file is refused.
class Format_Sscii : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override;
    int32_t borderHint() const override;
    bool hasFlash(RenderOptions options, const Settings& settings) const override;
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override;
};

constexpr size_t SsciiBytes = 2452;
