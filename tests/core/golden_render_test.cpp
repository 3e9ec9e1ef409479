// Pins every output of the picture pipeline for generated files of each
// layout under all eight view switch combinations, at every processor
// level: the index image, the colour tables, the border choice and the
// smoothed frame, of each screen a file holds. Any change to the decoding
// kernels that alters one bit of a result changes a hash here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <typeinfo>

#include "cpu_level_limit.h"
#include "formats/attributed_format.h"
#include "formats/multicolor.h"
#include "nex_files.h"
#include "odd_kind_files.h"
#include "ulanext_files.h"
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
    const char* extension = "";  // the file name's, where it chooses the kind
};

std::vector<uint8_t> sevenBitBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes = randomBytes(count, seed);
    for (uint8_t& b : bytes) b &= 0x7F;
    return bytes;
}

// The kinds read since the table's first rows, each built from its own
// description of the layout; a NEX file's screens are hashed in turn.
std::vector<GoldenFile> laterKinds() {
    std::vector<GoldenFile> files = {
        {"font 8 wide", randomBytes(2048, 20), "ch8"},
        {"font 6 wide", randomBytes(776, 21), "ch6"},
        {"font 4 wide, a short last row", randomBytes(2056, 22), "ch4"},
        {"SAM mode 1", randomBytes(6928, 23), "ssx"},
        {"SAM mode 2", randomBytes(12304, 24), "ssx"},
        {"SAM mode 3", randomBytes(24580, 25), "ssx"},
        {"SAM mode 4", randomBytes(24592, 26), "ssx"},
        {"SAM colour bytes", sevenBitBytes(98304, 27), "ssx"},
        {"HLR", hlrFile(28)},
        {"STL", randomBytes(3072, 29), "stl"},
        {"ZX_SSCII", ssciiFile(30)},
        {"Profi", profiFile(31)},
        {"SevenuP, cut cells", sevenupFile(44, 30, 0, 32)},
        {"SevenuP, whole cells", sevenupFile(32, 16, 0, 33)},
        {"CHX", chxFile({{0, 0, 2, 1}, {20, 1, 1, 2}, {255, 0, 3, 2}}, 34)},
        {"ZX-Paintbrush 8x1", paintbrushFile(paintbrushRows(19, 11, 35), paintbrushAttributes(11, 3, 36), {})},
        {"ZX-Paintbrush 8x8, palette",
         paintbrushFile(paintbrushRows(24, 20, 37), paintbrushAttributes(3, 3, 38), randomBytes(64, 39), "\r\n")},
        {"NEX classic screens", nexFile({0x1F, '2', 5, 0x16, 0, false, 1, false, 40}).bytes},
        {"NEX without palette", nexFile({0x85, '1', 2, 0, 0, false, 0, false, 41}).bytes},
        {"NEX 320x256", nexFile({0x40, '3', 4, 4, 1, true, 1, true, 42}).bytes},
        {"NEX 640x256", nexFile({0x40, '3', 6, 3, 2, false, 0, true, 43}).bytes},
        {"NEX 640x256 without palette", nexFile({0xC0, '3', 1, 1, 2, false, 0, true, 44}).bytes},
    };
    for (uint8_t mask : {1, 3, 7, 15, 31, 63, 127, 255}) files.push_back({"ULANext", ulaNextFile(mask, 45 + mask)});
    return files;
}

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

std::vector<GoldenFile> everyGoldenFile() {
    std::vector<GoldenFile> files = goldenFiles();
    for (GoldenFile& file : laterKinds()) files.push_back(std::move(file));
    return files;
}

Settings oddPalette() {
    Settings s = testSettings();
    TestRandom random{4242};
    for (auto& colour : s.paletteColours) colour = random.next() << 16 | random.next() << 8 | random.next();
    s.bwattr = 0xB9;
    s.filterSmooth = true;
    return s;
}

// The chosen class by the name the table was recorded with: its mangled name
// then. These classes are now instances of one template.
std::string recordedName(const Format& format) {
    if (typeid(format) == typeid(Format_Multitech)) return "16Format_Multitech";
    if (typeid(format) == typeid(Format_TimexMulticolor)) return "22Format_TimexMulticolor";
    if (typeid(format) == typeid(Format_Gigascreen)) return "17Format_Gigascreen";
    return typeid(format).name();
}

// What the viewer holds for the screen shown after the border choice and
// the shown render with smoothing.
void addShownScreen(Hash& hash, PlainViewer& viewer, int switches) {
    ViewerState& state = *viewer.state;
    state.invert = switches & 1;
    state.flashPhase = switches & 2;
    state.showAttributes = switches & 4;
    const std::string name = recordedName(*viewerFormat(state));
    hash.add(name.data(), name.size());
    hash.add(viewerFormat(state)->borderHint());
    hash.add(viewerFormat(state)->hasFlash(viewOptions(state), state.settings));
    // Only a picture of another size than the screen's adds its size, so
    // that the rows recorded before there were others keep their values.
    if (state.width != PictureWidth || state.height != PictureHeight) {
        hash.add(state.width);
        hash.add(state.height);
    }
    viewer.indexPixels.assign(size_t(state.width) * state.height, 0);
    viewer.rgbPixels.assign(viewer.indexPixels.size(), 0);
    state.indexPixels = viewer.indexPixels.data();
    state.rgbPixels = viewer.rgbPixels.data();
    state.frameState = frameReady;
    renderWithBorderColour(state);
    hash.add(viewer.indexPixels.data(), viewer.indexPixels.size());
    hash.add(state.colourCount);
    hash.add(state.colours);
    hash.add(state.borderColours);
    hash.add(state.borderColour);
    hash.add(viewer.rgbPixels.data(), viewer.rgbPixels.size() * 4);
}

// One row of the table: each screen of the file as the viewer opens it
// (its name's extension given), or 0 when the viewer refuses it.
uint64_t pipelineHash(const GoldenFile& file, const Settings& settings, int switches) {
    PlainViewer viewer(file.bytes, settings);
    ViewerState& state = *viewer.state;
    if (viewer.selected) {
        viewerFormat(state)->detach();
        state.formatAttached = false;
    }
    state.file.data = viewer.bytes.data();
    state.file.size = uint32_t(viewer.bytes.size());
    std::memcpy(state.extension, file.extension, std::strlen(file.extension) + 1);
    if (failed(selectPicture(state))) return 0;
    Hash hash;
    addShownScreen(hash, viewer, switches);
    for (uint32_t screen = 1; screen < state.screenCount; ++screen) {
        if (!selectContainerScreen(state, screen)) return 0;
        addShownScreen(hash, viewer, switches);
    }
    return hash.value;
}

// The first twelve rows recorded from the straightforward byte-by-byte
// decoders, the later kinds' from their readers once the pixel tests had
// checked those against their layouts; rows are file, then switches 0-7 (bit 0 invert, bit 1 flash phase, bit 2 attributes),
// built-in palette first, the odd palette with smoothing second.
const uint64_t goldenHashes[][2][8] = {
#include "golden_render_hashes.inc"
};

TEST(GoldenRender, EachMulticolourLayoutWinsOnItsOwnFile) {
    EXPECT_EQ(typeid(*viewerFormat(*PlainViewer(smoothMulticolour(false)).state)), typeid(Format_Multitech));
    EXPECT_EQ(typeid(*viewerFormat(*PlainViewer(smoothMulticolour(true)).state)), typeid(Format_TimexMulticolor));
}

// At each processor level this one has, so that the kernels of older
// processors give the same pictures as the widest.
TEST(GoldenRender, EveryLayoutAndSwitchGivesTheRecordedResult) {
    const std::vector<GoldenFile> files = everyGoldenFile();
    ASSERT_EQ(files.size(), std::size(goldenHashes));
    const Settings palettes[2] = {testSettings(), oddPalette()};
    for (CpuLevel level : cpuLevelsOfThisProcessor()) {
        CpuLevelLimit limit(level);
        std::string table;
        for (size_t f = 0; f < files.size(); ++f) {
            table += "{";
            for (int p = 0; p < 2; ++p) {
                table += "{";
                for (int switches = 0; switches < 8; ++switches) {
                    const uint64_t hash = pipelineHash(files[f], palettes[p], switches);
                    EXPECT_NE(hash, 0u) << files[f].name << " refused";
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
