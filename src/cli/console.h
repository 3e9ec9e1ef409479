#pragma once
// What the command line takes from and gives to the console it runs in.
#include <string>
#include <vector>

// The arguments after the program's name, in UTF-8.
std::vector<std::string> commandArguments(int argc, char** argv);

// Whether standard error is a terminal a progress line can be drawn on
// (redrawn in place with "\r\033[K"); makes it ready to take that and UTF-8.
bool prepareProgressTerminal();

// Whether standard output is a terminal: names written there are shown
// escaped, and the progress line is lifted off each line written.
bool outputIsTerminal();

// The columns of the terminal standard error is; 0 when unknown. A bar
// longer than its line would wrap, and "\r" would then return to the
// wrapped part only.
unsigned errorTerminalColumns();
