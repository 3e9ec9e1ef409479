#pragma once
#include <cstring>

// The file sizes the host should offer us: every accepted size and, except for
// the snapshots, the same size behind a 17-byte Hobeta header.
#define MIREL_LAYOUT_SIZES                                                               \
    "SIZE=6912|SIZE=6144|SIZE=6913|SIZE=6929|SIZE=6161|SIZE=6930|SIZE=18432|SIZE=18449|" \
    "SIZE=13824|SIZE=13841|SIZE=12288|SIZE=12305|SIZE=49179|SIZE=131103"

constexpr char DetectString[] = MIREL_LAYOUT_SIZES;

// The hosts read this string three ways: Total Commander as its lister help
// says, Double Commander 1.1 with byte tests and quoted operands, and
// Double Commander 1.0 (still Debian's) with neither: it ends an operand at
// a space even inside quotes and takes a byte test for false. So no operand
// holds a space (the DSK signature's space is the number 32), every kind
// known by a signature is also named by its extension or its sizes, and `&`
// stays inside parentheses, since 1.0 gives `&` and `|` the same precedence.

// The further layouts (ULAplus, 8x2 and 8x4 multicolour, border screens,
// Timex hi-res) and MultiArtist, then the Hobeta forms the layout sizes
// miss: the data alone after the header, or padded to whole sectors; last
// the screens with a ULANext palette (the one of 6993 bytes is among the
// Hobeta sizes).
#define MIREL_MORE_LAYOUTS                                                                                   \
    "|SIZE=6976|SIZE=12352|SIZE=9216|SIZE=9233|SIZE=7680|SIZE=7697|SIZE=11136|SIZE=11904|SIZE=12289"         \
    "|SIZE=14080|SIZE=15616|SIZE=18688|SIZE=19456|EXT=\"MG1\"|EXT=\"MG2\"|EXT=\"MG4\"|EXT=\"MG8\""           \
    "|([0]=\"M\"&[1]=\"G\"&[2]=\"H\")"                                                                       \
    "|SIZE=7185|SIZE=6993|SIZE=12369|SIZE=12561|SIZE=11153|SIZE=11281|SIZE=11921|SIZE=12049|SIZE=12306"      \
    "|SIZE=14097|SIZE=15633|SIZE=18705|SIZE=19473|([17]=\"M\"&[18]=\"G\"&[19]=\"H\")"             \
    "|SIZE=6977|SIZE=7049|SIZE=7173|SIZE=7426"

// A +3DOS CODE file of each layout above: the 128-byte header and the data,
// alone or padded to whole 128-byte records as disks store them.
#define MIREL_PLUS3DOS_LAYOUTS                                                                              \
    "|SIZE=7040|SIZE=6272|SIZE=7041|SIZE=7168|SIZE=18560|SIZE=13952|SIZE=12416|SIZE=7104|SIZE=12480"        \
    "|SIZE=12544|SIZE=9344|SIZE=7808|SIZE=11264|SIZE=12032|SIZE=12417|SIZE=14208|SIZE=15744|SIZE=18816"     \
    "|SIZE=19584|([0]=\"P\"&[1]=\"L\"&[2]=\"U\"&[3]=\"S\"&[4]=\"3\")"

// Snapshots and tapes, by extension where the format has no signature (Z80
// and its SLT form, TAP) and by signature too where it has one (SZX, TZX),
// and the 128K SNA that stores a bank twice; then the disks (TR-DOS, SCL,
// DSK), NEX programs, and the layouts of the Next, ZX Evolution and the
// small formats, by extension, by signature where they have one, and by
// size where it is theirs alone (24578, hi-res Gigascreen).
#define MIREL_CONTAINERS_AND_SMALL_FORMATS                                                                  \
    "|SIZE=147487|EXT=\"Z80\"|EXT=\"SLT\"|EXT=\"SZX\"|EXT=\"TAP\"|EXT=\"TZX\""                              \
    "|([0]=\"Z\"&[1]=\"X\"&[2]=\"S\"&[3]=\"T\")|([0]=\"Z\"&[1]=\"X\"&[2]=\"T\"&[3]=\"a\")"                  \
    "|EXT=\"TRD\"|EXT=\"SCL\"|EXT=\"DSK\"|([0]=\"S\"&[1]=\"I\"&[2]=\"N\"&[3]=\"C\"&[4]=\"L\")"              \
    "|([0]=\"M\"&[1]=\"V\"&[2]=32&[3]=\"-\")|([0]=\"E\"&[1]=\"X\"&[2]=\"T\"&[3]=\"E\"&[4]=\"N\")"           \
    "|EXT=\"NXI\"|EXT=\"SL2\"|EXT=\"SLR\"|EXT=\"SHR\"|EXT=\"SHC\"|EXT=\"SXG\"|([1]=\"S\"&[2]=\"X\"&[3]=\"G\")" \
    "|EXT=\"ATR\"|EXT=\"HRG\"|SIZE=24578|EXT=\"CH$\"|([0]=\"c\"&[1]=\"h\"&[2]=\"r\"&[3]=\"$\")"             \
    "|EXT=\"BSP\"|([0]=\"b\"&[1]=\"s\"&[2]=\"p\")"                                                         \
    "|EXT=\"NEX\"|([0]=\"N\"&[1]=\"e\"&[2]=\"x\"&[3]=\"t\")"

// Fonts, SAM screens and the smaller Spectrum kinds, by extension, and
// those with a signature by it too (fonts, SAM screens and 4x4 blocks have
// nothing else of their own).
#define MIREL_FONTS_AND_ODD_KINDS                                                                           \
    "|EXT=\"CH8\"|EXT=\"CH6\"|EXT=\"CH4\"|EXT=\"SSX\"|EXT=\"HLR\"|EXT=\"STL\"|EXT=\"ZXS\"|EXT=\"ZXP\""    \
    "|EXT=\"CHX\"|EXT=\"SEV\"|EXT=\"GRF\"|([0]=\"Z\"&[1]=\"X\"&[2]=\"_\"&[3]=\"S\")|([0]=\"Z\"&[1]=\"X\"&[2]=\"-\"&[3]=\"P\")" \
    "|([0]=\"C\"&[1]=\"H\"&[2]=\"X\"&[3]=0&[4]=0)|([0]=\"S\"&[1]=\"e\"&[2]=\"v\"&[3]=0)"                   \
    "|([0]=118&[1]=175&[2]=211&[3]=254)|([0]=0&[1]=2&[2]=240&[3]=0&[4]=4)"

// What a host with room for it is given.
constexpr char ExtendedDetectString[] =
    MIREL_LAYOUT_SIZES MIREL_MORE_LAYOUTS MIREL_PLUS3DOS_LAYOUTS MIREL_CONTAINERS_AND_SMALL_FORMATS MIREL_FONTS_AND_ODD_KINDS;

// Writes the longest string that fits the host's buffer, terminated; nothing
// when not even the sizes fit.
inline void copyDetectString(char* buffer, int bufferSize) {
    if (bufferSize >= static_cast<int>(sizeof(ExtendedDetectString)))
        std::memcpy(buffer, ExtendedDetectString, sizeof(ExtendedDetectString));
    else if (bufferSize >= static_cast<int>(sizeof(DetectString)))
        std::memcpy(buffer, DetectString, sizeof(DetectString));
}
