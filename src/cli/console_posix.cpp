/*
 * Answers the command line's questions about its console with POSIX isatty and ioctl.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/console.h"

std::vector<std::string> commandArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

bool prepareProgressTerminal() { return isatty(STDERR_FILENO) != 0; }

bool outputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

unsigned errorTerminalColumns() {
    winsize size{};
    // ioctl fails when standard error is no terminal, which gives 0.
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}
