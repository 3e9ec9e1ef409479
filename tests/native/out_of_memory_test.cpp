#include <gtest/gtest.h>

#include <vector>

#include "container_files.h"
#include "containers/container_screen.h"
#include "formats/select_format.h"
#include "foundation/os_posix_testing.h"
#include "screen_builder.h"

namespace {

// Choosing a layout needs no memory of its own, not even for the three-way
// multicolour contest: with every allocation refused it still succeeds.
TEST(SelectionOutOfMemory, AllocatesNothing) {
    for (size_t size : {6912u, 12288u, 13824u}) {
        std::vector<uint8_t> bytes = randomBytes(size, 5);
        Settings settings = testSettings();
        FormatStorage storage;
        failHeapAllocations(0, 100);
        Status status = selectFormat(bytes.data(), bytes.size(), settings, storage);
        failHeapAllocations(0, 0);
        EXPECT_FALSE(failed(status)) << size;
    }
}

// Reading a snapshot's screen needs memory only for a zlib page and for a
// coded Timex page that reaches past the screen's own bytes: with it
// refused (the page, or zlib's state after the page), the file is refused
// quietly and nothing leaks; everything else is read without any.
TEST(ContainersOutOfMemory, OnlyInflatingAndTimexPagesNeedMemory) {
    const Bytes page = randomBytes(16384, 6);
    const Bytes packed = compressRle(page);
    auto z80 = [&](uint8_t mode, uint8_t portFf) {
        Bytes file = z80PagedHeader(54, mode, 0, 1, portFf);
        appendPageBlock(file, 8, packed, static_cast<uint16_t>(packed.size()));
        return file;
    };
    const struct {
        const char* name;
        Bytes file;
        int allocations;
    } cases[] = {
        {"SZX, zlib page", szxFile(1, {szxRamp(5, page, true)}), 2},
        {"SZX, plain page", szxFile(1, {szxRamp(5, page, false)}), 0},
        {"Z80, coded Timex hi-colour page", z80(14, 2), 1},
        {"Z80, coded 48K page", z80(0, 2), 0},
    };
    for (const auto& c : cases)
        for (int after = 0; after <= c.allocations; ++after) {
            ContainerScreen screen{};
            failHeapAllocations(after, 100);
            const uint32_t found = findContainerScreen(c.file.data(), static_cast<uint32_t>(c.file.size()), 0, screen, viewerPictures());
            failHeapAllocations(0, 0);
            EXPECT_EQ(found, after < c.allocations ? 0u : 1u) << c.name << ", refused after " << after;
        }
}

}  // namespace
