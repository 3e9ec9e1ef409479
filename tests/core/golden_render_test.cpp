// Pins every output of the picture pipeline for generated files of each
// layout under all eight view switch combinations, at every processor
// level: the index image, the colour tables, the border choice and the
// smoothed frame. Any change to the
// decoding kernels that alters one bit of a result changes a hash here.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <typeinfo>

#include "cpu_level_limit.h"
#include "formats/attributed_format.h"
#include "formats/multicolor.h"
#include "view/border_colour.h"
#include "viewer_fixture.h"

namespace {

struct Hash {
    uint64_t value = 1469598103934665603ull;  // FNV-1a
    void add(const void* data, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            value ^= static_cast<const uint8_t*>(data)[i];
            value *= 1099511628211ull;
        }
    }
    template <class T>
    void add(const T& item) { add(&item, sizeof item); }
};

std::vector<uint8_t> snapshot128(uint8_t paging) {
    std::vector<uint8_t> bytes = randomBytes(131103, 900 + paging);
    bytes[49181] = paging;
    return bytes;
}

// Attributes that change slowly in one row order and jump about in the other,
// so that each multicolour layout wins once.
std::vector<uint8_t> smoothMulticolour(bool interleaved) {
    std::vector<uint8_t> bytes(12288, 0x0F);
    for (unsigned y = 0; y < 192; ++y) {
        const unsigned row = interleaved ? displayOffset(0, y) / 32 : y;
        for (unsigned c = 0; c < 32; ++c) bytes[6144 + row * 32 + c] = static_cast<uint8_t>(((y / 24) << 3) | (c / 4));
    }
    return bytes;
}

struct GoldenFile {
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<GoldenFile> goldenFiles() {
    std::vector<uint8_t> bordered = randomBytes(6913, 3);
    bordered[6912] = 5;
    return {
        {"standard", randomBytes(6912, 1)},
        {"bitmap only", randomBytes(6144, 2)},
        {"bordered", bordered},
        {"three-colour", randomBytes(18432, 4)},
        {"gigascreen", randomBytes(13824, 5)},
        {"multicolour noise", randomBytes(12288, 6)},
        {"multicolour rows", smoothMulticolour(false)},
        {"multicolour interleaved", smoothMulticolour(true)},
        {"snapshot 48K", randomBytes(49179, 8)},
        {"snapshot 128K bank 0", snapshot128(0x00)},
        {"snapshot 128K bank 7 screen", snapshot128(0x0B)},
        {"snapshot 128K bank 5 paged", snapshot128(0x0D)},
    };
}

Settings oddPalette() {
    Settings s = testSettings();
    TestRandom random{4242};
    for (auto& colour : s.paletteColours) colour = random.next() << 16 | random.next() << 8 | random.next();
    s.bwattr = 0xB9;
    s.filterSmooth = true;
    return s;
}

// One row of the table: what the viewer holds after the plain render, the
// border choice and the shown render with smoothing.
// The chosen class by the name the table was recorded with: its mangled name
// then. These classes are now instances of one template.
std::string recordedName(const Format& format) {
    if (typeid(format) == typeid(Format_Multitech)) return "16Format_Multitech";
    if (typeid(format) == typeid(Format_TimexMulticolor)) return "22Format_TimexMulticolor";
    if (typeid(format) == typeid(Format_Gigascreen)) return "17Format_Gigascreen";
    return typeid(format).name();
}

uint64_t pipelineHash(const std::vector<uint8_t>& bytes, const Settings& settings, int switches) {
    PlainViewer viewer(bytes, settings);
    if (!viewer.selected) return 0;
    ViewerState& state = *viewer.state;
    state.invert = switches & 1;
    state.flashPhase = switches & 2;
    state.showAttributes = switches & 4;
    Hash hash;
    const std::string name = recordedName(*viewerFormat(state));
    hash.add(name.data(), name.size());
    hash.add(viewerFormat(state)->borderHint());
    hash.add(viewerFormat(state)->hasFlash(viewOptions(state), state.settings));
    renderWithBorderColour(state);
    hash.add(viewer.indexPixels.data(), viewer.indexPixels.size());
    hash.add(state.colourCount);
    hash.add(state.colours);
    hash.add(state.borderColours);
    hash.add(state.borderColour);
    hash.add(viewer.rgbPixels.data(), viewer.rgbPixels.size() * 4);
    return hash.value;
}

// Recorded from the straightforward byte-by-byte decoders; rows are file,
// then switches 0-7 (bit 0 invert, bit 1 flash phase, bit 2 attributes),
// built-in palette first, the odd palette with smoothing second.
const uint64_t goldenHashes[12][2][8] = {
#include "golden_render_hashes.inc"
};

TEST(GoldenRender, EachMulticolourLayoutWinsOnItsOwnFile) {
    EXPECT_EQ(typeid(*viewerFormat(*PlainViewer(smoothMulticolour(false)).state)), typeid(Format_Multitech));
    EXPECT_EQ(typeid(*viewerFormat(*PlainViewer(smoothMulticolour(true)).state)), typeid(Format_TimexMulticolor));
}

// At each processor level this one has, so that the kernels of older
// processors give the same pictures as the widest.
TEST(GoldenRender, EveryLayoutAndSwitchGivesTheRecordedResult) {
    const std::vector<GoldenFile> files = goldenFiles();
    const Settings palettes[2] = {testSettings(), oddPalette()};
    for (CpuLevel level : cpuLevelsOfThisProcessor()) {
        CpuLevelLimit limit(level);
        std::string table;
        for (size_t f = 0; f < files.size(); ++f) {
            table += "{";
            for (int p = 0; p < 2; ++p) {
                table += "{";
                for (int switches = 0; switches < 8; ++switches) {
                    const uint64_t hash = pipelineHash(files[f].bytes, palettes[p], switches);
                    EXPECT_EQ(hash, goldenHashes[f][p][switches])
                        << files[f].name << ", palette " << p << ", switches " << switches << ", level " << int(level);
                    char text[32];
                    std::snprintf(text, sizeof text, "0x%016llxull,", static_cast<unsigned long long>(hash));
                    table += text;
                }
                table += "},";
            }
            table += "},\n";
        }
        if (HasFailure()) return (void)std::printf("The table as computed at level %d:\n%s", int(level), table.c_str());
    }
}

}  // namespace
