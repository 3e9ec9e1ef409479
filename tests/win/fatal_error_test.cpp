/*
 * Checks how fatalError ends a thread: each body runs through runOnCatchingThread, which hands
 * back the thread's exit code and the message boxes it showed. Three of the bodies damage the
 * bytes around a guardedAlloc block and then free it, so the same ending is reached through
 * guardedFree. The expected text is the fixed lead, followed by the internal error when there is
 * one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/fatal_error.h"
#include "foundation/cpu_features.h"
#include "foundation/guarded_heap.h"
#include "message_box_catcher.h"

namespace {

const std::wstring Lead = L"Unrecoverable error occured.\nPlease report to the author!\n";

void callFatalError(void* text) { fatalError(static_cast<const char*>(text)); }

void releaseWithDamagedTrailer(void*) {
    auto* p = static_cast<uint8_t*>(guardedAlloc(32));
    p[32] = 0;  // first trailer byte
    guardedFree(p);
}

void releaseWithWrongMagic(void*) {
    auto* p = static_cast<uint8_t*>(guardedAlloc(32));
    p[-1] ^= 0x10;  // the magic's top byte: still not zero, no longer the magic
    guardedFree(p);
}

void releaseWithZeroedHeader(void*) {
    auto* p = static_cast<uint8_t*>(guardedAlloc(32));
    // Clearing all eight bytes in front of the block, the magic among them, must give a different
    // message from a magic that is merely wrong: zero reads as a block that is not allocated.
    std::memset(p - 8, 0, 8);
    guardedFree(p);
}

TEST(FatalError, EndsOnlyTheCallingThreadWithCodeTen) {
    // 1000 characters go in and 400 are expected in the box, so a long text is cut and not
    // refused.
    std::string text(1000, 'q');
    ThreadOutcome outcome = runOnCatchingThread(callFatalError, text.data());
    EXPECT_EQ(outcome.exitCode, 10u);
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].caption, L"Mirel plugin");
    EXPECT_EQ(outcome.boxes[0].text, Lead + L"\nInternal error:\n" + std::wstring(400, L'q'));
}

TEST(FatalError, WithoutTextShowsTheFixedLinesOnly) {
    ThreadOutcome outcome = runOnCatchingThread(callFatalError, nullptr);
    EXPECT_EQ(outcome.exitCode, 10u);
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].text, Lead);
}

TEST(FatalError, DamagedGuardsEachHaveTheirMessage) {
    struct Case {
        void (*body)(void*);
        const wchar_t* internal;
    } cases[] = {
        {releaseWithDamagedTrailer, L"Memory corrupted"},
        {releaseWithWrongMagic, L"Memory corrupted"},
        {releaseWithZeroedHeader, L"Memory not allocated"},
    };
    for (const Case& c : cases) {
        ThreadOutcome outcome = runOnCatchingThread(c.body, nullptr);
        EXPECT_EQ(outcome.exitCode, 10u) << c.internal;
        ASSERT_EQ(outcome.boxes.size(), 1u) << c.internal;
        EXPECT_EQ(outcome.boxes[0].text, Lead + L"\nInternal error:\n" + c.internal);
    }
}

}  // namespace
