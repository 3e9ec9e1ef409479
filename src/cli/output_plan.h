#pragma once
// Where each input's outputs go, decided before anything is read or written.
// An output's name is the input's whole name with the kind's extension
// added ("X.scr" makes "X.scr.png"), so files told apart by their
// extension stay apart; a folder given keeps its own name under -o.
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/folder_walk.h"

struct Job {
    std::string input;
    std::string outputBase;  // the output's name without the screen's number and the extension
};

struct ConversionPlan {
    std::vector<Job> jobs;
    FolderWalk walk;          // what the folders' walk found beyond their files
    std::string extension;    // ".png", ".bmp", or the -o file's own as it was typed
    bool bmp = false;
    bool outputIsFile = false;
    std::string outputFolder; // the -o folder to make; empty for none
    std::string usageError;   // why the inputs and -o make no run (collisions among them)
};

ConversionPlan planConversion(const CliOptions& o);

// "pictures/" is the folder "pictures" (which Windows' C library finds
// only without the slash); a root or a drive's root stays as it is.
std::string withoutTrailingSeparators(std::string path);

// The files of the inputs: a file given as it is, a folder's walked.
FolderWalk walkInputs(const std::vector<std::string>& given, bool followLinks);
