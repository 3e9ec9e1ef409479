#pragma once
// The files under the folders a run is given: in name order, a linked
// folder entered only when asked, a folder never entered inside itself, a
// folder that cannot be read told, and the run's own outputs left out.
#include <cstdint>
#include <string>
#include <vector>

struct WalkedFile {
    std::string path;      // as the folder was given, names below it added
    std::string relative;  // below the given folder
};

struct UnreadableFolder {
    std::string path, why;
};

struct FolderWalk {
    std::vector<WalkedFile> files;
    std::vector<UnreadableFolder> unreadable;  // each a failure of the run
    std::vector<std::string> loops;       // linked folders that lead back above themselves, not entered
};

// Whether the name is one a run writes (a PNG, a BMP, or the temporary one
// is written under first): never taken as an input.
bool isOutputName(const std::string& name);

// Adds the files under `folder` to `walk`; `followLinks` enters linked folders.
void walkFolder(const std::string& folder, bool followLinks, FolderWalk& walk);
