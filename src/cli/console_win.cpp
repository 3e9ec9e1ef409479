#include <windows.h>
#include <shellapi.h>

#include "cli/console.h"
#include "foundation/utf.h"

// The C library's argv is in the ANSI code page, which loses what it cannot
// hold; the command line itself is UTF-16.
std::vector<std::string> commandArguments(int, char**) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; words && i < count; ++i) arguments.push_back(toUtf8(reinterpret_cast<const char16_t*>(words[i])));
    LocalFree(words);
    return arguments;
}

// The C library calls NUL a terminal too; only a console has a mode. The
// console shows UTF-8 and takes the escape that clears a line only when
// asked to.
bool prepareProgressTerminal() {
    SetConsoleOutputCP(CP_UTF8);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(error, &mode)) return false;
    return SetConsoleMode(error, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool outputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

unsigned errorTerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
    return unsigned(info.srWindow.Right - info.srWindow.Left + 1);
}
