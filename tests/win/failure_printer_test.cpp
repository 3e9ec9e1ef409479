// A failure is told on screen without an exception: in the emulated 32-bit
// process one raised beside the watchdog's thread ends the run.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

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

}  // namespace
