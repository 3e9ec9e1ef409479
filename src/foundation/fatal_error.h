#pragma once
#include <cstddef>

constexpr size_t FatalMessageBytes = 500;
constexpr size_t FatalTextLimit = 400;

// The text of the fatal message box: two fixed lines, then the internal error
// text (at most 400 characters) when there is one.
void composeFatalMessage(const char* text, char (&buffer)[FatalMessageBytes]);

// For conditions that cannot be recovered from: shows one message box and ends
// the calling thread with exit code 10. Nothing is released.
[[noreturn]] void fatalError(const char* text);
