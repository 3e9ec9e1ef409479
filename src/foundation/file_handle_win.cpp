/*
 * Reads and writes whole files through Win32 handles, keeping the first OS error in the record so
 * that later cleanup calls cannot hide the cause. openFile fills the record and closeFile empties
 * it, except for lastError, which stays readable after the close. Reads and writes share one
 * chunking loop. Replacing a file writes a numbered file beside the target, flushes and closes it,
 * and only then moves it over the target.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include "foundation/file_handle.h"
#include "foundation/guarded_heap.h"

// wide() merely recasts the pointer, which works only while both character types have the same
// size.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 paths");

namespace {

constexpr uint64_t ChunkBytes = 0x40000000;  // 1 GiB per ReadFile/WriteFile call

// INVALID_HANDLE_VALUE is all ones, so its complement is 0, the value closeFile reads as no file.
HANDLE osHandle(const FileHandle& f) { return reinterpret_cast<HANDLE>(~f.handle); }
const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// Call this straight after the failing call, before another API call can change the thread's error
// code.
void recordError(FileHandle& f) {
    if (f.lastError == 0) f.lastError = GetLastError();
}

Status lastErrorStatus(const FileHandle& f) { return osErrorFailure(f.lastError); }

char16_t* copyPath(const char16_t* path) {
    size_t units = 0;
    while (path[units]) ++units;
    // The extra unit is for the terminating zero, which the copy takes along.
    auto* copy = static_cast<char16_t*>(guardedAlloc((units + 1) * sizeof(char16_t)));
    if (copy) std::memcpy(copy, path, (units + 1) * sizeof(char16_t));
    return copy;
}

// Moves `count` bytes in chunks; a chunk counts only when moved whole. A
// call that succeeds but moves less leaves no error code of its own (the
// user would be told "Success."), so it records `shortTransferError`.
template <class Transfer>
bool transferFully(FileHandle& f, uint64_t count, DWORD shortTransferError, Transfer transfer) {
    for (uint64_t done = 0; done < count;) {
        // The cap keeps the cast to a 32-bit DWORD lossless: 2.5 GiB moves as 1, 1 and 0.5 GiB. A
        // `count` of 0 makes no call and succeeds.
        const DWORD chunk = static_cast<DWORD>(count - done < ChunkBytes ? count - done : ChunkBytes);
        DWORD moved = 0;
        if (!transfer(done, chunk, moved)) {
            recordError(f);
            return false;
        }
        if (moved != chunk) {
            if (f.lastError == 0) f.lastError = shortTransferError;
            return false;
        }
        done += chunk;
    }
    return true;
}

}  // namespace

Status openFile(FileHandle& f, const char16_t* path, bool forWriting, uint32_t creationDisposition,
                uint64_t maxSize, Status tooLargeStatus, bool deleteUnlessKept) {
    // The record may be uninitialised on entry, but must not hold an open file, whose handle and
    // path would be lost here.
    std::memset(&f, 0, sizeof f);
    f.path = copyPath(path);
    if (!f.path) return statusNoMemory;
    const DWORD access = GENERIC_READ | (forWriting ? GENERIC_WRITE : 0);
    // A writer shuts out all other opens; a reader lets others read but not write.
    const DWORD share = forWriting ? 0 : FILE_SHARE_READ;
    HANDLE h = CreateFileW(wide(path), access, share, nullptr, creationDisposition, FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // The error is taken before the path is freed, since freeing could change the code.
        recordError(f);
        guardedFree(f.path);
        f.path = nullptr;
        return lastErrorStatus(f);
    }
    f.handle = ~reinterpret_cast<uintptr_t>(h);
    // CreateFileW also sets the error code on success: with CREATE_ALWAYS it is
    // ERROR_ALREADY_EXISTS when an old file was overwritten. It must be read before any other
    // call.
    f.createdNew = creationDisposition == CREATE_ALWAYS && GetLastError() != ERROR_ALREADY_EXISTS;
    f.deleteUnlessKept = deleteUnlessKept;
    if (!queryFileSize(f, f.fileSize)) {
        closeFile(f, !f.createdNew);
        return lastErrorStatus(f);
    }
    if (f.fileSize > maxSize) {
        closeFile(f, !f.createdNew);
        return tooLargeStatus;
    }
    return statusOk;
}

Status closeFile(FileHandle& f, bool keep) {
    bool ok = true;
    if (f.handle) {
        if (!CloseHandle(osHandle(f))) {
            recordError(f);
            ok = false;
        }
        // Deletion has to follow CloseHandle, because the file was opened without delete sharing,
        // and precede the freeing of the path.
        if (f.deleteUnlessKept && !keep && !DeleteFileW(wide(f.path))) {
            recordError(f);
            ok = false;
        }
    }
    f.fileSize = 0;
    f.handle = 0;
    f.deleteUnlessKept = false;
    f.createdNew = false;
    guardedFree(f.path);
    f.path = nullptr;
    return ok ? statusOk : lastErrorStatus(f);
}

bool queryFileSize(FileHandle& f, uint64_t& size) {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(osHandle(f), &value)) {
        recordError(f);
        size = 0;
        return false;
    }
    size = static_cast<uint64_t>(value.QuadPart);
    return true;
}

bool readFully(FileHandle& f, void* destination, uint64_t count) {
    auto* bytes = static_cast<uint8_t*>(destination);
    // At the end of the file ReadFile succeeds with 0 bytes moved, so a file shorter than expected
    // is reported as ERROR_HANDLE_EOF.
    return transferFully(f, count, ERROR_HANDLE_EOF, [&](uint64_t done, DWORD chunk, DWORD& moved) {
        return ReadFile(osHandle(f), bytes + done, chunk, &moved, nullptr) != 0;
    });
}

bool writeFully(FileHandle& f, const void* source, uint64_t count) {
    auto* bytes = static_cast<const uint8_t*>(source);
    return transferFully(f, count, ERROR_DISK_FULL, [&](uint64_t done, DWORD chunk, DWORD& moved) {
        return WriteFile(osHandle(f), bytes + done, chunk, &moved, nullptr) != 0;
    });
}

Status readWholeFile(FileData& file, const char16_t* path) {
    FileHandle f;
    Status result = openFile(f, path, false, OPEN_EXISTING, MaxFileBytes, statusQuietFailure, false);
    if (failed(result)) return result;
    file.bufferSize = static_cast<uint32_t>(f.fileSize);
    file.buffer = static_cast<uint8_t*>(guardedAlloc(file.bufferSize));
    if (!file.buffer) {
        result = statusNoMemory;
    } else {
        // Set before the read, so that after a failed read the buffer still belongs to `file` and
        // its owner must release it.
        file.ownsBuffer = true;
        if (!readFully(f, file.buffer, file.bufferSize)) {
            result = lastErrorStatus(f);
        } else {
            result = statusOk;
            stripHobetaHeader(file, file.buffer, file.bufferSize, file.ownsBuffer);
            stripPlus3DosHeader(file);
        }
    }
    closeFile(f, true);
    return result;
}

bool readSmallFile(const char16_t* path, uint8_t* buffer, uint32_t capacity, uint32_t& count) {
    FileHandle f;
    if (failed(openFile(f, path, false, OPEN_EXISTING, capacity, statusQuietFailure, false))) return false;
    // Set before the read, so a false result may leave `count` and part of `buffer` changed. The
    // size limit given to openFile ensures that the bytes fit.
    count = static_cast<uint32_t>(f.fileSize);
    const bool read = readFully(f, buffer, count);
    closeFile(f, true);
    return read;
}

namespace {

// A new file beside `path` that this call alone made; `made` is its path.
Status openTemporaryBeside(FileHandle& f, const char16_t* path, std::u16string& made) {
    Status result = statusOk;
    // A crash may have left one behind: the next free name is taken.
    for (char16_t n = u'0'; n <= u'9'; ++n) {
        made = std::u16string(path) + u".new" + n;
        // CREATE_NEW refuses an existing file, so deleteUnlessKept can only ever delete a file
        // made here. For a.scr the names run from a.scr.new0 to a.scr.new9; when all ten are
        // taken, the last refusal is returned.
        result = openFile(f, made.c_str(), true, CREATE_NEW, UINT64_MAX, statusQuietFailure, true);
        if (f.lastError != ERROR_FILE_EXISTS) return result;
    }
    return result;
}

}  // namespace

Status replaceWholeFile(const char16_t* path, const uint8_t* block, size_t bytes) {
    FileHandle f;
    std::u16string temporary;
    const Status opened = openTemporaryBeside(f, path, temporary);
    if (failed(opened)) return opened;
    bool whole = writeFully(f, block, bytes);
    // Unflushed, a crash soon after the move could leave an empty file in the old one's place.
    if (whole && !FlushFileBuffers(osHandle(f))) {
        recordError(f);
        whole = false;
    }
    const uint32_t writeError = f.lastError;
    // Closed before the move, because a file opened without sharing cannot be renamed while its
    // handle is open.
    const Status closed = closeFile(f, whole);
    if (!whole) return osErrorFailure(writeError);  // the new file is deleted by its close
    Status result = closed;
    if (!failed(result) &&
        !MoveFileExW(wide(temporary.c_str()), wide(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        result = osErrorFailure(GetLastError());
    // The close was told to keep the file, so a failed close or move has to delete it here.
    // `result` is already set, so a failing delete does not replace the cause.
    if (failed(result)) DeleteFileW(wide(temporary.c_str()));
    return result;
}
