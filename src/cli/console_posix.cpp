#include <unistd.h>

#include "cli/console.h"

std::vector<std::string> commandArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

bool prepareProgressTerminal() { return isatty(STDERR_FILENO) != 0; }

bool outputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }
