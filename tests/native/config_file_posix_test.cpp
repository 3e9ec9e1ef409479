// "Mirel.cfg" on Linux: where it is read and written for a module in a
// folder that can or cannot be written, and the settings read from it and
// saved into it, keeping what else the file holds.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/config_file_posix.h"
#include "settings/settings_store.h"

namespace {

// Empties and remakes the folder, so files from an earlier run can't affect this one. Each name
// must be used once within a test: asking for the same name again wipes what the first call's
// folder held.
std::string folderFor(const char* name) {
    const std::string folder = testing::TempDir() + "mirel-config-" + name;
    std::string command = "rm -rf '" + folder + "' && mkdir -p '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return folder;
}

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the next line runs. An existing file is replaced, and folders are not made.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        // Skipping names that start with a dot drops "." and "..", and hidden files with them.
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    // readdir gives names in no set order, so they are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// The tests here change the module-wide settings; the others see them as they were.
class ConfigFilesPosix : public testing::Test {
    Settings kept = snapshotSettings();

protected:
    // Runs after a failed ASSERT too, so a test that stops halfway still puts the settings back.
    void TearDown() override { sharedSettings = kept; }
};

TEST_F(ConfigFilesPosix, WhereTheyAre) {
    const std::string module = folderFor("module"), home = folderFor("home");
    const std::string system = "/nonexistent/mirel";  // a folder no one can write
    const std::string xdg = home + "/xdg";
    // Only the XDG folder itself is made, not "mirel" in it: the path to write is expected even
    // while its folder is missing.
    mkdir(xdg.c_str(), 0777);
    const struct {
        const char* what;
        std::string folder;
        const char* configHome;
        const char* home;
        std::string read, written;
    } cases[] = {
        {"beside a module that can be written", module, "/elsewhere", home.c_str(), module + "/Mirel.cfg",
         module + "/Mirel.cfg"},
        {"the user's folder by XDG", system, xdg.c_str(), home.c_str(), system + "/Mirel.cfg",
         home + "/xdg/mirel/Mirel.cfg"},
        {"the user's folder by home", system, nullptr, home.c_str(), system + "/Mirel.cfg",
         home + "/.config/mirel/Mirel.cfg"},
        {"a relative XDG folder counts as none", system, "relative", home.c_str(), system + "/Mirel.cfg",
         home + "/.config/mirel/Mirel.cfg"},
        {"nowhere else", system, nullptr, nullptr, system + "/Mirel.cfg", system + "/Mirel.cfg"},
    };
    // No Mirel.cfg exists anywhere yet, so each row expects the path beside the module for
    // reading, whatever the path for writing is.
    for (const auto& c : cases) {
        const ConfigFiles files = configFilesFor(c.folder, c.configHome, c.home);
        EXPECT_EQ(files.read, c.read) << c.what;
        EXPECT_EQ(files.write, c.written) << c.what;
    }
    // Made only after the table, whose rows rely on the user's file being absent, and one level at
    // a time because mkdir makes no parents.
    mkdir((home + "/.config").c_str(), 0777);
    mkdir((home + "/.config/mirel").c_str(), 0777);
    write(home + "/.config/mirel/Mirel.cfg", "[mirel]\n");
    EXPECT_EQ(configFilesFor(system, nullptr, home.c_str()).read, home + "/.config/mirel/Mirel.cfg")
        << "the user's own once it exists";
}

// Colour n holds the value n + 1, so a palette read one place off is noticed. There is no
// flashrate key, which lets the test see a default, and bwattr is too large for a byte.
const char* const sample =
    "; Mirel settings\n"
    "[mirel]\n"
    "zoom=8\n"
    "border=-17\n"
    "bwattr=999\n"
    "palette=palette_soft\n"
    "\n"
    "[palette_soft]\n"
    "0=000001\n1=000002\n2=000003\n3=000004\n4=000005\n5=000006\n6=000007\n7=000008\n"
    "8=000009\n9=00000A\nA=00000B\nB=00000C\nC=00000D\nD=00000E\nE=00000F\nF=000010\n";

TEST_F(ConfigFilesPosix, SettingsReadAndSavedKeepingTheRest) {
    const std::string module = folderFor("read"), home = folderFor("save-home");
    write(module + "/Mirel.cfg", sample);
    // Neither "made" nor "here" exists, so the save has to create both levels.
    const ConfigFiles files{module + "/Mirel.cfg", home + "/made/here/Mirel.cfg"};
    initSettingsFrom(files);
    const Settings read = snapshotSettings();
    EXPECT_EQ(read.zoom, 8);
    // 999 is 0x3E7, so the low byte is 0xE7, or 231.
    EXPECT_EQ(read.bwattr, 999 & 0xFF) << "its low byte, as the Windows modules read it";
    EXPECT_EQ(read.flashrate, 320u) << "a missing key keeps its default";
    EXPECT_EQ(read.paletteColours[0], 0x000001u);
    EXPECT_EQ(read.paletteColours[15], 0x000010u);
    EXPECT_EQ(std::u16string(read.paletteName), u"palette_soft");

    Settings changed = read;
    changed.zoom = 20;
    changed.flashrate = 100;  // an option: not merged when only the view is published
    ASSERT_FALSE(failed(publishSettingsTo(files, changed, false, true)));
    // The target did not exist before, so its comments and palettes can only have come from the
    // file that was read.
    const std::string saved = contents(files.write);
    EXPECT_NE(saved.find("; Mirel settings\n"), std::string::npos) << "comments kept";
    EXPECT_NE(saved.find("zoom=20\n"), std::string::npos);
    // The sample has no such line: the save adds the value in force, 320, and not the 100 set in
    // the unpublished option.
    EXPECT_NE(saved.find("flashrate=320\n"), std::string::npos);
    EXPECT_NE(saved.find("[palette_soft]\n0=000001\n"), std::string::npos) << "palettes kept";
    EXPECT_EQ(contents(files.read), sample) << "the file beside the module untouched";
    EXPECT_EQ(namesIn(home + "/made/here"), std::vector<std::string>{"Mirel.cfg"}) << "no temporary file left";
    // Publishing changes the settings in memory as well as the file.
    EXPECT_EQ(snapshotSettings().zoom, 20);

    EXPECT_EQ(paletteSectionsIn(files), std::vector<std::u16string>{u"palette_soft"}) << "the dialog's list";
    uint32_t colours[16] = {};
    EXPECT_TRUE(readPaletteSectionFrom(files, u"palette_soft", colours));
    EXPECT_EQ(colours[10], 0x00000Bu);
    // The section exists, but has none of the keys 0 to F.
    EXPECT_FALSE(readPaletteSectionFrom(files, u"mirel", colours)) << "no sixteen colours";

    const ConfigFiles again{files.write, files.write};
    EXPECT_EQ(loadSettingsFrom(again, defaultSettings()).zoom, 20) << "read back";
}

TEST_F(ConfigFilesPosix, AFileThatCannotBeWrittenIsAFailureToTell) {
    const std::string folder = folderFor("blocked");
    // A regular file in the middle of the path stops folders being made below it whatever the
    // user's rights, so the test also holds for root.
    write(folder + "/file", "");  // a file where a folder must go
    const ConfigFiles files{folder + "/none.cfg", folder + "/file/mirel/Mirel.cfg"};
    const Status saved = publishSettingsTo(files, snapshotSettings(), false, true);
    EXPECT_TRUE(failed(saved));
    EXPECT_STREQ(saved.message, "Error saving settings.");
    const Settings unread = loadSettingsFrom(files, defaultSettings());
    EXPECT_EQ(unread.zoom, defaultSettings().zoom) << "no file, the defaults";
}

// A crash between making the new file and renaming it leaves it behind; the
// next save takes a name of its own and leaves what it did not make alone.
TEST_F(ConfigFilesPosix, FilesACrashLeftBehindNeitherBlockNorAreTaken) {
    const std::string folder = folderFor("left-behind"), path = folder + "/Mirel.cfg";
    write(path, "[mirel]\nzoom=8\n");
    // Built in sorted order, as namesIn returns it: "Mirel.cfg" is a prefix of the other names and
    // comes first.
    std::vector<std::string> names = {"Mirel.cfg"};
    for (int n = 0; n < 3; ++n) {
        const std::string left = "Mirel.cfg.new" + std::to_string(n);
        write(folder + "/" + left, "cut short");
        names.push_back(left);
    }
    const ConfigFiles files{path, path};
    Settings changed = snapshotSettings();
    changed.zoom = 30;
    EXPECT_FALSE(failed(publishSettingsTo(files, changed, false, true)));
    EXPECT_NE(contents(path).find("zoom=30\n"), std::string::npos);
    EXPECT_EQ(namesIn(folder), names) << "the files left behind kept, no new one left";
    EXPECT_EQ(contents(folder + "/Mirel.cfg.new0"), "cut short");
}

// /tmp/mirel-full is a file system of four 4 KiB pages (made by
// tools/setup.sh). The file takes one page and the rest is filled: a save
// that needs a second page finds no room, whether it writes in place or
// beside the file.
TEST_F(ConfigFilesPosix, AFullDiskLeavesTheFileWhole) {
    // The process id keeps runs apart on the shared disk. The ASSERT must stay ahead of the
    // filling loop, which ends only when a write fails.
    const std::string folder = "/tmp/mirel-full/config-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0) << "run tools/setup.sh to make the full disk";
    const std::string path = folder + "/Mirel.cfg", filler = folder + "/filler";
    std::string old = "[mirel]\nzoom=8\n\n[palette_soft]\n";
    // Takes the sixteen colour lines from the sample to go under the header above. With the 31
    // bytes before them that makes 175, and 202 note lines of 19 bytes bring the file to 4013, 83
    // short of a full page.
    old += std::string(sample).substr(std::string(sample).find("0=000001"));
    while (old.size() < 4000) old += "; the user's notes\n";
    write(path, old);
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT, 0666);
    static const char block[1024] = {};
    // The "::" picks the system call over the helper of the same name above. Blocks of 1024 divide
    // a 4096-byte page evenly, so the last page is filled to its end.
    while (::write(fd, block, sizeof block) > 0) {
    }
    // Closed here so that the unlink below gives the pages back at once: an open descriptor would
    // keep them in use.
    close(fd);

    const ConfigFiles files{path, path};
    Settings changed = snapshotSettings();
    changed.zoom = 30;
    const Status saved = publishSettingsTo(files, changed, false, true);
    EXPECT_TRUE(failed(saved));
    EXPECT_EQ(saved.osError, uint32_t(ENOSPC));
    EXPECT_STREQ(saved.message, "Error saving settings.");
    EXPECT_EQ(contents(path), old) << "the old file whole: its palette and notes kept";
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"Mirel.cfg", "filler"})) << "no temporary file left";

    unlink(filler.c_str());
    // The same settings again: only the free space differs from the save that failed.
    EXPECT_FALSE(failed(publishSettingsTo(files, changed, false, true))) << "with room again";
    const std::string text = contents(path);
    EXPECT_NE(text.find("zoom=30\n"), std::string::npos);
    EXPECT_NE(text.find("; the user's notes\n"), std::string::npos);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Mirel.cfg"});
    // The disk outlives the process and has just four pages, so a folder left here would take room
    // from the next run.
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
