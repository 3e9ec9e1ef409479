// +3 disks written by libdsk's dskform and cpmtools' cpmcp, in every
// format +3DOS reads (the +3's own with a blank or a written boot sector,
// CPC system and data, the 720K double-sided one with 16-bit block
// numbers), as standard and extended DSK images: our reader must find the
// files those tools put there. And the disks the tests build must be what
// cpmtools reads too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "container_files.h"
#include "containers/container_screen.h"
#include "disk_files.h"
#include "screen_builder.h"

namespace {

struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        char name[] = "/tmp/mirel-disks-XXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~ScratchFolder() {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<Bytes> picturesIn(const Bytes& image) {
    std::vector<Bytes> found;
    ContainerScreen screen{};
    const uint32_t count =
        findContainerScreen(image.data(), static_cast<uint32_t>(image.size()), 0, screen, viewerPictures());
    for (uint32_t i = 0; i < count; ++i) {
        findContainerScreen(image.data(), static_cast<uint32_t>(image.size()), i, screen, viewerPictures());
        found.emplace_back(screenBytes(screen), screenBytes(screen) + screen.size);
    }
    return found;
}

TEST(DiskTools, Plus3FilesTheToolsWrote) {
    const Bytes screen = randomBytes(6912, 900);
    Bytes mg1 = randomBytes(19456, 901);
    mg1[0] = 'M', mg1[1] = 'G', mg1[2] = 'H', mg1[3] = 1, mg1[4] = 1;
    const struct {
        const char* libdskFormat;
        const char* cpmtoolsFormat;
    } formats[] = {{"pcw180", "pcw"}, {"cpcsys", "cpcsys"}, {"cpcdata", "cpcdata"}, {"pcw720", "cf2dd"}};
    for (const auto& format : formats) {
        for (const char* type : {"dsk", "edsk"}) {
            const std::string what = std::string(format.libdskFormat) + " " + type;
            ScratchFolder folder;
            const std::string disk = folder.file("disk.dsk");
            writeFile(folder.file("screen"), plus3Code(screen));
            writeFile(folder.file("art"), plus3Code(mg1));
            writeFile(folder.file("other"), randomBytes(9000, 902));
            const std::string cpm = std::string("cpmcp -f ") + format.cpmtoolsFormat + " -T " + type + " " + disk + " ";
            ASSERT_TRUE(run(std::string("dskform -type ") + type + " -format " + format.libdskFormat + " " + disk)) << what;
            ASSERT_TRUE(run(cpm + folder.file("other") + " 0:OTHER.BIN")) << what;
            ASSERT_TRUE(run(cpm + folder.file("screen") + " 0:SCREEN.SCR")) << what;
            ASSERT_TRUE(run(cpm + folder.file("art") + " 3:ART.MG1")) << what;
            EXPECT_EQ(picturesIn(readFile(disk)), (std::vector<Bytes>{screen, mg1})) << what;
        }
    }
}

// A +3 disk of 2K blocks: each directory entry covers two 16K extents
// (its extent number counts them), so a picture longer than 16K is one
// entry. cpmtools takes the format from a diskdefs file in its folder; the
// format record in its first sector says the same.
TEST(DiskTools, DirectoryEntriesOfTwoExtents) {
    ScratchFolder folder;
    std::ofstream(folder.file("diskdefs")) << "diskdef p3k2\n seclen 512\n tracks 40\n sectrk 9\n blocksize 2048\n"
                                              " maxdir 64\n skew 1\n boottrk 1\n os 3\nend\n";
    Bytes mg1 = randomBytes(19456, 905);
    mg1[0] = 'M', mg1[1] = 'G', mg1[2] = 'H', mg1[3] = 1, mg1[4] = 1;
    writeFile(folder.file("art"), plus3Code(mg1));
    const std::string disk = folder.file("disk.dsk");
    ASSERT_TRUE(run("dskform -type dsk -format pcw180 " + disk));
    ASSERT_TRUE(run("cd '" + folder.path + "' && cpmcp -f p3k2 -T dsk disk.dsk art 0:ART.MG1"));
    Bytes image = readFile(disk);
    const uint8_t spec[10] = {0, 0, 40, 9, 2, 1, 4, 1, 0x2A, 0x52};  // 2K blocks, one of them the directory
    std::copy(spec, spec + 10, image.begin() + 512);  // track 0's first sector, id 1
    EXPECT_EQ(picturesIn(image), std::vector<Bytes>{mg1});
}

TEST(DiskTools, TheToolsReadTheDisksTheTestsBuild) {
    ScratchFolder folder;
    const std::string disk = folder.file("built.dsk");
    const Bytes screen = randomBytes(6912, 903), long1 = randomBytes(20000, 904);
    writeFile(disk, plus3Disk({{"SCREEN", "SCR", plus3Code(screen)}, {"LONG", "BIN", long1}}));
    ASSERT_TRUE(run("cpmcp -f pcw -T dsk " + disk + " 0:SCREEN.SCR 0:LONG.BIN " + folder.path));
    EXPECT_EQ(readFile(folder.file("screen.scr")), plus3Code(screen));
    Bytes copied = readFile(folder.file("long.bin"));
    EXPECT_EQ(copied.size(), 20096u) << "whole records";
    copied.resize(long1.size());
    EXPECT_EQ(copied, long1);
}

}  // namespace
