#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "formats/row_offset_table.h"
#include "test_watchdog.h"
#ifdef _WIN32
#include "win/failure_printer.h"
#include "win/message_box_catcher.h"
#endif

int main(int argc, char** argv) {
    // The module fills the table at load; the tests stand in for that.
    fillRowOffsetTable();
    // Unbuffered, so that a run cut short still shows how far it came.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
    printFailuresWithoutTheDebugger(testing::UnitTest::GetInstance()->listeners());
#endif
    // A limit of 0 starts no watchdog: the process then has one thread, which
    // tells whether a fault under the emulator needs the second.
    const char* limit = std::getenv("MIREL_TEST_LIMIT");
    const int limitSeconds = limit ? std::atoi(limit) : 600;
    if (limitSeconds > 0) startTestWatchdog(testing::UnitTest::GetInstance()->listeners(), limitSeconds);
#ifdef _WIN32
    failOnUnexpectedBoxes(testing::UnitTest::GetInstance()->listeners());
#endif
    return RUN_ALL_TESTS();
}
