#include <signal.h>
#include <unistd.h>

#include "cli/interruption.h"

namespace {

volatile sig_atomic_t request = 0;

// Only what is safe in a signal handler: one store. SA_RESETHAND gives the
// next signal its default action, so a second Ctrl+C ends the run at once.
void noteRequest(int signal) { request = signal; }

}  // namespace

void catchInterruption() {
    struct sigaction action{};
    action.sa_handler = noteRequest;
    // Reads and writes go on where the signal met them.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int interruptionRequest() { return request; }

void endAsInterrupted(int signal) {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
    _exit(128 + signal);
}
