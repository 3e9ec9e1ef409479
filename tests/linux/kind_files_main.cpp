// Writes one file of every kind the Linux module shows into FOLDER, for the
// test inside Double Commander: the GTK door test's kinds, a MultiArtist
// picture and a +3DOS screen, the two kinds that older hosts offered by
// signature only.
//   mirel_kind_files FOLDER
#include <cstdio>
#include <string>

#include "container_files.h"
#include "kinds_of_files.h"

namespace {

bool writeFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const Bytes standard = steady(randomBytes(6912, 911)), gigascreen = steady(steady(randomBytes(13824, 912)), 6912);
    Bytes tape;
    appendTapBlock(tape, flagged(standard));
    Bytes art = steady(randomBytes(19456, 915), 0);
    art[0] = 'M', art[1] = 'G', art[2] = 'H', art[3] = 1, art[4] = 1;
    std::vector<KindOfFile> kinds = {
        {"screen.scr", standard, {}, ""},
        {"giga.img", gigascreen, {}, ""},
        {"snapshot.sna", steady(randomBytes(49179, 913), 27), {}, ""},
        {"tape.tap", tape, {}, ""},
        {"multicolour.mlt", randomBytes(12288, 914), {}, ""},
        {"art.mg1", art, {}, ""},
        {"SCREEN", plus3Code(steady(randomBytes(6912, 916))), {}, ""},
    };
    for (KindOfFile& k : everyNewKindOfFile()) kinds.push_back(std::move(k));
    // Numbered, so that the file manager lists them in this order.
    int number = 0;
    for (const KindOfFile& k : kinds) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "k%02d-", ++number);
        if (!writeFile(std::string(argv[1]) + "/" + prefix + k.name, k.file)) return 1;
    }
    return 0;
}
