#include <windows.h>

#include "cli/terminal.h"

// The C library calls NUL a terminal too; only a console has a mode. The
// console shows UTF-8 (the process's code page) and takes the escape that
// clears a line only when asked to.
bool prepareProgressTerminal() {
    SetConsoleOutputCP(CP_UTF8);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(error, &mode)) return false;
    return SetConsoleMode(error, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}
