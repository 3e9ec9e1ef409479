#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "container_files.h"
#include "disk_files.h"
#include "rgb_picture.h"
#include "view/neighbour_palette.h"
#include "formats/format_ulaplus.h"
#include "view/border_colour.h"
#include "viewer_fixture.h"

namespace {

// A picture as the same bytes show alone, in a file of that extension.
struct AlonePicture {
    const Bytes& bytes;
    const char* extension;
};

// A container's screens in the viewer's record, in turn, each drawn as
// its picture alone is; the width each is shown at.
void expectScreensShownAlone(const Bytes& container, std::initializer_list<AlonePicture> pictures,
                             std::vector<uint32_t>& widths) {
    PlainViewer viewer(container);
    ASSERT_FALSE(viewer.selected) << "no layout of its own";
    ViewerState& state = *viewer.state;
    state.file.data = viewer.bytes.data();
    state.file.size = static_cast<uint32_t>(viewer.bytes.size());
    ASSERT_FALSE(failed(selectPicture(state)));
    ASSERT_EQ(state.screenCount, pictures.size());
    uint32_t i = 0;
    for (const AlonePicture& picture : pictures) {
        if (i > 0) {
            ASSERT_TRUE(selectContainerScreen(state, i));
        }
        uint32_t width, height;
        const std::vector<uint32_t> alone = shownAlone(picture.bytes, picture.extension, width, height);
        ASSERT_EQ(state.width, width) << i;
        ASSERT_EQ(state.height, height) << i;
        viewer.indexPixels.assign(size_t(width) * height, 0);
        viewer.rgbPixels.assign(viewer.indexPixels.size(), 0);
        state.indexPixels = viewer.indexPixels.data();
        state.rgbPixels = viewer.rgbPixels.data();
        renderFrame(state, false, false);
        EXPECT_EQ(viewer.rgbPixels, alone) << i;
        widths.push_back(width);
        ++i;
    }
}

// A tape's screens in the viewer's record, in turn, each as the same bytes
// in a screen file would show: a standard screen, and a ULAplus screen (its
// palette's colours, not the user's) with its flag and checksum and without.
TEST(ContainerPicture, ATapesScreensInTurn) {
    const Bytes standard = randomBytes(6912, 720), ulaPlus = randomBytes(6976, 721), plainUlaPlus = randomBytes(6976, 722);
    Bytes tzx = tzxHeader();
    appendStandardBlock(tzx, flagged(standard));
    appendStandardBlock(tzx, flagged(ulaPlus));
    tzx.push_back(0x14);  // pure data: its payload as it is, no flag
    tzx.insert(tzx.end(), {0x57, 0x03, 0xAE, 0x06, 8, 0xE8, 0x03});
    tzx.insert(tzx.end(), {static_cast<uint8_t>(plainUlaPlus.size()), static_cast<uint8_t>(plainUlaPlus.size() >> 8), 0});
    tzx.insert(tzx.end(), plainUlaPlus.begin(), plainUlaPlus.end());
    PlainViewer tape(tzx);
    ASSERT_FALSE(tape.selected) << "no layout of its own";
    tape.state->file.data = tape.bytes.data();
    tape.state->file.size = static_cast<uint32_t>(tape.bytes.size());
    ASSERT_FALSE(failed(selectPicture(*tape.state)));
    tape.state->frameState = frameReady;
    EXPECT_EQ(tape.state->screenCount, 3u);
    EXPECT_FALSE(selectContainerScreen(*tape.state, 0)) << "already shown";
    uint32_t index = 0;
    for (const Bytes* screen : {&standard, &ulaPlus, &plainUlaPlus}) {
        PlainViewer plain(*screen);
        ASSERT_TRUE(plain.selected);
        renderFrame(*plain.state, false, false);
        renderFrame(*tape.state, false, false);
        EXPECT_EQ(tape.indexPixels, plain.indexPixels) << index;
        EXPECT_EQ(tape.rgbPixels, plain.rgbPixels) << index;
        if (++index < 3) {
            EXPECT_TRUE(selectContainerScreen(*tape.state, index));
        }
    }
    EXPECT_FALSE(selectContainerScreen(*tape.state, 3));
    EXPECT_EQ(tape.state->screenIndex, 2u);
}

// A tape's Timex screens and its file of two screens in turn, each at its
// own size and in the mode its loader chose, as the same bytes in a file
// show: hi-res in the ink of `OUT 255,46`, the two screens of a 13824-byte
// CODE file, and hi-colour after a second loader's `OUT 255,2`.
TEST(ContainerPicture, ATapesTimexAndDoubleScreensEachAtItsOwnSize) {
    const Bytes bitmap = randomBytes(6144, 750), columns = randomBytes(6144, 751), attributes = randomBytes(6144, 752);
    const Bytes first = randomBytes(6912, 753), second = randomBytes(6912, 754);
    Bytes tzx = tzxHeader();
    auto file = [&](uint8_t type, const char* name, uint16_t start, const Bytes& data) {
        appendStandardBlock(tzx, tapeHeader(type, name, uint16_t(data.size()), start));
        appendStandardBlock(tzx, flagged(data));
    };
    file(0, "hires", 10, basicLine(10, basicOut(255, 46)));
    file(3, "hr", 16384, bitmap);
    file(3, "hr", 24576, columns);
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    file(3, "1AND2", 32768, both);
    file(0, "hicolour", 10, basicLine(10, basicOut(255, 2)));
    file(3, "hc.bmp", 32768, bitmap);
    file(3, "hc.atr", 38912, attributes);
    Bytes hiRes = bitmap, hiColour = bitmap;
    hiRes.insert(hiRes.end(), columns.begin(), columns.end());
    hiRes.push_back(46);
    hiColour.insert(hiColour.end(), attributes.begin(), attributes.end());
    std::vector<uint32_t> widths;
    expectScreensShownAlone(tzx, {{hiRes, ""}, {first, ""}, {second, ""}, {hiColour, "shc"}}, widths);
    EXPECT_EQ(widths, (std::vector<uint32_t>{512, 256, 256, 256}));
}

// A snapshot as the viewer shows it: the picture's frame at its own size,
// the border chosen.
struct ShownSnapshot {
    PlainViewer viewer;
    bool shown = false;

    explicit ShownSnapshot(const Bytes& file) : viewer(file) {
        ViewerState& state = *viewer.state;
        state.file.data = viewer.bytes.data();
        state.file.size = static_cast<uint32_t>(viewer.bytes.size());
        if (viewer.selected || failed(selectPicture(state))) return;
        viewer.indexPixels.resize(size_t(state.width) * state.height);
        viewer.rgbPixels.resize(viewer.indexPixels.size());
        state.indexPixels = viewer.indexPixels.data();
        state.rgbPixels = viewer.rgbPixels.data();
        state.frameState = frameReady;
        renderWithBorderColour(state);
        shown = true;
    }
    uint32_t at(uint32_t x, uint32_t y) const { return viewer.rgbPixels[y * viewer.state->width + x]; }
};

// A Timex TC2048's Z80 snapshot (hardware mode 14) with port FF as given.
Bytes timexZ80(const Bytes& page, uint8_t portFf, uint8_t border) {
    Bytes file = z80PagedHeader(54, 14, 0, border, portFf);
    appendPageBlock(file, 4, Bytes(16384, 4), 0xFFFF);
    appendPageBlock(file, 5, Bytes(16384, 5), 0xFFFF);
    appendPageBlock(file, 8, page, 0xFFFF);
    return file;
}

// An SZX snapshot of a TC2048 (machine 8) with port FF in its SCLD block and
// a ULAplus palette in 64-colour mode.
Bytes ulaPlusSzx(const Bytes& page, uint8_t portFf, uint8_t border, const Bytes& palette) {
    Bytes file = {'Z', 'X', 'S', 'T', 1, 4, 8, 0};
    appendSzxBlock(file, "SPCR", {border, 0, 0, 0, 0, 0, 0, 0});
    appendSzxBlock(file, "SCLD", {0, portFf});
    Bytes pltt = {1, 0};
    pltt.insert(pltt.end(), palette.begin(), palette.end());
    appendSzxBlock(file, "PLTT", pltt);
    appendSzxBlock(file, "RAMP", szxRamp(5, page, true));
    return file;
}

// Every pixel and the border of each machine mode, from the machine's own
// rules: a pixel's bit in its display file, its attribute (8x8 cells, or
// 8x1 at 0x2000 in the display file's row order), and the colours of the
// user's palette or of the snapshot's ULAplus palette (group FLASH * 2 +
// BRIGHT, ink 0-7, paper 8-15), the border the stored one (ULAplus: paper
// of the first group); hi-res: 512 columns, a byte from 0x0000 then one
// from 0x2000, each line twice, bright ink and its complement for paper,
// the border the paper.
TEST(ContainerPicture, SnapshotMachineModesAsTheMachineShowsThem) {
    const Bytes page = randomBytes(16384, 730), palette = randomBytes(64, 731);
    const Settings settings = testSettings();
    enum Mode { screen0, screen1, hiColour, hiRes };
    const struct {
        const char* name;
        Bytes file;
        Mode mode;
        bool ulaPlus;
        uint8_t border;
    } cases[] = {
        {"Z80 screen 0", timexZ80(page, 0x00, 1), screen0, false, 1},
        {"Z80 screen 1", timexZ80(page, 0x01, 2), screen1, false, 2},
        {"Z80 hi-colour", timexZ80(page, 0x02, 3), hiColour, false, 3},
        {"Z80 hi-res, colour 5", timexZ80(page, 0x2E, 4), hiRes, false, 4},
        {"SZX ULAplus", ulaPlusSzx(page, 0x00, 5, palette), screen0, true, 5},
        {"SZX ULAplus, screen 1", ulaPlusSzx(page, 0x01, 7, palette), screen1, true, 7},
        {"SZX ULAplus hi-colour", ulaPlusSzx(page, 0x02, 6, palette), hiColour, true, 6},
    };
    for (const auto& c : cases) {
        ShownSnapshot snapshot(c.file);
        ASSERT_TRUE(snapshot.shown) << c.name;
        const ViewerState& state = *snapshot.viewer.state;
        auto colour = [&](unsigned index) {  // index: bright * 8 + colour, or with ULAplus group * 16 + entry
            return c.ulaPlus ? ulaPlusColour(palette[index]) : settings.paletteColours[index];
        };
        if (c.mode == hiRes) {
            ASSERT_EQ(state.width, 512u) << c.name;
            ASSERT_EQ(state.height, 384u) << c.name;
            const unsigned ink = 8 + 5, paper = 8 + 2;
            EXPECT_EQ(state.borderColour, colour(paper)) << c.name;
            for (unsigned y = 0; y < 384; ++y)
                for (unsigned x = 0; x < 512; ++x) {
                    const unsigned offset = displayOffset((x / 16) * 8, y / 2) + (x % 16 < 8 ? 0 : 0x2000);
                    const bool bit = (page[offset] >> (7 - x % 8)) & 1;
                    ASSERT_EQ(snapshot.at(x, y), colour(bit ? ink : paper)) << c.name << " at " << x << "," << y;
                }
            continue;
        }
        ASSERT_EQ(state.width, 256u) << c.name;
        EXPECT_EQ(state.borderColour, c.ulaPlus ? colour(8 + c.border) : colour(c.border)) << c.name;
        const unsigned screen = c.mode == screen1 ? 0x2000 : 0;
        for (unsigned y = 0; y < 192; ++y)
            for (unsigned x = 0; x < 256; ++x) {
                const bool bit = pixelSet(page, screen, x, y);
                const uint8_t attribute = c.mode == hiColour ? page[0x2000 + displayOffset(x, y)]
                                                             : page[screen + cellAttributeOffset(x, y)];
                const unsigned index = c.ulaPlus ? (attribute >> 6) * 16 + (bit ? attribute & 7 : 8 + ((attribute >> 3) & 7))
                                                 : expectedIndex(bit, attribute, false, false);
                ASSERT_EQ(snapshot.at(x, y), colour(index)) << c.name << " at " << x << "," << y;
            }
    }
}

}  // namespace

namespace {

// A disk's pictures in turn, each at its own size and in the layout its
// file's type names, as the same bytes in a file of that name show.
TEST(ContainerPicture, ADisksPicturesInTurnEachAtItsOwnSize) {
    const Bytes screen = randomBytes(6912, 740), wide = randomBytes(82176, 741), lores = randomBytes(12288, 742);
    const Bytes disk = trdImage({
        {"screen", 'C', 16384, 6912, screen},
        {"wide", 's', 'l' | '2' << 8, 0, Bytes(wide.begin(), wide.begin() + 255 * 256), 255},
        {"wide", '0', 0, 82176 - 255 * 256, Bytes(wide.begin() + 255 * 256, wide.end())},
        {"lores", 's', 'l' | 'r' << 8, 12288, lores},
    });
    std::vector<uint32_t> widths;
    expectScreensShownAlone(disk, {{screen, ""}, {wide, "sl2"}, {lores, "slr"}}, widths);
    EXPECT_EQ(widths, (std::vector<uint32_t>{256, 320, 256})) << "LoRes at the screen's size";
}

}  // namespace

namespace {

// The palette files tried beside a picture: its name with each extension in
// turn, or with one added; none when the path would not fit.
TEST(NeighbourPalette, ThePathsTriedBesideAPicture) {
    const struct {
        const char16_t* path;
        int kind;
        const char16_t* want;  // null: does not fit
    } cases[] = {
        {u"C:\\pics\\title.nxi", 0, u"C:\\pics\\title.nxp"},
        {u"C:\\pics\\title.SL2", 1, u"C:\\pics\\title.npl"},
        {u"C:\\pics\\title", 2, u"C:\\pics\\title.pal"},
        {u"C:\\pics.old\\title", 0, u"C:\\pics.old\\title.nxp"},
        {u"/home/me/a.b.slr", 2, u"/home/me/a.b.pal"},
    };
    for (const auto& c : cases) {
        char16_t out[64];
        ASSERT_TRUE(neighbourPalettePath(c.path, c.kind, out, 64));
        EXPECT_EQ(std::u16string(out), std::u16string(c.want));
    }
    char16_t exact[13];  // "C:\\title.nxp" and its terminator
    EXPECT_FALSE(neighbourPalettePath(u"C:\\title.nxi", 0, exact, 12));
    ASSERT_TRUE(neighbourPalettePath(u"C:\\title.nxi", 0, exact, 13));
    EXPECT_EQ(std::u16string(exact), u"C:\\title.nxp");
}

}  // namespace

namespace {

// The extension kept from a path: its last name's, lower case, of one to
// three letters, digits or '$'.
TEST(FileName, TheExtensionThatChoosesALayout) {
    const struct {
        const char16_t* path;
        const char* extension;
    } cases[] = {
        {u"C:\\pics\\title.SLR", "slr"}, {u"C:\\pics\\title.Ch$", "ch$"}, {u"C:\\pics\\a.b.nxi", "nxi"},
        {u"C:\\pics.slr\\title", ""},    {u"/home/me.sl2/title", ""},      {u"C:\\pics\\title.scr2", ""},
        {u"C:\\pics\\title.", ""},       {u"C:\\pics\\title.s-r", ""},  {u"C:\\pics\\title.\u00e9ab", ""},
    };
    for (const auto& c : cases) {
        ViewerState state{};
        setFileName(state, c.path);
        EXPECT_STREQ(state.extension, c.extension);
    }
}

}  // namespace
