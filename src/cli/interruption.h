#pragma once
// Ctrl+C and a polite kill (SIGINT, SIGTERM; a console's Ctrl+C or Ctrl+Break
// on Windows) end a run between files: the handler only notes the request,
// each worker ends the file it is on, so no output is left half-written.
// A second request ends the process at once, as the system would.

// From here on a request is noted instead of ending the process.
void catchInterruption();

// The request noted, or 0.
int interruptionRequest();

// Ends the process as the request would have without catchInterruption:
// the shell sees the signal (128 + its number).
[[noreturn]] void endAsInterrupted(int request);
