/*
 * On POSIX, isatty alone decides; no terminal mode is changed.
 */
#include <unistd.h>

#include "cli/terminal.h"

bool prepareProgressTerminal() { return isatty(STDERR_FILENO) != 0; }
