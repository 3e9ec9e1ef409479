#pragma once
// What `mirel --help`, `mirel help COMMAND` and a bare `mirel` print.
#include "cli/cli_options.h"

// The commands' one-line forms: a bare `mirel` prints them.
extern const char CliUsage[];

// The whole help: every command and option, the exit status.
extern const char CliHelp[];

// One command's help; the whole help for CliCommand::help.
const char* commandHelp(CliCommand command);

// The line after a usage error that says where the help is.
std::string helpHint(CliCommand command);
