/*
 * Walks a folder depth first, each level in sorted name order, and gathers files, unlistable
 * folders and looping links into one FolderWalk. walkFolder starts the chain of folder identities
 * with the given folder; walkBelow adds a subfolder before it descends and takes it off
 * afterwards, so the chain holds just the folders above the current one. One folder reached by two
 * separate ways is therefore no loop and is walked twice.
 */
#include "cli/folder_walk.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "cli/file_system.h"
#include "cli/output_file.h"
#include "foundation/path_calls.h"
#include "foundation/posix_file.h"

namespace {

// `end` must be given in lower case, since only the letters of `name` are lowered.
bool endsWithCaseless(const std::string& name, const char* end) {
    const size_t n = std::strlen(end);
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != end[i]) return false;
    return true;
}

struct FolderIdentity {
    uint64_t device, node;
};

// `above`: the folders from the given one down to this one, by identity:
// a folder among them is a loop, whatever way a link led back to it.
void walkBelow(const std::string& folder, const std::string& below, bool followLinks,
               std::vector<FolderIdentity>& above, FolderWalk& walk) {
    std::vector<std::string> names;
    if (!listFolderAt(folder.c_str(), names)) {
        walk.unreadable.push_back({folder, std::strerror(errno)});
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + PathSeparator + name,
                          relative = below.empty() ? name : below + PathSeparator + name;
        // Only the look without following tells a link; a link is then looked at again for what it
        // leads to. One that leads nowhere is no folder and is listed as a file.
        const EntryFacts named = entryFactsAt(path.c_str(), false), entry = named.link ? entryFactsAt(path.c_str(), true) : named;
        const bool linked = named.link;
        if (!entry.folder) {
            if (!isOutputName(name)) walk.files.push_back({path, relative});
            continue;
        }
        if (linked && !followLinks) continue;
        const bool loop = std::any_of(above.begin(), above.end(), [&](const FolderIdentity& f) {
            return f.device == entry.device && f.node == entry.node;
        });
        if (loop) {
            walk.loops.push_back(path);
            continue;
        }
        above.push_back({entry.device, entry.node});
        walkBelow(path, relative, followLinks, above, walk);
        above.pop_back();
    }
}

}  // namespace

bool isOutputName(const std::string& name) {
    return endsWithCaseless(name, ".png") || endsWithCaseless(name, ".bmp") ||
           name.find(TemporaryMark) != std::string::npos;
}

void walkFolder(const std::string& folder, bool followLinks, FolderWalk& walk) {
    // The given folder is entered even when it is itself a link, whatever `followLinks` says.
    const EntryFacts start = entryFactsAt(folder.c_str(), true);
    std::vector<FolderIdentity> above{{start.device, start.node}};
    walkBelow(folder, "", followLinks, above, walk);
}
