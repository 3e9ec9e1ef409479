#include <gtest/gtest.h>

#include <vector>

#include "formats/format_multitech.h"
#include "formats/select_format.h"
#include "foundation/guarded_heap.h"
#include "foundation/os_posix_testing.h"
#include "screen_builder.h"

namespace {

TEST(MulticolorOutOfMemory, StopsSelectionAndDetachesTheHeldObject) {
    std::vector<uint8_t> bytes(12288, 0);
    Settings settings = testSettings();
    FormatStorage storage;
    // Multitech's scratch image is granted, Timex's refused.
    failHeapAllocations(1, 1);
    Status status = selectFormat(bytes.data(), bytes.size(), settings, storage);
    failHeapAllocations(0, 0);
    EXPECT_EQ(status.flags, StatusFailed | StatusHasOsError | StatusReport);
    EXPECT_EQ(status.osError, 8u);
    EXPECT_EQ(status.message, nullptr);
    EXPECT_EQ(formatIn(storage)->attachedBytes(), nullptr) << "the held Multitech object is detached";
}

TEST(MulticolorOutOfMemory, AFailureInTheMiddleOfTheListEndsTheSelection) {
    std::vector<uint8_t> bytes(12288, 0);
    Settings settings = testSettings();
    FormatStorage storage;
    // Multitech, fifth of six, is refused; had Timex been tried after it,
    // it would have used up the second refusal.
    failHeapAllocations(0, 2);
    Status status = selectFormat(bytes.data(), bytes.size(), settings, storage);
    void* next = guardedAlloc(16);
    failHeapAllocations(0, 0);
    EXPECT_EQ(status.flags, StatusFailed | StatusHasOsError | StatusReport);
    EXPECT_EQ(status.osError, 8u);
    EXPECT_EQ(next, nullptr) << "Timex's detector ran after Multitech's failed";
    guardedFree(next);
}

TEST(MulticolorOutOfMemory, FirstDetectorFailingStopsAtOnce) {
    std::vector<uint8_t> bytes(12288, 0);
    Settings settings = testSettings();
    Format_Multitech format;
    format.attach(bytes.data(), bytes.size());
    int32_t score = -1;
    failHeapAllocations(0, 1);
    Status status = format.detect(settings, score);
    failHeapAllocations(0, 0);
    EXPECT_EQ(status.flags, 7u);
    EXPECT_EQ(score, 0);
}

TEST(MulticolorOutOfMemory, OtherSizesAllocateNothing) {
    std::vector<uint8_t> bytes(6912, 0);
    Settings settings = testSettings();
    FormatStorage storage;
    failHeapAllocations(0, 100);
    Status status = selectFormat(bytes.data(), bytes.size(), settings, storage);
    failHeapAllocations(0, 0);
    EXPECT_FALSE(failed(status));
}

}  // namespace
