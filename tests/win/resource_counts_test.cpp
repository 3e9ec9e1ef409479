#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "foundation/guarded_heap.h"
#include "resource_counts.h"

namespace {

// The count the leak tests rely on must see a leak: here, one bitmap per
// call that is never deleted, then all of them deleted.
TEST(LiveGdiObjects, SeesEveryLeakedBitmapAndItsRelease) {
    HDC screen = GetDC(nullptr);
    const size_t before = liveGdiObjects();
    ASSERT_GT(before, 0u) << "no GDI handle table found";
    std::vector<HBITMAP> leaked;
    for (int i = 0; i < 100; ++i) leaked.push_back(CreateCompatibleBitmap(screen, 8, 8));
    EXPECT_EQ(liveGdiObjects(), before + 100);
    for (HBITMAP b : leaked) DeleteObject(b);
    EXPECT_EQ(liveGdiObjects(), before);
    ReleaseDC(nullptr, screen);
}

TEST(LiveKernelHandles, SeesEveryLeakedHandleAndItsRelease) {
    const size_t before = liveKernelHandles();
    ASSERT_GT(before, 0u) << "no handle list";
    std::vector<HANDLE> leaked;
    for (int i = 0; i < 20; ++i) leaked.push_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    EXPECT_EQ(liveKernelHandles(), before + 20);
    for (HANDLE h : leaked) CloseHandle(h);
    EXPECT_EQ(liveKernelHandles(), before);
}

// Guarded blocks come from the process heap: 100 of 1000 bytes left behind
// show as at least 100 000 bytes more in use, and none once released.
TEST(LiveProcessHeapBytes, SeesLeakedGuardedBlocksAndTheirRelease) {
    const size_t before = liveProcessHeapBytes();
    ASSERT_GT(before, 0u) << "the heap walk found nothing";
    std::vector<void*> leaked;
    for (int i = 0; i < 100; ++i) leaked.push_back(guardedAlloc(1000));
    const size_t leaking = liveProcessHeapBytes();
    EXPECT_GE(leaking, before + 100 * 1000);
    EXPECT_LT(leaking, before + 100 * 1100);
    for (void* block : leaked) guardedFree(block);
    EXPECT_LT(liveProcessHeapBytes(), before + 1024);
}

}  // namespace
