/*
 * Builds the text of the last message on the stack and shows it before ending the thread, so
 * reporting a fatal error needs no heap allocation here.
 */
#include "foundation/fatal_error.h"

#include <cstring>

#include "foundation/os.h"

void composeFatalMessage(const char* text, char (&buffer)[FatalMessageBytes]) {
    static const char lead[] = "Unrecoverable error occured.\nPlease report to the author!\n";
    static const char internal[] = "\nInternal error:\n";
    // Zeroing first supplies the terminator: the copies below leave out their own, and strncpy
    // adds none when the text reaches the limit.
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, lead, sizeof lead - 1);
    if (!text) return;
    size_t at = sizeof lead - 1;
    std::memcpy(buffer + at, internal, sizeof internal - 1);
    at += sizeof internal - 1;
    // 58 + 17 + 400 characters always leave the terminator in place.
    std::strncpy(buffer + at, text, FatalTextLimit);
}

void fatalError(const char* text) {
    char buffer[FatalMessageBytes];
    composeFatalMessage(text, buffer);
    osShowErrorBox(buffer);
    osExitThread(10);
}
