#pragma once
#include <gtest/gtest.h>

// Ends the run, naming the test, when one test runs longer than the limit:
// a test that hangs (a dialog nobody closes, a loop under an emulator that
// stalls) then fails with its name instead of using up ctest's whole limit
// in silence.
void startTestWatchdog(testing::TestEventListeners& listeners, int limitSeconds);
