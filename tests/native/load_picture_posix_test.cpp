// The Linux doors' reading of a picture by its path: only regular files are
// read (a FIFO, as the picture or as the palette beside it, never keeps the
// caller waiting), and the extension is the name's whatever its encoding.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <string>

#include "formats/layout_name.h"
#include "foundation/guarded_heap.h"
#include "screen_builder.h"
#include "settings/settings_store.h"
#include "view/load_picture.h"
#include "view/viewer_state.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string folderFor(const char* name) {
    const std::string folder = testing::TempDir() + "mirel-load-" + name;
    const std::string command = "rm -rf '" + folder + "' && mkdir -p '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return folder;
}

void write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Loaded {
    bool shown = false;
    std::string layout, extension;
    std::u16string fileName;
    uint32_t paletteBytes = 0;
};

Loaded load(const std::string& path) {
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    state->settings = snapshotSettings();
    Loaded result;
    result.shown = !failed(loadPictureFile(*state, path.c_str()));
    if (result.shown) result.layout = layoutName(*viewerFormat(*state));
    result.extension = state->extension;
    result.fileName = state->fileName;
    result.paletteBytes = state->neighbourPaletteBytes;
    releaseViewer(state, true);
    return result;
}

// The load, ended (and the test failed) when it waits: a writer opened on
// the FIFOs lets a reader that waits for one go on.
Loaded loadWithoutWaiting(const std::string& path, const std::vector<std::string>& fifos) {
    std::future<Loaded> loading = std::async(std::launch::async, load, path);
    if (loading.wait_for(std::chrono::seconds(3)) == std::future_status::timeout) {
        ADD_FAILURE() << path << ": the load waits for a FIFO";
        for (const std::string& fifo : fifos) close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    return loading.get();
}

TEST(LoadPicturePosix, AFifoIsNeverWaitedFor) {
    const std::string folder = folderFor("fifo");
    const std::string picture = folder + "/waits.scr", next = folder + "/title.nxi";
    ASSERT_EQ(mkfifo(picture.c_str(), 0666), 0);
    EXPECT_FALSE(loadWithoutWaiting(picture, {picture}).shown) << "a FIFO named like a picture is none";

    // The palette files are tried in turn: a FIFO in the first place is passed over.
    write(next, randomBytes(49152, 71));
    ASSERT_EQ(mkfifo((folder + "/title.nxp").c_str(), 0666), 0);
    write(folder + "/title.pal", randomBytes(512, 72));
    const Loaded beside = loadWithoutWaiting(next, {folder + "/title.nxp"});
    EXPECT_TRUE(beside.shown);
    EXPECT_EQ(beside.paletteBytes, 512u) << "the regular palette file after it is taken";
}

// "caf\xe9" is Latin-1, no UTF-8: read as UTF-8 its last byte would take the
// dot and the extension's first letter with it.
TEST(LoadPicturePosix, TheExtensionOfANameInAnyEncoding) {
    const std::string folder = folderFor("names");
    const struct {
        const char* name;
        Bytes bytes;
        const char* layout;
        const char* extension;
        bool named;  // the name kept for an export's proposal
    } cases[] = {
        {"caf\xe9.shr", randomBytes(12288, 73), "Next hi-res", "shr", false},
        {"caf\xe9.SLR", randomBytes(12288, 74), "Next LoRes", "slr", false},
        {"caf\xe9.atr", randomBytes(768, 75), "attributes only", "atr", false},
        {"\xc3\xa9t\xc3\xa9.shr", randomBytes(12288, 76), "Next hi-res", "shr", true},
    };
    for (const auto& c : cases) {
        const std::string path = folder + "/" + c.name;
        write(path, c.bytes);
        const Loaded got = load(path);
        EXPECT_TRUE(got.shown) << c.name;
        EXPECT_EQ(got.layout, c.layout) << c.name;
        EXPECT_EQ(got.extension, c.extension) << c.name;
        EXPECT_EQ(!got.fileName.empty(), c.named) << c.name << ": a name only when it reads as UTF-8";
    }
    write(folder + "/caf\xe9.nxi", randomBytes(49152, 77));
    write(folder + "/caf\xe9.npl", randomBytes(256, 78));
    EXPECT_EQ(load(folder + "/caf\xe9.nxi").paletteBytes, 256u) << "the palette beside it found by the same bytes";
}

}  // namespace
