// Writes one file of every kind the Linux module shows into FOLDER, for the
// tests inside Double Commander; with `containers`, the containers only the
// container tests hold too (a Z80 and an SZX snapshot, a TZX tape).
//   mirel_kind_files FOLDER [containers]
#include <cstdio>
#include <string>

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
    if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "containers")) return 2;
    std::vector<KindOfFile> kinds = everyKindOfFile();
    if (argc == 3)
        for (KindOfFile& k : otherContainerKinds()) kinds.push_back(std::move(k));
    // Numbered, so that the file manager lists them in this order.
    int number = 0;
    for (const KindOfFile& k : kinds) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "k%02d-", ++number);
        if (!writeFile(std::string(argv[1]) + "/" + prefix + k.name, k.file)) return 1;
    }
    return 0;
}
