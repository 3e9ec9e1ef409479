#pragma once
// The names of a --files-from list, as find, fd or a script writes them.
#include <string>
#include <vector>

// The names in `from` ("-": standard input), one a line (a CR before the
// line end dropped, empty lines skipped) or, with nulSeparated, each ended
// by a NUL byte, as `find -print0` writes them; a listed "-" is named
// "./-" (the file, not standard input); false (and why) when it cannot be read.
bool readFileList(const std::string& from, bool nulSeparated, std::vector<std::string>& names, std::string& error);
