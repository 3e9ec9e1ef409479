#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/status.h"
#include "settings/settings.h"

// The view switches a render applies, in the order the viewer keeps them.
struct RenderOptions {
    bool invert;          // complement every pixel bit
    bool flashPhase;      // second flash phase: ink and paper swap in flashing cells
    bool showAttributes;  // use the file's attributes; otherwise Settings.bwattr everywhere
};

constexpr int PictureWidth = 256;
constexpr int PictureHeight = 192;
constexpr int PicturePixels = PictureWidth * PictureHeight;

// borderHint values below zero: the file gives no border colour, and the value
// says how indexes are built (see dominantEdgeColour).
constexpr int32_t BorderHintPlainIndexes = -1;
constexpr int32_t BorderHintOneField = -50;
constexpr int32_t BorderHintTwoFields = -51;

// One screen layout. Objects never own their bytes or any resource and hold no
// pointer into themselves, so they are moved by copying their bytes and are
// never destroyed: the virtual destructor exists only to fix the slot order.
class Format {
public:
    virtual ~Format() {}
    virtual void attach(const uint8_t* bytes, size_t count);
    virtual void detach();
    virtual Status detect(const Settings& settings, int32_t& score) = 0;
    virtual void dimensions(int32_t& width, int32_t& height) const;
    virtual int32_t borderHint() const;
    virtual bool hasFlash(RenderOptions options, const Settings& settings) const;
    virtual void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount,
                        uint32_t* borderColours, RenderOptions options,
                        const Settings& settings) const = 0;
    virtual void applyPalette(const Settings& settings);
    // Whether a palette file beside the picture would colour it, and its
    // bytes for the format to keep (they outlive the format's use of them).
    virtual bool takesNeighbourPalette() const;
    virtual void useNeighbourPalette(const uint8_t* bytes, uint32_t count);

    const uint8_t* attachedBytes() const { return data; }

protected:
    const uint8_t* data = nullptr;
    size_t size = 0;
};
