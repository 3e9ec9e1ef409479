#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "container_files.h"
#include "detect_string_readers.h"
#include "formats/detect_string.h"
#include "kinds_of_files.h"

namespace {

// Who is offered a file: every host, only those that read bytes (a file
// known by its signature alone), or none.
enum class Reach { everyHost, byteReaders, noHost };

struct Sample {
    std::string name;
    Bytes bytes;
    Reach reach;
};

struct Host {
    const char* name;
    HostVerdict (*reads)(const std::string&, const OfferedFile&);
    bool readsBytes;
};

const Host hosts[] = {
    {"Total Commander", [](const std::string& d, const OfferedFile& f) { return totalCommanderReads(d, f); }, true},
    {"Double Commander 1.0",
     [](const std::string& d, const OfferedFile& f) { return doubleCommanderReads(d, f, DoubleCommander::v1_0); },
     false},
    {"Double Commander 1.1",
     [](const std::string& d, const OfferedFile& f) { return doubleCommanderReads(d, f, DoubleCommander::v1_1); },
     true},
};

OfferedFile offered(const std::string& name, const Bytes& bytes) {
    return {name, bytes.size(), Bytes(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 8192))};
}

Bytes withHead(Bytes bytes, const std::string& head) {
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}

// The layouts known by their size, each under a name it is saved with.
struct SizedLayout {
    const char* name;
    size_t size;
    const char* header;  // MultiArtist's, or none
};
const SizedLayout sizedLayouts[] = {
    {"screen.scr", 6912, ""},    {"bitmap.scr", 6144, ""},     {"bordered.scr", 6913, ""},
    {"giga.img", 13824, ""},     {"three.3cl", 18432, ""},     {"multi.mlt", 12288, ""},
    {"multi.ifl", 9216, ""},     {"multi.mc4", 7680, ""},      {"ulaplus.scr", 6976, ""},
    {"hicolour.scr", 12352, ""}, {"border.bsc", 11136, ""},    {"border.bmc4", 11904, ""},
    {"hires.scr", 12289, ""},    {"art.mg8", 14080, "MGH\1\10"}, {"art.mg4", 15616, "MGH\1\4"},
    {"art.mg2", 18688, "MGH\1\2"}, {"art.mg1", 19456, "MGH\1\1"},
};

std::vector<Sample> samples() {
    std::vector<Sample> all;
    const Bytes screen = randomBytes(6912, 970);
    for (const SizedLayout& layout : sizedLayouts) {
        const Bytes data = withHead(randomBytes(layout.size, 971), layout.header);
        all.push_back({layout.name, data, Reach::everyHost});
        all.push_back({"picture.bin", data, Reach::everyHost});  // its size alone
        // A Hobeta file: the data alone after its header, or padded to whole sectors.
        for (size_t total : {17 + layout.size, 17 + (layout.size + 255) / 256 * 256})
            all.push_back({"picture.$c", hobetaFile(data, uint16_t(layout.size), total), Reach::everyHost});
        // A +3DOS file: as +3 BASIC saves it, or padded to whole records by a disk tool.
        for (size_t total : {128 + layout.size, (128 + layout.size + 127) / 128 * 128}) {
            Bytes plus3 = plus3DosFile(3, uint16_t(layout.size), uint32_t(total));
            std::copy(data.begin(), data.end(), plus3.begin() + 128);
            all.push_back({"SCREEN", plus3, Reach::everyHost});
        }
        // Padded to a 2K block, it is offered by its name alone.
        if (*layout.header) {
            Bytes plus3 = plus3DosFile(3, uint16_t(layout.size), uint32_t((128 + layout.size + 2047) / 2048 * 2048));
            std::copy(data.begin(), data.end(), plus3.begin() + 128);
            all.push_back({layout.name, plus3, Reach::everyHost});
        }
    }
    for (size_t size : {49179, 131103, 147487}) all.push_back({"game.sna", randomBytes(size, 972), Reach::everyHost});
    // Screens with a ULANext palette, of every size the masks give.
    for (size_t size : {6977, 6993, 7049, 7173, 7426}) all.push_back({"next.scr", randomBytes(size, 978), Reach::everyHost});

    Bytes z80 = z80Header(0x8000, 2);
    z80.resize(30 + 49152, 0);
    Bytes szx = szxFile(1, {szxRamp(5, screen, false)});
    Bytes tap, tzx = tzxHeader();
    appendTapBlock(tap, flagged(screen));
    for (int copy = 0; copy < 2; ++copy) appendStandardBlock(tzx, flagged(screen));  // one would be 6929 bytes
    Bytes dsk, extendedDsk, scl, sxg, chr, bsp, nex;
    std::vector<Sample> renamedOddKinds;
    for (KindOfFile& kind : everyNewKindOfFile()) {
        const std::string extension = upperExtension(kind.name);
        for (const char* signedKind : {"HLR", "ZXS", "ZXP", "CHX", "SEV", "GRF"})
            if (extension == signedKind) renamedOddKinds.push_back({"picture.bin", kind.file, Reach::byteReaders});
        if (extension == "DSK") dsk = kind.file;
        if (extension == "SCL") scl = kind.file;
        if (extension == "SXG") sxg = kind.file;
        if (extension == "CH$") chr = kind.file;
        if (extension == "BSP") bsp = kind.file;
        if (extension == "NEX") nex = kind.file;
        all.push_back({kind.name, std::move(kind.file), Reach::everyHost});
    }
    extendedDsk = withHead(dsk, "EXTENDED CPC DSK File\r\nDisk-Info\r\n");
    const Sample containers[] = {
        {"game.z80", z80, Reach::everyHost},
        {"level.slt", z80, Reach::everyHost},
        {"game.szx", szx, Reach::everyHost},
        {"tape.tap", tap, Reach::everyHost},
        {"tape.tzx", tzx, Reach::everyHost},
        {"extended.dsk", extendedDsk, Reach::everyHost},
        {"colour.shc", randomBytes(12288, 973), Reach::everyHost},
        // Renamed files, known by their signatures alone.
        {"snapshot.bin", szx, Reach::byteReaders},
        {"tape.bin", tzx, Reach::byteReaders},
        {"disk.img", dsk, Reach::byteReaders},
        {"disk.img", extendedDsk, Reach::byteReaders},
        {"archive.bin", scl, Reach::byteReaders},
        {"picture.bin", sxg, Reach::byteReaders},
        {"picture.bin", chr, Reach::byteReaders},
        {"picture.bin", bsp, Reach::byteReaders},
        {"program.bin", nex, Reach::byteReaders},
        {"art.bin", withHead(randomBytes(19456 + 300, 974), "MGH\1\1"), Reach::byteReaders},
        {"SCREEN", plus3DosFile(3, 6912, 8192), Reach::byteReaders},  // padded to a 2K block
        // Files that are no picture.
        {"notes.txt", Bytes(5000, 'a'), Reach::noHost},
        {"font.CH6", randomBytes(768, 975), Reach::everyHost},
        {"screen.scr", randomBytes(6911, 976), Reach::noHost},
        {"empty", {}, Reach::noHost},
        {"photo.jpg", withHead(randomBytes(30000, 977), "\xFF\xD8\xFF\xE0"), Reach::noHost},
    };
    all.insert(all.end(), std::begin(containers), std::end(containers));
    EXPECT_EQ(renamedOddKinds.size(), 6u);
    all.insert(all.end(), renamedOddKinds.begin(), renamedOddKinds.end());
    return all;
}

}  // namespace

// Every host reads the string whole (no operator without operands, no value
// left over) and offers each kind under its usual name; a file known by its
// signature alone reaches the hosts that read bytes.
TEST(DetectString, EveryHostOffersEveryKind) {
    EXPECT_LE(sizeof ExtendedDetectString, 2048u);  // both hosts pass 2048 bytes
    for (const Sample& s : samples())
        for (const Host& host : hosts) {
            const HostVerdict verdict = host.reads(ExtendedDetectString, offered(s.name, s.bytes));
            const bool wanted = s.reach == Reach::everyHost || (s.reach == Reach::byteReaders && host.readsBytes);
            EXPECT_FALSE(verdict.misread) << host.name << ": " << s.name << ", " << s.bytes.size();
            EXPECT_EQ(verdict.offered, wanted) << host.name << ": " << s.name << ", " << s.bytes.size();
        }
}

// The readers themselves, on what their sources and the users saw: the
// space that ends an operand in 1.0, its missing byte tests and equal
// precedence, and letter case in Total Commander's EXT.
TEST(DetectString, ReadersReadAsTheHostsDo) {
    const Bytes mg = withHead(randomBytes(100, 978), "MGH");
    const struct {
        const char* detect;
        const char* name;
        const Bytes& bytes;
        HostVerdict totalCommander, dc10, dc11;
    } cases[] = {
        {"EXT=\"A\"|([0]=\"M\"&[2]=\" \")|EXT=\"B\"", "x.b", mg, {true, false}, {false, true}, {true, false}},
        {"EXT=\"A\"|([0]=\"M\"&[1]=\"G\")", "x.b", mg, {true, false}, {false, false}, {true, false}},
        {"EXT=\"A\"|([0]=77&[1]=71)", "x.b", mg, {true, false}, {false, false}, {true, false}},
        {"EXT=\"X\"|SIZE=1&SIZE=2", "a.x", mg, {false, true}, {false, false}, {true, false}},
        {"EXT=\"ch$\"", "a.ch$", mg, {false, false}, {true, false}, {true, false}},
        {"!(EXT=\"TXT\")|SIZE<50", "a.scr", mg, {true, false}, {true, false}, {true, false}},
        {"!EXT=\"TXT\"", "a.scr", mg, {true, false}, {false, true}, {false, true}},
    };
    for (const auto& c : cases) {
        const OfferedFile file = offered(c.name, c.bytes);
        const HostVerdict got[] = {totalCommanderReads(c.detect, file),
                                   doubleCommanderReads(c.detect, file, DoubleCommander::v1_0),
                                   doubleCommanderReads(c.detect, file, DoubleCommander::v1_1)};
        const HostVerdict want[] = {c.totalCommander, c.dc10, c.dc11};
        for (int h = 0; h < 3; ++h) {
            EXPECT_EQ(got[h].offered, want[h].offered) << hosts[h].name << ": " << c.detect;
            EXPECT_EQ(got[h].misread, want[h].misread) << hosts[h].name << ": " << c.detect;
        }
    }
}
