#pragma once
// The names each output folder held when the run first wrote there, read
// once a folder: whether an output is there already is then a look in
// memory, not a call on the folder for every output while other workers
// create files in it. A name made since (by another program) is still
// never replaced: the output's last step refuses a taken name.
#include <map>
#include <mutex>
#include <set>
#include <string>

class OutputListing {
public:
    // Whether the folder held `name` (a file, a folder or a link of any kind).
    bool holds(const std::string& folder, const std::string& name);

private:
    std::mutex lock_;
    std::map<std::string, std::set<std::string>> folders_;
};
