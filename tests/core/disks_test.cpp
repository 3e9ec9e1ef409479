// The pictures on TR-DOS disks, SCL archives and +3 disks: found in
// catalogue or directory order among files of every kind, and hostile
// images refused quietly, read only within their bytes (the native build
// runs under AddressSanitizer and every image is read from an exact-size copy).
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "container_files.h"
#include "containers/container_screen.h"
#include "containers/dsk_image.h"
#include "disk_files.h"
#include "screen_builder.h"

namespace {

struct Found {
    Bytes bytes;
    std::string extension;
    bool operator==(const Found& other) const { return bytes == other.bytes && extension == other.extension; }
};

// A picture told by its length, its type and its first bytes, not all of them.
void PrintTo(const Found& found, std::ostream* out) {
    *out << found.bytes.size() << " bytes ." << found.extension << " [";
    for (size_t i = 0; i < found.bytes.size() && i < 4; ++i) *out << ' ' << int(found.bytes[i]);
    *out << " ]";
}

// Every picture the image holds, in order; each index asked for in turn.
std::vector<Found> picturesIn(const Bytes& image) {
    const Bytes exact(image);
    std::vector<Found> found;
    ContainerScreen screen{};
    const uint32_t count =
        findContainerScreen(exact.data(), static_cast<uint32_t>(exact.size()), 0, screen, viewerPictures());
    for (uint32_t i = 0; i < count; ++i) {
        ContainerScreen each{};
        EXPECT_EQ(findContainerScreen(exact.data(), static_cast<uint32_t>(exact.size()), i, each, viewerPictures()),
                  count);
        const uint8_t* bytes = screenBytes(each);
        found.push_back({Bytes(bytes, bytes + each.size), each.extension});
    }
    ContainerScreen past{};
    past.size = 12345;
    findContainerScreen(exact.data(), static_cast<uint32_t>(exact.size()), count, past, viewerPictures());
    EXPECT_EQ(past.size, 12345u) << "no picture past the last";
    return found;
}

const Bytes screenA = randomBytes(6912, 801), screenB = randomBytes(13824, 802), ulaPlus = randomBytes(6976, 803);
const Bytes nextPicture = [] {
    Bytes b = randomBytes(49664, 804);
    for (int i = 1; i < 512; i += 2) b[i] &= 1;  // a 9-bit palette first
    return b;
}();
const Bytes widePicture = randomBytes(82176, 805);  // 320x256 with an 8-bit palette: two entries

// A file's bytes beginning as given.
Bytes beginning(std::initializer_list<uint8_t> head, size_t size, uint32_t seed) {
    Bytes b = randomBytes(size, seed);
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}

const Bytes elsewhere = beginning({0x00}, 6912, 806), ulaPlusElsewhere = beginning({0x00}, 6976, 807);
const Bytes hiRes = beginning({0xCD, 0x52, 0x00}, 12288, 808), multicolour = beginning({0xC3}, 7680, 809);
const Bytes notSP = beginning({0xED, 0x00}, 6912, 814);
const Bytes font = beginning({'c', 'h', 'r', '$', 32, 10, 8}, 7 + 32 * 10 * 8, 821);

// Files of every kind, the pictures among them; then, after a file joined
// from two entries (whose sectors an archive's offsets must count), CODE
// files of a picture's length where real disks load them: screens, and
// programs, packed parts and sound data that only have the length.
std::vector<TrdosFile> mixedFiles() {
    return {
        {"boot", 'B', 6912, 6912, randomBytes(6912, 810)},  // a program of a screen's length
        {"screen", 'C', 16384, 6912, screenA},
        {"code", 'C', 32768, 5000, randomBytes(5000, 811)},
        {"old", 'C', 16384, 6912, randomBytes(6912, 812), 0, true},  // deleted
        {"giga", 'C', 16384, 13824, screenB},
        {"array", 'D', 0, 6912, randomBytes(6912, 813)},
        {"plus", 'C', 16384, 6976, ulaPlus},
        {"odd", '!', 'A' | 'B' << 8, 6912, screenA},  // a type that is no letter: no three-letter extension
        {"sprites", 'x', 0, 6912, screenA},  // a start word of no known meaning
        {"font", 'C', 'H' | 'R' << 8, 7 + 32 * 10 * 8, font},  // no start address
        {"next", 'n', 'x' | 'i' << 8, 49664 & 0xFFFF, nextPicture},
        {"wide", 's', 'l' | '2' << 8, 0, Bytes(widePicture.begin(), widePicture.begin() + 255 * 256), 255},
        {"wide", '0', 0, 82176 - 255 * 256, Bytes(widePicture.begin() + 255 * 256, widePicture.end())},
        {"scode", 'C', 40000, 6912, elsewhere},  // copied to the display by its loader
        {"GSDAT00", 'C', 16384, 6912, randomBytes(255 * 256, 815), 255},  // General Sound data
        {"GSDAT04", 'C', 16384, 6912, randomBytes(123 * 256, 816), 123},
        {"final", 'C', 53248, 12288, hiRes},  // a program at a hi-res screen's length
        {"tables", 'C', 49152, 12288, beginning({0x00, 0x00}, 12288, 817)},
        {"e23", 'C', 57344, 7680, beginning({'L', 'C', 'M', 'P', '5'}, 7680, 818)},  // packed
        {"PARALAX0", 'C', 0, 7680, multicolour},  // read by a loader of its own
        {"rom", 'C', 16383, 6912, elsewhere},
        {"plusAt", 'C', 32768, 6976, ulaPlusElsewhere},
        {"jp", 'C', 32768, 6912, beginning({0xC3}, 6912, 819)},
        {"call", 'C', 32768, 6912, beginning({0xCD}, 6912, 819)},
        {"di", 'C', 32768, 6912, beginning({0xF3}, 6912, 819)},
        {"ldsp", 'C', 32768, 6912, beginning({0x31}, 6912, 819)},
        {"savesp", 'C', 32768, 6912, beginning({0xED, 0x73}, 6912, 819)},
        {"packed", 'C', 32768, 6976, beginning({'L', 'C', 'M', 'P', '5'}, 6976, 819)},
        {"notsp", 'C', 32768, 6912, notSP},
        {"hires", 'C', 16384, 12288, hiRes},  // at the display, whatever its first bytes
        {"mc4", 'C', 16384, 7680, multicolour},
        {"at30000", 'C', 30000, 12288, hiRes},  // a start whose bytes read "0u", no extension
    };
}

const std::vector<Found> mixedPictures = {
    {screenA, "c"},   {screenB, "c"},     {ulaPlus, "c"},          {screenA, "!"}, {screenA, "x"},
    {font, "chr"},    {nextPicture, "nxi"}, {widePicture, "sl2"}, {elsewhere, "c"}, {ulaPlusElsewhere, "c"},
    {notSP, "c"},     {hiRes, "c"},       {multicolour, "c"}};

TEST(TrdosDisks, PicturesInCatalogueOrder) {
    EXPECT_EQ(picturesIn(trdImage(mixedFiles())), mixedPictures);
    EXPECT_EQ(picturesIn(trdImage(mixedFiles(), true)), mixedPictures) << "an image cut after its last used sector";
    EXPECT_EQ(picturesIn(trdImage(mixedFiles(), false, 0x00)), mixedPictures) << "no disk type";
    EXPECT_EQ(picturesIn(trdImage(mixedFiles(), false, 0x19)), mixedPictures) << "another disk type";
    EXPECT_EQ(picturesIn(trdImage(mixedFiles(), false, 0x16)), mixedPictures) << "the first disk type";
    EXPECT_TRUE(picturesIn(trdImage(mixedFiles(), false, 0x15)).empty()) << "no disk type TR-DOS formats";
    EXPECT_TRUE(picturesIn(trdImage(mixedFiles(), false, 0x1A)).empty()) << "no disk type TR-DOS formats";
}

TEST(SclArchives, PicturesInCatalogueOrderWhateverTheChecksum) {
    for (SclChecksum checksum : {SclChecksum::littleEndian, SclChecksum::bigEndian, SclChecksum::wrong})
        EXPECT_EQ(picturesIn(sclArchive(mixedFiles(), checksum)), mixedPictures) << int(checksum);
}

// What damaged catalogue entries do: each case changes the screen's entry
// (the second) of a disk that holds the screen and then the Gigascreen.
TEST(TrdosDisks, DamagedEntriesLoseOnlyTheirFile) {
    const std::vector<TrdosFile> files = {{"boot", 'B', 100, 100, randomBytes(100, 820)},
                                          {"screen", 'C', 16384, 6912, screenA},
                                          {"giga", 'C', 16384, 13824, screenB}};
    const Bytes disk = trdImage(files);
    const size_t entry = 16;
    const struct {
        const char* what;
        size_t at;
        uint8_t value;
        bool screenKept;
    } cases[] = {
        {"the place's track past the image", entry + 15, 200, false},
        {"the system track", entry + 15, 0, false},
        {"a sector number no track has", entry + 14, 16, false},
        {"a length past its sectors", entry + 13, 26, false},
        {"one more sector than needed", entry + 13, 28, false},
        {"General Sound data under a screen's entry", entry + 13, 247, false},
        {"as many sectors as an entry counts", entry + 13, 255, false},
        {"a start in ROM", entry + 10, 0x00, false},
        {"a start just below the display", entry + 10, 0x3F, false},
        {"a screen copied to the display by its loader", entry + 10, 0x80, true},
        {"the end of the catalogue", entry, 0, false},
        {"a BASIC program", entry + 8, 'B', false},
        {"a stream", entry + 8, '#', false},
        {"a continuation alone", entry + 8, '0', false},
        {"a letter of another kind", entry + 8, 'x', true},
    };
    for (const auto& c : cases) {
        Bytes damaged = disk;
        damaged[c.at] = c.value;
        std::vector<Found> want;
        if (c.screenKept) want.push_back({screenA, c.value == 'x' ? "x" : "c"});
        if (c.value != 0 || c.at != entry) want.push_back({screenB, "c"});
        EXPECT_EQ(picturesIn(damaged), want) << c.what;
    }
}

// A file's continuation must follow it on the disk, in the catalogue
// before its end, and be of the continuation type; one elsewhere is not
// part of it, and neither alone is a picture. A file of another type that
// follows is a file of its own.
TEST(TrdosDisks, AContinuationElsewhereIsNoPart) {
    const TrdosFile first = {"wide", 's', 'l' | '2' << 8, 0, Bytes(widePicture.begin(), widePicture.begin() + 255 * 256),
                             255},
                    rest = {"wide", '0', 0, 82176 - 255 * 256, Bytes(widePicture.begin() + 255 * 256, widePicture.end())},
                    gap = {"gap", 'C', 0, 256, Bytes(256, 0)},
                    screen = {"screen", 'C', 16384, 6912, screenA};
    const Bytes between = trdImage({first, gap, rest});
    Bytes movedUp = between;  // the continuation's entry beside the first: its data is still after the gap
    std::swap_ranges(movedUp.begin() + 16, movedUp.begin() + 32, movedUp.begin() + 32);
    Bytes pastTheEnd = trdImage({first, rest});
    pastTheEnd[16] = 0;
    const struct {
        const char* what;
        Bytes image;
        std::vector<Found> want;
    } cases[] = {
        {"following", trdImage({first, rest}), {{widePicture, "sl2"}}},
        {"an entry between", between, {}},
        {"the entry beside, the data elsewhere", movedUp, {}},
        {"after the end of the catalogue", pastTheEnd, {}},
        {"a screen following, no continuation", trdImage({first, screen}), {{screenA, "c"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(picturesIn(c.image), c.want) << c.what;
}

TEST(TrdosDisks, HostileImagesAreRefusedOrReadWithinTheirBytes) {
    const Bytes disk = trdImage({{"screen", 'C', 16384, 6912, screenA}});
    Bytes notTrdos = disk;
    notTrdos[TrdInfoAt + 231] = 0x11;
    EXPECT_TRUE(picturesIn(notTrdos).empty()) << "no TR-DOS id";
    EXPECT_TRUE(picturesIn(Bytes(disk.begin(), disk.begin() + TrdInfoAt + 255)).empty()) << "no whole info sector";
    // Cut inside the picture: the file is not whole.
    EXPECT_TRUE(picturesIn(Bytes(disk.begin(), disk.begin() + 16 * 256 + 6911)).empty());
    EXPECT_EQ(picturesIn(Bytes(disk.begin(), disk.begin() + 16 * 256 + 6912)).size(), 1u);
    // A full catalogue of entries that all point at the one screen: 128, no terminator.
    Bytes full = disk;
    for (int i = 1; i < 128; ++i) std::copy(full.begin(), full.begin() + 16, full.begin() + 16 * i);
    EXPECT_EQ(picturesIn(full).size(), 128u);
    // A chain of continuations claiming more sectors than the image has.
    Bytes chain = disk;
    for (int i = 0; i < 128; ++i) {
        uint8_t* e = chain.data() + 16 * i;
        e[0] = 'x';
        e[8] = i ? '0' : 'C';
        e[13] = 255;
        e[14] = static_cast<uint8_t>((16 + 255 * i) % 16);
        e[15] = static_cast<uint8_t>((16 + 255 * i) / 16);
    }
    EXPECT_TRUE(picturesIn(chain).empty());
}

TEST(SclArchives, HostileArchivesAreRefusedOrReadWithinTheirBytes) {
    const Bytes archive = sclArchive({{"screen", 'C', 16384, 6912, screenA}, {"giga", 'C', 16384, 13824, screenB}});
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = archive;
        b[at] = value;
        return b;
    };
    Bytes longLast = sclArchive({{"long", 'C', 16384, 255 * 256, Bytes(255 * 256, 0)}});
    longLast.resize(9 + 14);
    const std::vector<Found> first = {{screenA, "c"}};
    const struct {
        const char* what;
        Bytes image;
        std::vector<Found> want;
    } cases[] = {
        {"as written", archive, {{screenA, "c"}, {screenB, "c"}}},
        {"no files", with(8, 0), {}},
        {"more files than a catalogue holds", with(8, 129), {}},
        {"signature", with(0, 's'), {}},
        {"the signature alone", Bytes(archive.begin(), archive.begin() + 8), {}},
        {"catalogue cut", Bytes(archive.begin(), archive.begin() + 9 + 14), {}},
        {"cut inside the second file", Bytes(archive.begin(), archive.end() - 300), first},
        {"the second file's last byte cut", Bytes(archive.begin(), archive.end() - 4 - 1), first},
        // Its sectors are not its length's, and the second lies past the end.
        {"the first file claiming more sectors than there are", with(9 + 13, 255), {}},
        {"the first deleted", with(9, 0x01), {{screenB, "c"}}},
        // Nothing after it: no continuation to look for.
        {"a last entry of 255 sectors, cut after the catalogue", longLast, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(picturesIn(c.image), c.want) << c.what;
}

const Bytes mg1 = [] {
    Bytes b = randomBytes(19456, 830);
    b[0] = 'M', b[1] = 'G', b[2] = 'H', b[3] = 1, b[4] = 1;
    return b;
}();

std::vector<Plus3File> plus3Files() {
    Bytes basic = plus3Code(randomBytes(6912, 831));
    basic[15] = 0;  // a program of a screen's length
    uint8_t sum = 0;
    for (int i = 0; i < 127; ++i) sum = static_cast<uint8_t>(sum + basic[i]);
    basic[127] = sum;
    return {
        {"DISK", "", randomBytes(3000, 832)},  // no header
        {"SCREEN", "SCR", plus3Code(screenA)},
        {"PROG", "BAS", basic},
        {"CODE", "BIN", plus3Code(randomBytes(5000, 833))},
        {"ART", "MG1", plus3Code(mg1)},  // two directory entries
        {"GIGA", "", plus3Code(screenB)},
    };
}

const std::vector<Found> plus3Pictures = {{screenA, "scr"}, {mg1, "mg1"}, {screenB, ""}};

TEST(Plus3Disks, PicturesInDirectoryOrder) { EXPECT_EQ(picturesIn(plus3Disk(plus3Files())), plus3Pictures); }

// The SCREEN$'s blocks are 5-11 (entry 1), the MultiArtist picture's
// 25-40 and 41-44 (entries 4 and 5), on a disk of 175 blocks (0-174) in an
// image of a track more.
TEST(Plus3Disks, DamagedFilesAndDirectoriesLoseOnlyTheirFile) {
    const Bytes disk = plus3Disk(plus3Files(), 41);
    const size_t directory = dskBlockAt(0);
    const size_t screenEntry = directory + 32, artEntry = directory + 4 * 32, artRest = directory + 5 * 32;
    const std::vector<Found> noScreen = {{mg1, "mg1"}, {screenB, ""}}, noArt = {{screenA, "scr"}, {screenB, ""}};
    const struct {
        const char* what;
        size_t at;
        uint8_t value;
        std::vector<Found> want;
    } cases[] = {
        {"a block past the disk", screenEntry + 17, 200, noScreen},
        {"the block after the last, on the image's extra track", screenEntry + 17, 175, noScreen},
        {"a directory block", screenEntry + 17, 1, noScreen},
        {"a block twice", screenEntry + 17, 5, noScreen},
        {"a block missing", screenEntry + 22, 0, noScreen},
        {"fewer records than the header counts", screenEntry + 15, 54, noScreen},
        {"the header's checksum", dskBlockAt(5) + 127, 0, noScreen},
        {"a free entry", screenEntry, 0xE5, noScreen},
        {"another user's", screenEntry, 3, plus3Pictures},
        {"the last user's", screenEntry, 15, plus3Pictures},
        {"one past the last user", screenEntry, 16, noScreen},
        {"a date stamp", screenEntry, 0x21, noScreen},
        {"the second extent missing", artRest + 12, 2, noArt},
        {"the second extent another file's", artRest + 1, 'B', noArt},
        {"the first extent's block shared with the second's", artEntry + 16, 41, noArt},
        {"the first extent not full", artEntry + 15, 127, noArt},
        {"attribute bits in the name", screenEntry + 9, 'S' | 0x80, plus3Pictures},
        {"the second extent another user's", artRest, 3, noArt},
        {"the second extent read-only", artRest + 9, 'M' | 0x80, plus3Pictures},
        {"the second extent's high extent byte", artRest + 14, 1, noArt},
    };
    for (const auto& c : cases) {
        Bytes damaged = disk;
        damaged[c.at] = c.value;
        EXPECT_EQ(picturesIn(damaged), c.want) << c.what;
    }
}

// A standard DSK image made extended: the track size table, and each
// sector's stored length.
Bytes extendedDsk(const Bytes& standard) {
    Bytes image = standard;
    const char info[] = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
    std::copy(info, info + 34, image.begin());
    image[50] = image[51] = 0;
    for (int t = 0; t < 40; ++t) image[52 + t] = DskTrackBytes / 256;
    for (int t = 0; t < 40; ++t)
        for (int s = 0; s < 9; ++s) image[256 + t * DskTrackBytes + 24 + 8 * s + 7] = 2;  // 512 stored
    return image;
}

// A one-sided disk in an extended image of two sides, side 1 unformatted
// (no track block), as a drive with two heads reads it.
Bytes withBlankSecondSide(const Bytes& standard) {
    const Bytes extended = extendedDsk(standard);
    Bytes image(extended.begin(), extended.begin() + 256);
    image[49] = 2;
    for (int t = 0; t < 40; ++t) {
        image[52 + 2 * t] = DskTrackBytes / 256;
        image[53 + 2 * t] = 0;
    }
    image.insert(image.end(), extended.begin() + 256, extended.end());
    return image;
}

TEST(Plus3Disks, HostileImagesAreRefusedOrReadWithinTheirBytes) {
    const Bytes disk = plus3Disk({{"SCREEN", "SCR", plus3Code(screenA)}});
    const std::vector<Found> one = {{screenA, "scr"}};
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = disk;
        b[at] = value;
        return b;
    };
    const size_t track1 = 256 + DskTrackBytes, track2 = 256 + 2 * DskTrackBytes;
    Bytes noCrLf = disk;
    for (int t = 0; t < 40; ++t) noCrLf[256 + t * DskTrackBytes + 10] = noCrLf[256 + t * DskTrackBytes + 11] = 0;
    // Track 2's sectors listed backwards, the data left in place, the image
    // cut in its third: the screen's first sector there (id 1) is listed last.
    Bytes cutTrack = disk;
    for (int s = 0; s < 9; ++s) cutTrack[track2 + 24 + 8 * s + 2] = static_cast<uint8_t>(9 - s);
    cutTrack.resize(track2 + 256 + 2 * 512 + 100);
    // An extended header that lists the most tracks, all unformatted, and ends a byte short.
    Bytes shortHeader = extendedDsk(disk);
    shortHeader[48] = DskMaxTracks / 2;
    shortHeader[49] = 2;
    std::fill(shortHeader.begin() + 52, shortHeader.begin() + 256, 0);
    shortHeader.resize(255);
    // The first track's header listing all the sectors it holds, none of
    // them id 1, its stored lengths last, and ending a byte short.
    Bytes shortTrackHeader = extendedDsk(disk);
    shortTrackHeader[256 + 21] = 29;
    for (int s = 0; s < 29; ++s) shortTrackHeader[256 + 24 + 8 * s + 2] = static_cast<uint8_t>(0x10 + s);
    shortTrackHeader.resize(256 + 255);
    // Each cylinder's track stored three times over, as though the disk had three sides.
    Bytes threeSides(disk.begin(), disk.begin() + 256);
    threeSides[49] = 3;
    for (int t = 0; t < 40; ++t)
        for (int side = 0; side < 3; ++side)
            threeSides.insert(threeSides.end(), disk.begin() + 256 + t * DskTrackBytes,
                              disk.begin() + 256 + (t + 1) * DskTrackBytes);
    const struct {
        const char* what;
        Bytes image;
        std::vector<Found> want;
    } cases[] = {
        {"as written", disk, one},
        {"no signature", with(0, 'X'), {}},
        {"no cylinders", with(48, 0), {}},
        {"three sides", with(49, 3), {}},
        {"three sides, each holding the disk", threeSides, {}},
        {"the old flag on the sides", with(49, 0x81), one},
        {"more tracks than the table holds", with(48, 205), {}},
        {"a track size smaller than its header", with(51, 0), {}},
        {"a track size past the file", with(51, 0x40), {}},
        {"a track block without its signature", with(track1, 'X'), {}},
        {"a sector id changed", with(track1 + 24 + 2, 9), {}},
        {"a sector size past any track", with(track1 + 20, 7), {}},
        // Only the first track's first sector is read there: its size alone decides.
        {"the largest sector size on the first track", with(256 + 20, 6), one},
        {"a sector size past any track on the first track", with(256 + 20, 7), {}},
        {"sectors listed past the header", with(track1 + 21, 40), one},
        {"a CPC data disk's ids", with(256 + 24 + 2, 0xC1), {}},
        {"cut in the file's last sector", Bytes(disk.begin(), disk.begin() + dskBlockAt(8) + 300), {}},
        {"cut after the file's last sector", Bytes(disk.begin(), disk.begin() + dskBlockAt(8, 1) + 512), one},
        {"the header only", Bytes(disk.begin(), disk.begin() + 256), {}},
        {"a disk header a byte short", shortHeader, {}},
        {"a track header a byte short", shortTrackHeader, {}},
        {"track headers without CR LF", noCrLf, one},
        {"a sector listed past the end of a cut track", cutTrack, {}},
        {"an unformatted track before each of the picture's", withBlankSecondSide(disk), one},
    };
    for (const auto& c : cases) EXPECT_EQ(picturesIn(c.image), c.want) << c.what;
}

// An extended image with a sector of 256 bytes (id 0x10, none of the
// +3's) listed first on a track, its bytes before the others', as copy
// protections write them.
Bytes withOddSectorFirst(const Bytes& extended, int track) {
    const size_t at = 256 + size_t(track) * DskTrackBytes;
    Bytes image(extended.begin(), extended.begin() + at);
    image[52 + track] += 1;
    Bytes header(extended.begin() + at, extended.begin() + at + 256);
    header[21] += 1;
    const uint8_t odd[8] = {static_cast<uint8_t>(track), 0, 0x10, 1, 0, 0, 0x00, 0x01};
    header.insert(header.begin() + 24, odd, odd + 8);
    header.resize(256);
    image.insert(image.end(), header.begin(), header.end());
    image.insert(image.end(), 256, 0x00);
    image.insert(image.end(), extended.begin() + at + 256, extended.end());
    return image;
}

// The screen's blocks 2-8 on tracks 1-2 of a single-sided disk, read
// through an extended DSK image and through the disk's two sides: taken in
// turn (alternate) or the second side backwards after the first (successive).
TEST(Plus3Disks, ExtendedImagesAndDoubleSidedDisks) {
    Bytes filler = randomBytes(100000, 840);
    const Bytes single = plus3Disk({{"FILL", "", filler}, {"SCREEN", "SCR", plus3Code(screenA)}});
    const std::vector<Found> one = {{screenA, "scr"}};
    const Bytes extended = extendedDsk(single);
    EXPECT_EQ(picturesIn(extended), one) << "extended";
    EXPECT_EQ(picturesIn(withOddSectorFirst(extended, 23)), one) << "a short sector before the screen's first";
    Bytes truncated = extended;
    truncated[256 + 1 * DskTrackBytes + 24 + 7] = 1;  // track 1's first sector stored as 256 bytes
    EXPECT_TRUE(picturesIn(truncated).empty()) << "the directory's sector cut short";
    Bytes notExtended = extended;
    notExtended[7] = 'X';
    EXPECT_TRUE(picturesIn(notExtended).empty()) << "EXTENDEX";
    // 20 cylinders of two sides, the same logical tracks.
    const uint8_t specOf[2][10] = {{0, 1, 20, 9, 2, 1, 3, 2, 0x2A, 0x52}, {0, 2, 20, 9, 2, 1, 3, 2, 0x2A, 0x52}};
    for (int successive = 0; successive < 2; ++successive) {
        Bytes sides = single;
        sides[48] = 20;
        sides[49] = 2;
        for (int block = 0; block < 40; ++block) {
            const int cylinder = block / 2, side = block % 2;
            const int logical = !successive ? block : side == 0 ? cylinder : 39 - cylinder;
            std::copy(single.begin() + 256 + logical * DskTrackBytes, single.begin() + 256 + (logical + 1) * DskTrackBytes,
                      sides.begin() + 256 + block * DskTrackBytes);
        }
        const size_t specAt = 256 + 256;  // logical track 0 is the first block either way
        std::copy(specOf[successive], specOf[successive] + 10, sides.begin() + specAt);
        EXPECT_EQ(picturesIn(sides), one) << (successive ? "successive" : "alternate");
    }
}

// The first track's sector list may claim more sectors than its header
// holds: only those it holds are read.
TEST(Plus3Disks, ASectorListPastItsHeader) {
    Bytes image = plus3Disk({{"SCREEN", "SCR", plus3Code(screenA)}});
    image.resize(256 + 256 + 512);  // the first track's header and one sector
    image[256 + 21] = 255;
    for (int s = 0; s < 9; ++s) image[256 + 24 + 8 * s + 2] = static_cast<uint8_t>(0x10 + s);  // no sector 1
    EXPECT_TRUE(picturesIn(image).empty());
}

// The format record in the disk's first sector, when it is not blank:
// what it says must make a file system +3DOS can read. The screen lies in
// blocks 86-92 on tracks 20 and 21, after a file of 84K.
TEST(Plus3Disks, TheDisksFormatRecord) {
    const Bytes disk = plus3Disk({{"FILL", "", Bytes(84 * 1024, 0xE5)}, {"SCREEN", "SCR", plus3Code(screenA)}});
    const uint8_t plus3[10] = {0, 0, 40, 9, 2, 1, 3, 2, 0x2A, 0x52};
    const std::vector<Found> one = {{screenA, "scr"}};
    const uint32_t screenEntry = 6;  // after the 84K file's six
    auto entryAt = [](uint32_t entry) { return dskBlockAt(entry / 32, entry % 32 / 16) + entry % 16 * 32; };
    const struct {
        const char* what;
        std::vector<std::pair<int, uint8_t>> changes;
        bool read;
        uint32_t movedTo = screenEntry;  // where the screen's directory entry is moved
    } cases[] = {
        {"as the +3 writes it", {}, true},
        {"a PCW double-sided format number", {{0, 3}}, true},
        {"an unknown format number", {{0, 4}}, false},
        {"an unknown sidedness", {{1, 3}}, false},
        {"256-byte sectors", {{4, 1}}, false},
        {"no sectors", {{3, 0}}, false},
        {"blocks of 512 bytes", {{6, 2}}, false},
        {"blocks of 32K", {{6, 8}}, false},
        {"no directory", {{7, 0}}, false},
        {"every track reserved", {{5, 40}}, false},
        {"no tracks", {{2, 0}}, false},
        {"more than 256 blocks of 1K", {{2, 80}}, false},
        // 57 tracks of nine sectors after the reserved one: up to 256 blocks CP/M numbers them in bytes.
        {"256 blocks of 1K, on an image of fewer tracks", {{2, 58}}, true},
        {"two reserved tracks: the directory elsewhere", {{5, 2}}, false},
        // +3DOS keeps 256 entries (here the rest are blank); those past them are not read.
        {"nine directory blocks: 288 entries", {{7, 9}}, true},
        {"eight directory blocks, the screen's entry the last", {{7, 8}}, true, 255},
        {"nine directory blocks, the screen's entry past those read", {{7, 9}}, false, 256},
        // The second side is missing: its tracks are none of the first's.
        {"two sides of 20 tracks, taken in turn, on an image of one", {{1, 1}, {2, 20}}, false},
        {"two sides of 20 tracks, one after the other, on an image of one", {{1, 2}, {2, 20}}, false},
    };
    for (const auto& c : cases) {
        Bytes image = disk;
        std::copy(plus3, plus3 + 10, image.begin() + dskSectorAt(0, 0));
        for (const auto& change : c.changes) image[dskSectorAt(0, 0) + change.first] = change.second;
        if (c.movedTo != screenEntry)
            std::swap_ranges(image.begin() + entryAt(screenEntry), image.begin() + entryAt(screenEntry) + 32,
                             image.begin() + entryAt(c.movedTo));
        EXPECT_EQ(picturesIn(image), c.read ? one : std::vector<Found>{}) << c.what;
    }
}

}  // namespace
