#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "cli/interruption.h"

namespace {

std::atomic<int> request{0};

// The console runs this on a thread of its own; a second event is not
// caught, and the console ends the process as it would have.
BOOL WINAPI noteRequest(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (request.exchange(event == CTRL_C_EVENT ? SIGINT : SIGTERM) != 0) return FALSE;
    return TRUE;
}

}  // namespace

void catchInterruption() { SetConsoleCtrlHandler(noteRequest, TRUE); }

int interruptionRequest() { return request; }

// As a Windows console program ended by Ctrl+C reports (STATUS_CONTROL_C_EXIT).
void endAsInterrupted(int) { std::_Exit(int(0xC000013A)); }
