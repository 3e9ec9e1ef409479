#include "cli/file_list.h"

#include <cerrno>
#include <cstring>

#include "foundation/path_calls.h"

namespace {

// All the descriptor gives (a pipe or `<(find ...)` as well as a file);
// false on a read error.
bool readAll(int fd, std::string& text) {
    char block[65536];
    for (;;) {
        const auto got = read(fd, block, sizeof block);
        if (got == 0) return true;
        if (got > 0) text.append(block, size_t(got));
        else if (errno != EINTR) return false;
    }
}

}  // namespace

bool readFileList(const std::string& from, bool nulSeparated, std::vector<std::string>& names, std::string& error) {
    std::string text;
    const int fd = from == "-" ? STDIN_FILENO : openAt(from.c_str(), O_RDONLY);
    const bool read = fd >= 0 && readAll(fd, text);
    if (!read) error = from + ": " + std::strerror(errno);
    if (fd > STDIN_FILENO) close(fd);
    if (!read) return false;
    const char end = nulSeparated ? '\0' : '\n';
    for (size_t start = 0; start < text.size();) {
        size_t stop = text.find(end, start);
        if (stop == std::string::npos) stop = text.size();
        std::string name = text.substr(start, stop - start);
        if (!nulSeparated && !name.empty() && name.back() == '\r') name.pop_back();
        // A listed name is always a file: "-" there is the file of that
        // name, not standard input as on the command line.
        if (name == "-") name = "./-";
        if (!name.empty()) names.push_back(name);
        start = stop + 1;
    }
    return true;
}
