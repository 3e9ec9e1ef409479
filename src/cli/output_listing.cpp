/*
 * Looks names up in a set per folder, listed at the first question and kept from then on.
 */
#include "cli/output_listing.h"

#include <vector>

#include "foundation/path_calls.h"

bool OutputListing::holds(const std::string& folder, const std::string& name) {
    // Held through the listing too, so two workers never list one folder twice.
    std::lock_guard<std::mutex> hold(lock_);
    auto found = folders_.find(folder);
    if (found == folders_.end()) {
        // A folder that is not there yet holds nothing.
        std::vector<std::string> names;
        listFolderAt(folder.c_str(), names);
        found = folders_.emplace(folder, std::set<std::string>(names.begin(), names.end())).first;
    }
    return found->second.count(name) != 0;
}
