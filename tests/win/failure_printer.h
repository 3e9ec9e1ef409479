#pragma once
// The test program's lines on screen, as the framework's own printer writes
// them, but a failure only on standard output: the framework also hands each
// failure to OutputDebugString, which raises an exception for a debugger to
// see. A 32-bit program runs under qemu here, where an exception raised
// while another thread lives (the watchdog's) ends or hangs the process, so
// that a failing check took the whole run down instead of being told.
#include <gtest/gtest.h>

// Puts the printer in place of the framework's default one.
void printFailuresWithoutTheDebugger(testing::TestEventListeners& listeners);

// The printer put in place, or null before.
testing::TestEventListener* failurePrinter();
