// The content plug-in's entry points called as Double Commander calls them
// on Linux: every field of a file of every kind against `mirel info
// --json`, fields of pictures whose facts are known from their bytes, files
// that give no value, and one reading of a file serving all its fields.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "content/content_cache.h"
#include "content/content_exports.h"
#include "formats/detect_string.h"
#include "foundation/os_posix_testing.h"
#include "kinds_of_files.h"

namespace {

// Of this process alone: two test runs at once (a planted fault's beside
// the suite) must not share files.
std::string folderFor(const char* name) {
    const std::string folder = testing::TempDir() + "mirel-content-" + std::to_string(getpid()) + "-" + name;
    const std::string command = "rm -rf '" + folder + "' && mkdir -p '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return folder;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// What the host gets for one field: the result and the value as text, the
// way Double Commander prints each type in a column.
struct HostValue {
    int result;
    std::string text;
};

HostValue ask(const std::string& path, int field) {
    unsigned char block[2048];
    std::memset(block, 0xCC, sizeof block);
    const int result = ContentGetValue(const_cast<char*>(path.c_str()), field, 0, block, sizeof block, 0);
    int32_t number;
    std::memcpy(&number, block, sizeof number);
    switch (result) {
    case FieldNumeric32: return {result, std::to_string(number)};
    case FieldBoolean: return {result, number ? "true" : "false"};
    case FieldString:
    case FieldMultipleChoice: return {result, reinterpret_cast<const char*>(block)};
    default: return {result, ""};
    }
}

// The value of `key` in one line of `mirel info --json` as JSON text
// ("standard screen" without its quotes, 256, null, true).
std::string jsonValue(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\": ");
    if (at == std::string::npos) return "(missing)";
    size_t from = at + key.size() + 4;
    if (line[from] == '"') return line.substr(from + 1, line.find('"', from + 1) - from - 1);
    return line.substr(from, line.find_first_of(",}", from) - from);
}

std::string infoJson(const std::string& path) {
    const std::string command = std::string(MIREL_CLI_PROGRAM) + " info --json '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, pipe)) out += chunk;
        pclose(pipe);
    }
    return out;
}

// The JSON key each field tells, and what the host shows for its null.
const struct {
    int field;
    const char* key;
} jsonKeys[] = {
    {fieldLayout, "layout"},   {fieldWidth, "width"},     {fieldHeight, "height"},   {fieldColours, "colours"},
    {fieldScreens, "screens"}, {fieldContainer, "container"}, {fieldBorder, "border"}, {fieldFlashes, "flashes"},
    {fieldPalette, "palette"},
};

std::vector<KindOfFile> allKinds() {
    std::vector<KindOfFile> kinds = everyKindOfFile();
    for (KindOfFile& k : otherContainerKinds()) kinds.push_back(std::move(k));
    return kinds;
}

TEST(ContentPlugin, EveryFieldOfEveryKindIsWhatInfoTells) {
    ContentSetDefaultParams(nullptr);
    const std::string folder = folderFor("kinds");
    for (const KindOfFile& kind : allKinds()) {
        const std::string path = folder + "/" + kind.name;
        writeFile(path, kind.file);
        const std::string json = infoJson(path);
        ASSERT_NE(json.find("\"layout\""), std::string::npos) << kind.name << ": " << json;
        for (const auto& [field, key] : jsonKeys) {
            char name[256], units[256];
            const int type = ContentGetSupportedField(field, name, units, sizeof name);
            const HostValue got = ask(path, field);
            const std::string expected = jsonValue(json, key);
            if (expected == "null") {
                EXPECT_EQ(got.result, FieldEmpty) << kind.name << " " << name << ": " << got.text;
            } else {
                EXPECT_EQ(got.result, type) << kind.name << " " << name;
                EXPECT_EQ(got.text, expected) << kind.name << " " << name;
            }
            // A choice the file has is one the search dialog offers.
            if (type == FieldMultipleChoice && got.result == type) {
                EXPECT_NE(("|" + std::string(units) + "|").find("|" + got.text + "|"), std::string::npos)
                    << kind.name << " " << name << ": " << got.text << " not in " << units;
            }
        }
        EXPECT_EQ(ask(path, fieldIsPicture).text, "true") << kind.name;
    }
}

// A standard screen of one attribute everywhere and one bitmap byte everywhere.
Bytes plainScreen(uint8_t bitmap, uint8_t attribute) {
    Bytes screen(6144, bitmap);
    screen.resize(6912, attribute);
    return screen;
}

Bytes with(Bytes bytes, const Bytes& tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST(ContentPlugin, FieldsOfPicturesKnownByTheirBytes) {
    const Bytes white = plainScreen(0x00, 0x38);
    Bytes ulaPalette(64);
    for (size_t i = 0; i < 64; ++i) ulaPalette[i] = uint8_t(i * 4);
    Bytes tape;
    appendTapBlock(tape, flagged(white));
    appendTapBlock(tape, flagged(plainScreen(0xAA, 0x31)));
    Bytes layer2;
    for (int i = 0; i < 192; ++i)
        for (int c = 0; c < 256; ++c) layer2.push_back(uint8_t(c));
    Bytes redPalette;  // 9-bit entries: RRRGGGBB, then the low blue bit
    for (int i = 0; i < 256; ++i) redPalette.insert(redPalette.end(), {0xE0, 0x00});
    // A 48K snapshot: a 27-byte header whose last byte is the border (1,
    // blue), then the memory from 16384, the screen first.
    Bytes sna(27, 0);
    sna[26] = 1;
    sna = with(sna, white);
    sna.resize(27 + 49152, 0);
    // The top third flashes ink 0 (black) on paper 7 over a clear bitmap:
    // white in the first phase, black in the second.
    Bytes someFlash = plainScreen(0x00, 0x38);
    std::fill(someFlash.begin() + 6144, someFlash.begin() + 6144 + 256, uint8_t(0xB8));
    // Paper black, white, bright black by thirds: bright black is black.
    Bytes blacks = plainScreen(0x00, 0x38);
    std::fill(blacks.begin() + 6144, blacks.begin() + 6144 + 256, uint8_t(0x00));
    std::fill(blacks.begin() + 6144 + 512, blacks.end(), uint8_t(0x40));
    const struct {
        const char* name;
        Bytes bytes;
        const char* besideName;  // a file beside it, or null
        Bytes beside;
        // layout, width, height, colours, screens, container, border, flashes, palette
        const char* expected[9];
    } cases[] = {
        {"white.scr", white, nullptr, {}, {"standard screen", "256", "192", "1", "1", "", "", "false", "built-in"}},
        // Ink 1 (blue) and paper 6 (yellow) in every cell, both in use.
        {"twotone.scr", plainScreen(0xAA, 0x31), nullptr, {}, {"standard screen", "256", "192", "2", "1", "", "", "false", "built-in"}},
        {"flash.scr", plainScreen(0x00, 0xB8), nullptr, {}, {"standard screen", "256", "192", "1", "1", "", "", "true", "built-in"}},
        {"someflash.scr", someFlash, nullptr, {}, {"standard screen", "256", "192", "1", "1", "", "", "true", "built-in"}},
        {"blacks.scr", blacks, nullptr, {}, {"standard screen", "256", "192", "2", "1", "", "", "false", "built-in"}},
        {"white.sna", sna, nullptr, {}, {"standard screen", "256", "192", "1", "1", "SNA snapshot", "0000C0", "false", "built-in"}},
        // The byte after the screen is its border: 2, red; 0, black.
        {"border.scr", with(white, {2}), nullptr, {}, {"standard screen", "256", "192", "1", "1", "", "C00000", "false", "built-in"}},
        {"black.scr", with(white, {0}), nullptr, {}, {"standard screen", "256", "192", "1", "1", "", "000000", "false", "built-in"}},
        {"ulaplus.scr", with(white, ulaPalette), nullptr, {}, {"ULAplus screen", "256", "192", "1", "1", "", "", "false", "file's own"}},
        // Timex hi-res: ink and paper by the port byte's bits 3-5 (0: black on
        // white, the border white too), pixels doubled in height.
        {"hires.scr", with(Bytes(12288, 0x55), {0x00}), nullptr, {}, {"Timex hi-res", "512", "384", "2", "1", "", "F0F0F0", "false", "built-in"}},
        {"two.tap", tape, nullptr, {}, {"standard screen", "256", "192", "1", "2", "TAP tape", "", "false", "built-in"}},
        {"layer2.sl2", layer2, nullptr, {}, {"Next Layer 2 256x192", "256", "192", "256", "1", "", "", "false", "built-in"}},
        {"red.sl2", layer2, "red.nxp", redPalette, {"Next Layer 2 256x192", "256", "192", "1", "1", "", "", "false", "palette file"}},
        // 64 bytes are no palette file: the picture keeps its own colours.
        {"plain.sl2", layer2, "plain.nxp", Bytes(64, 0xE0), {"Next Layer 2 256x192", "256", "192", "256", "1", "", "", "false", "built-in"}},
    };
    const std::string folder = folderFor("known");
    for (const auto& c : cases) {
        const std::string path = folder + "/" + c.name;
        writeFile(path, c.bytes);
        if (c.besideName) writeFile(folder + "/" + c.besideName, c.beside);
        for (int field = 0; field < 9; ++field) {
            const HostValue got = ask(path, field);
            if (*c.expected[field] == 0)
                EXPECT_EQ(got.result, FieldEmpty) << c.name << " field " << field << ": " << got.text;
            else
                EXPECT_EQ(got.text, c.expected[field]) << c.name << " field " << field;
        }
        EXPECT_EQ(ask(path, fieldIsPicture).text, "true") << c.name;
    }
}

TEST(ContentPlugin, FilesThatGiveNoValue) {
    const std::string folder = folderFor("none");
    const std::string junk = folder + "/junk.scr", missing = folder + "/missing.scr", locked = folder + "/locked.scr";
    writeFile(junk, Bytes(100, 'x'));
    writeFile(locked, plainScreen(0, 0x38));
    chmod(locked.c_str(), 0);
    // A tape whose only block claims more bytes than the file has, and a
    // TR-DOS disk cut inside its catalogue.
    Bytes cutTape = {0xFF, 0x1A, 0xFF};
    cutTape.resize(300, 0x55);
    const Bytes trd = trdImage({{"screen", 'C', 16384, 6912, plainScreen(0, 0x38)}});
    const std::vector<std::pair<std::string, Bytes>> damaged = {
        {"cut.tap", cutTape}, {"cut.trd", Bytes(trd.begin(), trd.begin() + 2100)}, {"empty.scr", {}}};
    for (const auto& [name, bytes] : damaged) writeFile(folder + "/" + name, bytes);
    // Neither a FIFO nor a device is read: its bytes may never come or never end.
    const std::string fifo = folder + "/fifo.scr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    for (int field = 0; field < fieldIsPicture; ++field) {
        EXPECT_EQ(ask(junk, field).result, FieldEmpty) << field;
        EXPECT_EQ(ask(missing, field).result, FieldFileError) << field;
        EXPECT_EQ(ask(folder, field).result, FieldEmpty) << field;
        EXPECT_EQ(ask(fifo, field).result, FieldEmpty) << field;
        EXPECT_EQ(ask("/dev/null", field).result, FieldEmpty) << field;
        for (const auto& [name, bytes] : damaged) EXPECT_EQ(ask(folder + "/" + name, field).result, FieldEmpty) << name;
        // Root reads what it likes: the lock holds only for other users.
        if (geteuid() != 0) {
            EXPECT_EQ(ask(locked, field).result, FieldFileError) << field;
        }
    }
    EXPECT_EQ(ask(junk, fieldIsPicture).text, "false");
    for (const auto& [name, bytes] : damaged) EXPECT_EQ(ask(folder + "/" + name, fieldIsPicture).text, "false") << name;
    EXPECT_EQ(ask(missing, fieldIsPicture).result, FieldFileError);
    EXPECT_EQ(ask(folder, fieldIsPicture).result, FieldEmpty);  // a folder is not asked of
    EXPECT_EQ(ask(fifo, fieldIsPicture).result, FieldEmpty);
    EXPECT_EQ(ask("/dev/null", fieldIsPicture).result, FieldEmpty);
    EXPECT_EQ(ask(junk, contentFieldCount).result, FieldNoSuchField);
    EXPECT_EQ(ask(junk, -1).result, FieldNoSuchField);
    EXPECT_EQ(ContentGetValue(nullptr, fieldLayout, 0, nullptr, 0, 0), FieldFileError);
}

// Memory refused at any step of a reading: the host gets no value, never a
// picture told as none, and the next question reads the file again.
TEST(ContentPlugin, NoMemoryGivesNoValueAndIsNotKept) {
    const std::string folder = folderFor("memory");
    for (int after = 0; after < 6; ++after) {
        const std::string path = folder + "/a" + std::to_string(after) + ".scr";
        writeFile(path, plainScreen(0, 0x38));
        failHeapAllocations(after, 1);
        const HostValue refused = ask(path, fieldIsPicture);
        failHeapAllocations(0, 0);
        EXPECT_TRUE(refused.result == FieldFileError || refused.text == "true") << after << ": " << refused.text;
        EXPECT_EQ(ask(path, fieldLayout).text, "standard screen") << after;
    }
}

TEST(ContentPlugin, FieldNamesTypesAndShortBlocks) {
    const struct {
        const char* name;
        int type;
    } expected[] = {{"Layout", FieldString},  {"Width", FieldNumeric32},         {"Height", FieldNumeric32},
                    {"Colours", FieldNumeric32}, {"Screens", FieldNumeric32},    {"Container", FieldMultipleChoice},
                    {"Border colour", FieldString}, {"Flashes", FieldBoolean},   {"Palette", FieldMultipleChoice},
                    {"ZX picture", FieldBoolean}};
    char name[256], units[256];
    for (int i = 0; i < contentFieldCount; ++i) {
        EXPECT_EQ(ContentGetSupportedField(i, name, units, sizeof name), expected[i].type) << i;
        EXPECT_STREQ(name, expected[i].name) << i;
    }
    EXPECT_EQ(ContentGetSupportedField(contentFieldCount, name, units, sizeof name), FieldNoMoreFields);
    // A host's short block gets what fits, terminated, and nothing after it.
    char shortName[5];
    std::memset(shortName, 0x7F, sizeof shortName);
    char shortUnits[5];
    ContentGetSupportedField(fieldContainer, shortName, shortUnits, 4);
    EXPECT_STREQ(shortName, "Con");
    EXPECT_EQ(shortName[4], 0x7F);
    // A block of no bytes is not written at all.
    std::memset(shortName, 0x7F, sizeof shortName);
    std::memset(shortUnits, 0x7F, sizeof shortUnits);
    EXPECT_EQ(ContentGetSupportedField(fieldContainer, shortName, shortUnits, 0), FieldMultipleChoice);
    EXPECT_EQ(shortName[0], 0x7F);
    EXPECT_EQ(shortUnits[0], 0x7F);
    const std::string folder = folderFor("short"), path = folder + "/a.scr";
    writeFile(path, plainScreen(0, 0x38));
    char value[8];
    std::memset(value, 0x7F, sizeof value);
    EXPECT_EQ(ContentGetValue(const_cast<char*>(path.c_str()), fieldLayout, 0, value, 6, 0), FieldString);
    EXPECT_STREQ(value, "stand");
    EXPECT_EQ(value[6], 0x7F);
    // A number needs its four bytes, a text one for its terminator; a block
    // too small is left as it was.
    std::memset(value, 0x7F, sizeof value);
    EXPECT_EQ(ContentGetValue(const_cast<char*>(path.c_str()), fieldLayout, 0, value, 0, 0), FieldEmpty);
    EXPECT_EQ(value[0], 0x7F);
    for (const int field : {fieldWidth, fieldFlashes, fieldIsPicture}) {
        EXPECT_EQ(ContentGetValue(const_cast<char*>(path.c_str()), field, 0, value, 3, 0), FieldEmpty) << field;
        EXPECT_EQ(value[0], 0x7F) << field;
    }
    // The longer detect string where it fits with its terminator, else the
    // shorter, else nothing.
    const struct {
        int maxlen;
        const char* expected;
    } detects[] = {{int(sizeof ExtendedDetectString), ExtendedDetectString},
                   {int(sizeof ExtendedDetectString) - 1, DetectString},
                   {int(sizeof DetectString), DetectString},
                   {int(sizeof DetectString) - 1, ""}};
    for (const auto& d : detects) {
        char detect[2048] = {};
        ContentGetDetectString(detect, d.maxlen);
        EXPECT_STREQ(detect, d.expected) << d.maxlen;
    }
}

// A host asks from several threads at once (a column set's and a search's):
// each thread gets, field by field, what one thread alone gets, files
// interleaved so that each thread's kept file keeps changing under the others.
TEST(ContentPlugin, ThreadsAskingAtOnceGetWhatOneThreadGets) {
    const std::string folder = folderFor("threads");
    std::vector<std::string> paths;
    for (const KindOfFile& kind : allKinds()) {
        paths.push_back(folder + "/" + kind.name);
        writeFile(paths.back(), kind.file);
    }
    std::vector<std::string> alone;
    for (const std::string& path : paths)
        for (int field = 0; field < contentFieldCount; ++field) alone.push_back(ask(path, field).text);
    constexpr int threads = 4;
    std::vector<std::vector<std::string>> got(threads);
    // Each thread starts at another file and walks the folder twice.
    const auto fileAt = [&](int thread, size_t n) { return (n + size_t(thread) * 7) % paths.size(); };
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&, t] {
            for (size_t n = 0; n < 2 * paths.size(); ++n)
                for (int field = 0; field < contentFieldCount; ++field) got[t].push_back(ask(paths[fileAt(t, n)], field).text);
        });
    for (std::thread& thread : running) thread.join();
    for (int t = 0; t < threads; ++t)
        for (size_t n = 0; n < 2 * paths.size(); ++n)
            for (int field = 0; field < contentFieldCount; ++field)
                EXPECT_EQ(got[t][n * contentFieldCount + field], alone[fileAt(t, n) * contentFieldCount + field])
                    << paths[fileAt(t, n)] << " field " << field;
}

// A door whose files are a table, counting its readings.
struct CountingDoor {
    static inline FileStamp stamp{true, 6912, 1};
    static inline int readings = 0;
    static inline int64_t now = 0;
    static int64_t milliseconds() { return now; }
    static bool stampOf(const char*, FileStamp& s) { return s = stamp, true; }
    static DescribedFile describe(const char*) {
        ++readings;
        DescribedFile file{};
        file.readable = file.picture = true;
        file.facts.layout = "standard screen";
        file.facts.width = 256 + readings;
        return file;
    }
};

int widthOf(const char* path) {
    const ContentDoor<char> door{CountingDoor::stampOf, CountingDoor::describe, CountingDoor::milliseconds};
    int32_t width = 0;
    cachedFieldValue<char>(path, fieldWidth, &width, sizeof width, door);
    return width;
}

TEST(ContentPlugin, OneReadingServesEveryFieldUntilTheFileChanges) {
    const ContentDoor<char> door{CountingDoor::stampOf, CountingDoor::describe, CountingDoor::milliseconds};
    CountingDoor::readings = 0;
    char value[64];
    for (int field = 0; field < contentFieldCount; ++field) cachedFieldValue<char>("/a.scr", field, value, 64, door);
    EXPECT_EQ(CountingDoor::readings, 1);
    const int first = widthOf("/a.scr");
    CountingDoor::stamp.modified = 2;  // written again, same size
    EXPECT_NE(widthOf("/a.scr"), first);
    CountingDoor::stamp.size = 6913;  // the same second, another size
    widthOf("/a.scr");
    EXPECT_EQ(CountingDoor::readings, 3);
    widthOf("/b.scr");
    widthOf("/a.scr");  // one file a thread is kept
    EXPECT_EQ(CountingDoor::readings, 5);
    // Another file moved over it, the same size and time: its identity
    // tells; the same file written with its old time put back: its change time.
    CountingDoor::stamp.file = 7;
    widthOf("/a.scr");
    EXPECT_EQ(CountingDoor::readings, 6);
    CountingDoor::stamp.volume = 3;
    widthOf("/a.scr");
    EXPECT_EQ(CountingDoor::readings, 7);
    CountingDoor::stamp.changed = 9;
    widthOf("/a.scr");
    EXPECT_EQ(CountingDoor::readings, 8);
    // A name that begins another is another name.
    widthOf("/a.sc");
    EXPECT_EQ(CountingDoor::readings, 9);
    widthOf("/a.scr");
    EXPECT_EQ(CountingDoor::readings, 10);
    // A reading is kept for less than a second: a palette file put beside a
    // picture since is seen.
    CountingDoor::now += 999;
    widthOf("/a.scr");
    EXPECT_EQ(CountingDoor::readings, 10);
    CountingDoor::now += 1;
    widthOf("/a.scr");
    EXPECT_EQ(CountingDoor::readings, 11);
    CountingDoor::now += 500;
    widthOf("/a.scr");
    EXPECT_EQ(CountingDoor::readings, 11);
    // Paths of up to 4095 units (every Linux path) are kept; longer ones are
    // read each time.
    const struct {
        size_t length;
        int readings;
    } lengths[] = {{4095, 1}, {4096, 2}, {5000, 2}};
    for (const auto& l : lengths) {
        const std::string longPath = "/" + std::string(l.length - 1, 'x');
        const int before = CountingDoor::readings;
        widthOf(longPath.c_str());
        widthOf(longPath.c_str());
        EXPECT_EQ(CountingDoor::readings - before, l.readings) << l.length;
    }
    // Another thread reads for itself, and leaves this one's file kept.
    widthOf("/a.scr");
    const int kept = CountingDoor::readings;
    std::thread([] { widthOf("/a.scr"); }).join();
    EXPECT_EQ(CountingDoor::readings, kept + 1);
    widthOf("/a.scr");
    EXPECT_EQ(CountingDoor::readings, kept + 1);
}

TEST(ContentPlugin, AFileWrittenAgainIsReadAgain) {
    const std::string folder = folderFor("again"), path = folder + "/a.scr";
    writeFile(path, plainScreen(0x00, 0x38));
    EXPECT_EQ(ask(path, fieldColours).text, "1");
    writeFile(path, plainScreen(0xAA, 0x31));  // the same size
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    EXPECT_EQ(ask(path, fieldColours).text, "2");
    // Written again in place with its old time put back, as `touch -r` or an
    // unpacker does (later than the system's clock can tell apart, as a user's
    // writing is).
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    writeFile(path, plainScreen(0x00, 0x38));
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    EXPECT_EQ(ask(path, fieldColours).text, "1");
    // Another file of the same size and time moved over it.
    const std::string other = folder + "/b.scr";
    writeFile(other, plainScreen(0xAA, 0x31));
    utimensat(AT_FDCWD, other.c_str(), times, 0);
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(ask(path, fieldColours).text, "2");
}

}  // namespace
