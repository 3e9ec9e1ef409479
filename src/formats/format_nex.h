#pragma once
// A NEX file's Next loading screen of one kind (Layer 2 at 256x192,
// 320x256 or 640x256, or LoRes), read in the whole file where its header
// puts it: in the file's palette (or, without one, the default), inside the
// file's border colour. The file's ULA and Timex screens are shown by the
// screens' own layouts (nex_file.h).
#include "formats/format.h"
#include "formats/nex_header.h"

void renderNexScreen(NexScreenKind kind, const uint8_t* data, size_t size, uint8_t* indexPixels, uint32_t* colours,
                     int32_t& colourCount, RenderOptions options);
void nexScreenDimensions(NexScreenKind kind, int32_t& width, int32_t& height);

template <NexScreenKind Kind>
class Format_NexScreen : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override {
        NexFile file;
        score = readNexFile(data, size, file) && nexScreenOf(file, Kind) ? 10 : 0;
        if (score) applyPalette(settings);
        return statusOk;
    }
    void dimensions(int32_t& width, int32_t& height) const override { nexScreenDimensions(Kind, width, height); }
    int32_t borderHint() const override { return borderValue; }
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t*, RenderOptions options,
                const Settings&) const override {
        renderNexScreen(Kind, data, size, indexPixels, colours, colourCount, options);
    }
    void applyPalette(const Settings& settings) override {
        borderValue = static_cast<int32_t>(settings.paletteColours[data[11] & 7]);
    }

private:
    int32_t borderValue = 0;
};

using Format_NexLayer2 = Format_NexScreen<NexScreenKind::layer2>;
using Format_NexLoRes = Format_NexScreen<NexScreenKind::loRes>;
using Format_Nex320 = Format_NexScreen<NexScreenKind::wide320>;
using Format_Nex640 = Format_NexScreen<NexScreenKind::wide640>;
