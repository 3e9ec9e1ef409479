#pragma once
// The command line's words, read into what a run does.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t BorderAsSettingsSay = INT32_MIN;

enum class CliCommand { help, convert, info, thumbnail, version };

struct CliOptions {
    CliCommand command = CliCommand::help;
    CliCommand helpOf = CliCommand::help;  // help: this command's; help itself for all of them
    bool bare = false;                // no words at all: the usage on standard error
    std::vector<std::string> inputs;  // files and folders
    std::string output;               // a folder (or, for one picture, a file); empty: beside each input
    bool allScreens = false;          // every screen of a tape, disk or snapshot
    uint32_t screen = 1;              // else this one, from 1
    bool bmp = false;                 // BMP, not PNG (also when the output file's name says .bmp)
    bool force = false;               // outputs that exist are replaced
    bool update = false;              // outputs older than their input are replaced
    bool followLinks = false;         // linked folders are walked too
    bool dryRun = false;              // every picture read and rendered, nothing written
    std::string config;               // settings from this Mirel.cfg
    uint32_t thumbnailSize = 128;     // thumbnail: the largest side
    bool smooth = false;              // the viewer's smoothing filter
    uint32_t scale = 1;               // each pixel this many pixels a side
    bool flashPhase = false;          // flashing cells in their second phase
    int multicolour = -1;             // multicolour pictures: 1 in colour, 0 in greys, -1 as the settings say
    std::string palette;              // a palette section of the --config file; empty: as the settings say
    uint32_t border = 0;              // pixels of border each side
    int32_t borderColour = BorderAsSettingsSay;  // else as Settings::border
    bool json = false;                // one JSON object a line
    bool quiet = false;               // no list, bar or summary
    unsigned jobs = 0;                // files at a time; 0: as many as the CPUs this process may use
    std::string filesFrom;            // a list of inputs, one a line; "-" standard input
    bool nulSeparated = false;        // that list's names end in NUL bytes
    int pngLevel = -1;                // deflate's effort 0-9; -1: the encoder's default
    std::string error;                // why the words make no run; empty when they do
};

// argv without the program's name.
CliOptions readCliOptions(const std::vector<std::string>& words);
