// Runs a fuzz target outside libFuzzer, under the native build's sanitizers:
//   TARGET_replay FILE-OR-FOLDER...
// replays crash files and whole corpora (every file of a folder).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Weak, so a target that defines no initialiser still links; the symbol's address is then null,
// which is why main tests it before the call.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

static void replay(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

int main(int argc, char** argv) {
    // Once and before the first input, as some targets build tables here that their code reads
    // later.
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        // A missing path stops the run with 2, but the arguments before it have already been
        // replayed.
        if (!std::filesystem::exists(path)) {
            std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
            return 2;
        }
        if (!std::filesystem::is_directory(path)) {
            replay(path), ++count;
            continue;
        }
        // Only the folder's direct entries: subfolders are passed over, not entered.
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file()) replay(entry.path()), ++count;
    }
    std::printf("replayed %d inputs\n", count);
    return 0;
}
