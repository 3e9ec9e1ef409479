/*
 * Exercises readWholeFile and the openFile, readFully, writeFully and closeFile calls on real
 * files in a temporary folder. The reading tests check where the data starts behind an optional
 * header and who owns the buffer. The opening tests follow a FileHandle record from openFile to
 * closeFile, whose second argument says whether the file is to be kept. The others cover sharing
 * between readers and a writer, which error survives when two occur, and whether repeated reads
 * give back their handles and heap memory.
 */
#include <gtest/gtest.h>

#include "foundation/file_handle.h"
#include "foundation/guarded_heap.h"
#include "resource_counts.h"
#include "container_files.h"
#include "temp_folder.h"

namespace {

struct ReadResult {
    Status status;
    FileData file;
};

ReadResult readFile(const std::wstring& path) {
    ReadResult r{};
    r.status = readWholeFile(r.file, u16(path));
    return r;
}

// Frees the buffer only when the record owns it, then clears the record so that no pointer to
// freed memory stays behind.
void release(FileData& file) {
    if (file.ownsBuffer) guardedFree(file.buffer);
    file = FileData{};
}

// Fifteen zero bytes, the checksum field as given, then 0x11 to `total`.
std::vector<uint8_t> zeroHeaderFile(size_t total, uint16_t checksum) {
    std::vector<uint8_t> bytes(total, 0x11);
    for (int i = 0; i < 15; ++i) bytes[i] = 0;
    // The Hobeta checksum adds up 257 times each of the first 15 bytes plus that byte's index.
    // With zero bytes only the indexes count, 0 + 1 + ... + 14 = 105, so 105 is valid and 104 is
    // not. The field is stored low byte first.
    bytes[15] = checksum & 0xFF;
    bytes[16] = checksum >> 8;
    return bytes;
}

TEST(ReadWholeFile, MissingFileFailsWithErrorTwo) {
    TempFolder temp;
    ReadResult r = readFile(temp.path(L"absent.scr"));
    EXPECT_EQ(r.status.flags, StatusFailed | StatusHasOsError | StatusReport);
    EXPECT_EQ(r.status.osError, 2u);
    EXPECT_EQ(r.status.message, nullptr);
    EXPECT_EQ(r.file.buffer, nullptr);
}

TEST(ReadWholeFile, SizesAndHobetaAndPlus3DosHeaders) {
    // The offset and padding are what readWholeFile must leave out of the data. 6929 bytes are 17
    // + 6912, a header and a whole screen; with one byte more and the same zero length field, the
    // file must be taken as plain data from offset 0. In the last row 7185 - 17 = 7168 is 28
    // sectors of 256 bytes, of which 6913 bytes are data and 255 are padding.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;           // false: too large, quiet failure
        uint32_t dataOffset;
        uint32_t padding = 0;  // after the data
    } cases[] = {
        {"empty", {}, true, 0},
        {"16 MiB", std::vector<uint8_t>(16 << 20, 3), true, 0},
        {"16 MiB and a byte", std::vector<uint8_t>((16 << 20) + 1, 3), false, 0},
        {"+3DOS SCREEN$", plus3DosFile(3, 6912, 7040), true, 128},
        {"6929 valid header", zeroHeaderFile(6929, 105), true, 17},
        {"6929 damaged header", zeroHeaderFile(6929, 104), true, 0},
        {"6930 whose length field leaves over a sector", zeroHeaderFile(6930, 105), true, 0},
        {"a bordered screen padded to whole sectors", hobetaFile(Bytes(6913, 0x11), 6913, 7185), true, 17, 7185 - 17 - 6913},
    };
    TempFolder temp;
    for (Case& c : cases) {
        std::wstring path = temp.path(L"case.bin");
        writeBytes(path, c.bytes);
        ReadResult r = readFile(path);
        // A file over the limit fails with StatusFailed alone, without the report or OS error flag
        // that a missing file gets. No buffer is handed out, so this branch can skip the release
        // below.
        if (!c.read) {
            EXPECT_EQ(r.status.flags, StatusFailed) << c.name;
            EXPECT_EQ(r.status.message, nullptr) << c.name;
            EXPECT_EQ(r.file.buffer, nullptr) << c.name;
            continue;
        }
        ASSERT_FALSE(failed(r.status)) << c.name;
        ASSERT_NE(r.file.buffer, nullptr) << c.name;
        EXPECT_TRUE(r.file.ownsBuffer) << c.name;
        EXPECT_EQ(r.file.bufferSize, c.bytes.size()) << c.name;
        EXPECT_EQ(r.file.data, r.file.buffer + c.dataOffset) << c.name;
        EXPECT_EQ(r.file.size, c.bytes.size() - c.dataOffset - c.padding) << c.name;
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), r.file.buffer)) << c.name;
        // An empty file still gets a non-null buffer marked as owned. The comparison expects
        // zero-byte requests to share one address, and release must be able to hand that address
        // to guardedFree.
        if (c.bytes.empty()) {
            EXPECT_EQ(r.file.buffer, guardedAlloc(0));
        }
        release(r.file);
    }
}

TEST(OpenFile, CreatedFileIsDeletedWhenClosedWithoutKeep) {
    TempFolder temp;
    std::wstring path = temp.path(L"new.bmp");
    FileHandle f;
    // UINT64_MAX is a size limit that no file can exceed, so the status passed after it, meant for
    // files that are too large, cannot come up here.
    ASSERT_FALSE(failed(openFile(f, u16(path), true, CREATE_ALWAYS, UINT64_MAX, statusQuietFailure, true)));
    EXPECT_TRUE(f.createdNew);
    EXPECT_TRUE(fileExists(path));
    EXPECT_FALSE(failed(closeFile(f, false)));
    EXPECT_FALSE(fileExists(path));
    // 0 means closed, because the record keeps the handle bitwise inverted: INVALID_HANDLE_VALUE
    // has all bits set and so becomes 0.
    EXPECT_EQ(f.handle, 0u);
    EXPECT_EQ(f.path, nullptr);
}

TEST(OpenFile, ExistingFileIsNotNewButStillDeletedWithoutKeep) {
    TempFolder temp;
    std::wstring path = temp.path(L"old.bmp");
    writeBytes(path, {1, 2, 3});
    FileHandle f;
    ASSERT_FALSE(failed(openFile(f, u16(path), true, CREATE_ALWAYS, UINT64_MAX, statusQuietFailure, true)));
    // The file was there before, so createdNew is false, yet closing without keep still deletes
    // it. Its old content is already gone by then, so deleting loses nothing more.
    EXPECT_FALSE(f.createdNew);
    EXPECT_EQ(f.fileSize, 0u);  // CREATE_ALWAYS truncates
    EXPECT_FALSE(failed(closeFile(f, false)));
    EXPECT_FALSE(fileExists(path));
}

TEST(OpenFile, KeptFileStaysAndEmptyRecordClosesQuietly) {
    TempFolder temp;
    std::wstring path = temp.path(L"kept.bmp");
    FileHandle f;
    ASSERT_FALSE(failed(openFile(f, u16(path), true, CREATE_ALWAYS, UINT64_MAX, statusQuietFailure, true)));
    const uint8_t bytes[3] = {7, 8, 9};
    EXPECT_TRUE(writeFully(f, bytes, 3));
    // Writing zero bytes counts as success and adds nothing: the file read back below holds just
    // the first three bytes.
    EXPECT_TRUE(writeFully(f, bytes, 0));
    EXPECT_FALSE(failed(closeFile(f, true)));
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{7, 8, 9}));
    FileHandle empty{};
    EXPECT_FALSE(failed(closeFile(empty, false)));
}

TEST(OpenFile, TooLargeGivesTheCallersStatusAndDeletesOnlyWhatItCreated) {
    TempFolder temp;
    std::wstring path = temp.path(L"big.bin");
    writeBytes(path, std::vector<uint8_t>(100, 1));
    const Status tooLarge{StatusFailed | StatusReport, 0, "too large"};
    FileHandle f;
    // The file has 100 bytes and the limit is 99, so it is one byte too large. The last argument
    // is true as in the tests above that delete, but here the open itself fails, and the file must
    // survive that.
    Status s = openFile(f, u16(path), false, OPEN_EXISTING, 99, tooLarge, true);
    EXPECT_EQ(s.flags, tooLarge.flags);
    // Compares the two pointers and not the characters: the caller's status has to come back as it
    // was passed in.
    EXPECT_EQ(s.message, tooLarge.message);
    EXPECT_TRUE(fileExists(path)) << "a file that existed before is never deleted by openFile";
    EXPECT_EQ(f.handle, 0u);
    EXPECT_FALSE(failed(closeFile(f, false)));
}

// A viewer and a thumbnail may read one file at the same time; a file being
// written is the writer's alone.
TEST(OpenFile, ReadersShareAWriterExcludes) {
    TempFolder temp;
    std::wstring path = temp.path(L"shared.scr");
    writeBytes(path, std::vector<uint8_t>(6912, 5));
    FileHandle first, second, writer;
    ASSERT_FALSE(failed(openFile(first, u16(path), false, OPEN_EXISTING, UINT64_MAX, statusQuietFailure, false)));
    EXPECT_FALSE(failed(openFile(second, u16(path), false, OPEN_EXISTING, UINT64_MAX, statusQuietFailure, false)));
    // Both readers are still open, so the open is refused before CREATE_ALWAYS can truncate the
    // file they are reading.
    Status s = openFile(writer, u16(path), true, CREATE_ALWAYS, UINT64_MAX, statusQuietFailure, true);
    EXPECT_EQ(s.osError, uint32_t(ERROR_SHARING_VIOLATION)) << "a reader open: no writer";
    closeFile(first, true);
    closeFile(second, true);

    ASSERT_FALSE(failed(openFile(writer, u16(path), true, CREATE_ALWAYS, UINT64_MAX, statusQuietFailure, false)));
    s = openFile(first, u16(path), false, OPEN_EXISTING, UINT64_MAX, statusQuietFailure, false);
    EXPECT_EQ(s.osError, uint32_t(ERROR_SHARING_VIOLATION)) << "a writer open: no reader";
    // Not even one that would put up with the writer.
    HANDLE tolerant = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(tolerant, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    if (tolerant != INVALID_HANDLE_VALUE) CloseHandle(tolerant);
    closeFile(writer, true);
}

TEST(FileHandle, LastErrorKeepsTheFirstError) {
    TempFolder temp;
    std::wstring path = temp.path(L"read.bin");
    writeBytes(path, {1, 2, 3, 4});
    FileHandle f;
    ASSERT_FALSE(failed(openFile(f, u16(path), false, OPEN_EXISTING, 100, statusQuietFailure, false)));
    // Swap in a handle that cannot be read (access denied, 5), and a path
    // whose delete fails (not found, 2) when the record is closed.
    HANDLE own = reinterpret_cast<HANDLE>(~f.handle);
    HANDLE writeOnly = CreateFileW(temp.path(L"w.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
    f.handle = ~reinterpret_cast<uintptr_t>(writeOnly);
    f.deleteUnlessKept = true;
    CloseHandle(own);
    ASSERT_TRUE(DeleteFileW(path.c_str()));

    uint8_t buffer[4];
    // Two failures follow each other: the read gives 5, then the delete inside closeFile gives 2.
    // The record and the status from closeFile must both still say 5.
    EXPECT_FALSE(readFully(f, buffer, 4));
    EXPECT_EQ(f.lastError, 5u);
    Status s = closeFile(f, false);
    EXPECT_TRUE(failed(s));
    EXPECT_EQ(s.osError, 5u);
    EXPECT_EQ(f.lastError, 5u);
}

TEST(FileHandle, ShortReadFails) {
    TempFolder temp;
    std::wstring path = temp.path(L"short.bin");
    writeBytes(path, {1, 2, 3});
    FileHandle f;
    ASSERT_FALSE(failed(openFile(f, u16(path), false, OPEN_EXISTING, 100, statusQuietFailure, false)));
    uint8_t buffer[8];
    // ReadFile treats reaching the end of a file as success with a smaller count, here 3 of 8
    // bytes, so there is no system error to pass on. readFully has to supply ERROR_HANDLE_EOF
    // itself, or lastError would stay 0 after a failure.
    EXPECT_FALSE(readFully(f, buffer, 8));
    EXPECT_EQ(f.lastError, DWORD(ERROR_HANDLE_EOF)) << "a failure never reads as success";
    closeFile(f, true);
}

// Adds up the sizes of the allocated blocks in the process heap. HeapWalk starts at the first
// block because the entry is zeroed, and the lock keeps other threads from changing the heap
// during the walk.
size_t processHeapBusyBytes() {
    HANDLE heap = GetProcessHeap();
    size_t busy = 0;
    PROCESS_HEAP_ENTRY entry{};
    HeapLock(heap);
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
    HeapUnlock(heap);
    return busy;
}

TEST(ReadWholeFile, RepeatedReadsLeakNoHandlesOrHeap) {
    TempFolder temp;
    std::wstring path = temp.path(L"screen.scr");
    writeBytes(path, std::vector<uint8_t>(6912, 0x42));
    std::wstring missing = temp.path(L"missing.scr");
    for (int i = 0; i < 3; ++i) {  // let one-time allocations settle
        ReadResult r = readFile(path);
        release(r.file);
    }
    const size_t handlesBefore = liveKernelHandles();
    const size_t heapBefore = processHeapBusyBytes();
    // A single handle or block lost in each round would show up 500 times over, so the counts
    // below can be compared exactly. The missing file takes the failure path, which hands out no
    // buffer and so needs no release.
    for (int i = 0; i < 500; ++i) {
        ReadResult r = readFile(path);
        ASSERT_FALSE(failed(r.status));
        release(r.file);
        ReadResult m = readFile(missing);
        ASSERT_TRUE(failed(m.status));
    }
    EXPECT_EQ(liveKernelHandles(), handlesBefore);
    EXPECT_EQ(processHeapBusyBytes(), heapBefore);
}

}  // namespace
