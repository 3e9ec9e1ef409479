// A failure is told on screen without an exception: in the emulated 32-bit
// process one raised beside the watchdog's thread ends the run. And that
// run keeps to one thread of the test program's own: under qemu, a second
// one takes over the main thread's thread block at its next signal.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "win/failure_printer.h"

namespace {

// OutputDebugString's exceptions, of the narrow and of the wide text.
constexpr DWORD PrintException = 0x40010006, WidePrintException = 0x4001000A;

std::atomic<int> printExceptions{0};

LONG CALLBACK countPrintExceptions(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (code == PrintException || code == WidePrintException) ++printExceptions;
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST(TestOutput, AFailureIsPrintedWithoutRaisingAnException) {
    testing::TestEventListener* printer = failurePrinter();
    ASSERT_NE(printer, nullptr);
    void* handler = AddVectoredExceptionHandler(1, countPrintExceptions);
    ASSERT_NE(handler, nullptr);
    printExceptions = 0;
    const testing::TestPartResult madeUp(testing::TestPartResult::kNonFatalFailure, __FILE__, __LINE__,
                                         "(no failure: the printer's test prints this one, made up)");
    printer->OnTestPartResult(madeUp);
    RemoveVectoredExceptionHandler(handler);
    EXPECT_EQ(printExceptions.load(), 0);
}

// Threads of this process, other than the calling one, that the program or
// a library it calls started: Wine's own workers start in ntdll.
int otherThreadsOfTheProgram() {
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    constexpr int StartAddress = 9;  // ThreadQuerySetWin32StartAddress
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query =
        reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationThread")));
    const auto* image = reinterpret_cast<const unsigned char*>(ntdll);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    const uintptr_t begin = uintptr_t(image), end = begin + nt->OptionalHeader.SizeOfImage;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (!query || snapshot == INVALID_HANDLE_VALUE) return -1;
    int found = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) continue;
        const HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        void* start = nullptr;
        const bool known = thread && query(thread, StartAddress, &start, sizeof start, nullptr) == 0;
        if (thread) CloseHandle(thread);
        if (!known || uintptr_t(start) < begin || uintptr_t(start) >= end) ++found;
    }
    CloseHandle(snapshot);
    return found;
}

// A 32-bit test process runs under qemu here, so it must keep to one
// thread whatever its run asked for: a run that started the watchdog there
// hung now and then, and its retry hid the hang.
TEST(TestOutput, WithoutTheWatchdogTheProgramStartsNoOtherThread) {
    const char* limit = std::getenv("MIREL_TEST_LIMIT");
    const bool oneThread = limit && std::strcmp(limit, "0") == 0;
    if (sizeof(void*) == 8 && !oneThread) GTEST_SKIP() << "the watchdog's thread runs in this run";
    EXPECT_TRUE(oneThread) << "MIREL_TEST_LIMIT is " << (limit ? limit : "not set") << ", not 0";
    EXPECT_EQ(otherThreadsOfTheProgram(), 0);
}

}  // namespace
