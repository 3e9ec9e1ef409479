#pragma once

// The file sizes the host should offer us: every accepted size and, except for
// the snapshots, the same size behind a 17-byte Hobeta header.
#define MIREL_LAYOUT_SIZES                                                               \
    "SIZE=6912|SIZE=6144|SIZE=6913|SIZE=6929|SIZE=6161|SIZE=6930|SIZE=18432|SIZE=18449|" \
    "SIZE=13824|SIZE=13841|SIZE=12288|SIZE=12305|SIZE=49179|SIZE=131103"

constexpr char DetectString[] = MIREL_LAYOUT_SIZES;

// What a host with room for it is given: the layouts' sizes, the further
// layouts' (ULAplus, 8x2 and 8x4 multicolour, border screens, Timex hi-res)
// and MultiArtist's signature, the Hobeta forms the other sizes miss (the
// data alone after the header, or padded to whole sectors), then the snapshots and
// tapes, by extension where the format has no signature (Z80, TAP) and by
// signature too where it has one (SZX, TZX, +3DOS files of any name), and
// the 128K SNA that stores a bank twice; then the disks (TR-DOS, SCL, DSK)
// and the layouts of the Next, ZX Evolution and the small formats, by
// extension, by signature where they have one, and by size where it is
// theirs alone (24578, hi-res Gigascreen).
constexpr char ExtendedDetectString[] =
    MIREL_LAYOUT_SIZES "|SIZE=6976|SIZE=12352|SIZE=9216|SIZE=9233|SIZE=7680|SIZE=7697|SIZE=11136|SIZE=11904"
                       "|SIZE=12289|([0]=\"M\"&[1]=\"G\"&[2]=\"H\")"
                       "|SIZE=7185|SIZE=6993|SIZE=12369|SIZE=12561|SIZE=11153|SIZE=11281|SIZE=11921|SIZE=12049"
                       "|SIZE=12306|([17]=\"M\"&[18]=\"G\"&[19]=\"H\")"
                       "|SIZE=147487|EXT=\"Z80\"|EXT=\"SZX\"|EXT=\"TAP\"|EXT=\"TZX\""
                       "|([0]=\"Z\"&[1]=\"X\"&[2]=\"S\"&[3]=\"T\")|([0]=\"Z\"&[1]=\"X\"&[2]=\"T\"&[3]=\"a\")"
                       "|([0]=\"P\"&[1]=\"L\"&[2]=\"U\"&[3]=\"S\"&[4]=\"3\")"
                       "|EXT=\"TRD\"|EXT=\"SCL\"|EXT=\"DSK\"|([0]=\"S\"&[1]=\"I\"&[2]=\"N\"&[3]=\"C\"&[4]=\"L\")"
                       "|([0]=\"M\"&[1]=\"V\"&[2]=\" \"&[3]=\"-\")|([0]=\"E\"&[1]=\"X\"&[2]=\"T\"&[3]=\"E\"&[4]=\"N\")"
                       "|EXT=\"NXI\"|EXT=\"SL2\"|EXT=\"SLR\"|EXT=\"SHR\"|EXT=\"SHC\"|EXT=\"SXG\"|([1]=\"S\"&[2]=\"X\"&[3]=\"G\")"
                       "|EXT=\"ATR\"|EXT=\"HRG\"|SIZE=24578|EXT=\"CH$\"|([0]=\"c\"&[1]=\"h\"&[2]=\"r\"&[3]=\"$\")"
                       "|EXT=\"BSP\"|([0]=\"b\"&[1]=\"s\"&[2]=\"p\")";
