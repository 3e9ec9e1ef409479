/*
 * Byte vectors of chosen sizes and headers go through selectFormat, and the class that comes back
 * is compared by name. selectedClass does this for all the selection tests: it also checks the
 * failed status, or the attached buffer and the picture's dimensions, on the way. Most vectors are
 * all zeros, so their size alone decides; the MultiArtist and border byte tests then set single
 * bytes to show where content matters as well. The last test leaves selection aside and constructs
 * the formats directly, to check that their layout names differ from one another.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "formats/attributed_format.h"
#include "formats/format_3color.h"
#include "formats/format_border_screen.h"
#include "formats/format_gigascreen.h"
#include "formats/format_multiartist.h"
#include "formats/format_sna.h"
#include "formats/format_standard.h"
#include "formats/format_timex_hires.h"
#include "formats/format_ulaplus.h"
#include "formats/layout_name.h"
#include "formats/multicolor.h"
#include "formats/select_format.h"
#include "screen_builder.h"

namespace {

// Returns "none" when nothing takes the bytes. The checks inside are EXPECTs, so a failing one is
// reported while the caller still gets a name to compare.
std::string selectedClass(const std::vector<uint8_t>& bytes) {
    Settings settings = testSettings();
    FormatStorage storage;
    Status status = selectFormat(bytes.data(), bytes.size(), settings, storage);
    if (failed(status)) {
        // Nothing matching is a plain failure: no other flag is set and there is no message to
        // show.
        EXPECT_EQ(status.flags, StatusFailed);
        EXPECT_EQ(status.message, nullptr);
        return "none";
    }
    const Format* format = formatIn(storage);
    // Pointers are compared, so the format has to read the caller's own buffer and not a copy;
    // bytes must outlive its use.
    EXPECT_EQ(format->attachedBytes(), bytes.data());
    const struct {
        const std::type_info& type;
        const char* name;
        int32_t width, height;
    } classes[] = {
        {typeid(Format_Standard), "Format_Standard", 256, 192},
        {typeid(Format_3Color), "Format_3Color", 256, 192},
        {typeid(Format_Gigascreen), "Format_Gigascreen", 256, 192},
        {typeid(Format_SNA), "Format_SNA", 256, 192},
        {typeid(Format_Multitech), "Format_Multitech", 256, 192},
        {typeid(Format_TimexMulticolor), "Format_TimexMulticolor", 256, 192},
        {typeid(Format_LinearMulticolor), "Format_LinearMulticolor", 256, 192},
        {typeid(Format_Multicolor8x2), "Format_Multicolor8x2", 256, 192},
        {typeid(Format_Multicolor8x4), "Format_Multicolor8x4", 256, 192},
        {typeid(Format_UlaPlus), "Format_UlaPlus", 256, 192},
        {typeid(Format_UlaPlusMulticolor), "Format_UlaPlusMulticolor", 256, 192},
        {typeid(Format_BorderScreen), "Format_BorderScreen", 384, 304},
        {typeid(Format_BorderMulticolor), "Format_BorderMulticolor", 384, 304},
        {typeid(Format_TimexHiRes), "Format_TimexHiRes", 512, 384},
        {typeid(Format_MultiArtist), "Format_MultiArtist", 256, 192},
    };
    for (const auto& c : classes) {
        // typeid of the dereferenced pointer gives the object's own class, so a derived class does
        // not match the row of its base.
        if (typeid(*format) != c.type) continue;
        int32_t width = 0, height = 0;
        format->dimensions(width, height);
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        return c.name;
    }
    // A class not in the table comes back under the compiler's name for it, which matches no
    // expected name and so shows up in the failure.
    return typeid(*format).name();
}

// A MultiArtist file of attribute height `mode`, its header valid.
std::vector<uint8_t> multiArtist(unsigned mode, size_t size) {
    // The size has to be at least 5, because the header bytes are written without a check.
    std::vector<uint8_t> bytes(size, 0);
    bytes[0] = 'M', bytes[1] = 'G', bytes[2] = 'H', bytes[3] = 1, bytes[4] = uint8_t(mode);
    return bytes;
}

// Every size of the detection string and its neighbours. The Hobeta sizes
// reach selection whole when their header is not valid (here: all zero bytes
// carry no checksum 105), so no class takes them.
TEST(SelectFormat, PicksTheClassBySize) {
    // Several refused sizes are a known size plus 17, such as 6929 = 6912 + 17 and 13841 = 13824 +
    // 17. Others lie one byte to either side of an accepted size. 12289 is accepted although it is
    // 12288 + 1, since it is a layout of its own.
    struct Case {
        size_t size;
        const char* want;
    } cases[] = {
        {6912, "Format_Standard"},   {6144, "Format_Standard"},   {6913, "Format_Standard"},
        {18432, "Format_3Color"},    {13824, "Format_Gigascreen"}, {12288, "Format_Multitech"},
        {49179, "Format_SNA"},       {131103, "Format_SNA"},
        {6976, "Format_UlaPlus"},    {12352, "Format_UlaPlusMulticolor"}, {9216, "Format_Multicolor8x2"},
        {7680, "Format_Multicolor8x4"}, {11136, "Format_BorderScreen"}, {11904, "Format_BorderMulticolor"},
        {12289, "Format_TimexHiRes"},
        {6975, "none"},  {6977, "none"},  {9215, "none"},  {9217, "none"},  {7679, "none"},  {7681, "none"},
        {11135, "none"}, {11137, "none"}, {11903, "none"}, {11905, "none"}, {12290, "none"}, {12351, "none"},
        {14080, "none"}, {19456, "none"},  // MultiArtist sizes without the header
        {6929, "none"},  {6161, "none"},  {6930, "none"},  {18449, "none"}, {13841, "none"}, {12305, "none"},
        {6911, "none"},  {6914, "none"},  {6143, "none"},  {6145, "none"},  {18431, "none"}, {18433, "none"},
        {13823, "none"}, {13825, "none"}, {12287, "none"}, {49178, "none"}, {49180, "none"},
        {131102, "none"}, {131104, "none"}, {0, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(selectedClass(std::vector<uint8_t>(c.size, 0)), c.want) << c.size;
}

// The header decides: its signature, version 1, and a mode whose size the
// file has.
TEST(SelectFormat, MultiArtistByItsHeader) {
    // The refused rows fail for different reasons: two have a known mode with another mode's size,
    // 19457 is a byte too long, and modes 3 and 16 are unknown. 13312 continues the series 18688,
    // 15616, 14080, whose steps halve from 3072 to 1536 to 768, so it is the mode that rules it
    // out.
    struct Case {
        unsigned mode;
        size_t size;
        bool shown;
    } cases[] = {{8, 14080, true},  {4, 15616, true},  {2, 18688, true}, {1, 19456, true},
                 {8, 15616, false}, {4, 14080, false}, {3, 16000, false}, {16, 13312, false}, {1, 19457, false}};
    for (const Case& c : cases)
        EXPECT_EQ(selectedClass(multiArtist(c.mode, c.size)), c.shown ? "Format_MultiArtist" : "none") << c.mode;
    // The size and mode are those of an accepted row, leaving the version as the only reason to
    // refuse.
    std::vector<uint8_t> version2 = multiArtist(8, 14080);
    version2[3] = 2;
    EXPECT_EQ(selectedClass(version2), "none");
    std::vector<uint8_t> tooShort = multiArtist(8, 200);
    EXPECT_EQ(selectedClass(tooShort), "none");
}

TEST(SelectFormat, BorderByteOfEightOrMoreIsNoScreen) {
    std::vector<uint8_t> bytes(6913, 0);
    // The byte after the 6912 of the screen is the border, and 8 is the first value past the
    // colours 0 to 7. With 0 there, the same size is accepted in the table above.
    bytes[6912] = 8;
    EXPECT_EQ(selectedClass(bytes), "none");
    bytes[6912] = 0xFF;
    EXPECT_EQ(selectedClass(bytes), "none");
}

}  // namespace

// Every class the selection may choose has a name of its own to be told by.
TEST(LayoutName, EveryChoiceHasANameOfItsOwn) {
    std::vector<std::string> names;
    for (int i = 0; i < formatChoiceCount; ++i) {
        FormatStorage storage;
        // The name is copied into a string, so it can be kept after the storage is gone. No bytes
        // are attached: the name has to come from the class alone.
        const std::string name = layoutName(*formatChoices[i].construct(storage));
        EXPECT_NE(name, "picture") << "choice " << i;
        for (const std::string& earlier : names) EXPECT_NE(name, earlier) << "choice " << i;
        names.push_back(name);
    }
    // And a NEX file's own screens, which no size chooses (the machines' modes share their layouts' names).
    for (const FormatConstructor named : {nexLayer2Format, nexLoResFormat, nex320Format, nex640Format}) {
        FormatStorage storage;
        const std::string name = layoutName(*named(storage));
        EXPECT_NE(name, "picture");
        for (const std::string& earlier : names) EXPECT_NE(name, earlier) << name;
        // The same list keeps growing, so these names are also compared with those of all the
        // selectable formats.
        names.push_back(name);
    }
    FormatStorage storage;
    EXPECT_EQ(std::string(layoutName(*machineUlaPlusHiColourFormat(storage))), "ULAplus hi-colour");
}
