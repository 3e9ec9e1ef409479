#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
