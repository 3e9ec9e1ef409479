#include "cli/output_plan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "cli/file_system.h"
#include "foundation/path_calls.h"
#include "foundation/posix_file.h"

namespace {

// The extension of an -o name that makes it one output file, as typed: the
// user's "z.PNG" stays "z.PNG". Anything else names a folder.
std::string fileExtension(const std::string& output) {
    const size_t start = nameStart(output), dot = output.rfind('.');
    if (dot == std::string::npos || dot <= start) return "";
    std::string extension = output.substr(dot), lower = extension;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower == ".png" || lower == ".bmp" ? extension : "";
}

bool isBmpExtension(const std::string& extension) { return extension.size() == 4 && std::tolower(extension[1]) == 'b'; }

std::string joined(const std::string& folder, const std::string& below) {
    if (folder.empty()) return below;
    return std::strchr(PathSeparators, folder.back()) ? folder + below : folder + PathSeparator + below;
}

// A given folder's own name under -o; "." and ".." (and a root) have none
// that says more than the -o folder does, and add nothing.
std::string ownName(const std::string& folder) {
    const std::string name = folder.substr(nameStart(folder));
    return name == "." || name == ".." ? "" : name;
}

// Two outputs at one name are one whatever way the name was spelt: "./a//x"
// is "a/x", and on a file system that ignores case (Windows') "A/X" too.
std::string collisionKey(const std::string& name) {
    std::string key = !name.empty() && std::strchr(PathSeparators, name[0]) ? "/" : "";
    for (size_t at = 0; at <= name.size();) {
        size_t end = at;
        while (end < name.size() && !std::strchr(PathSeparators, name[end])) ++end;
        const std::string part = name.substr(at, end - at);
        if (!part.empty() && part != ".") key += (key.empty() || key == "/" ? "" : "/") + part;
        at = end + 1;
    }
#ifdef _WIN32
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
#endif
    return key;
}

// With every screen numbered, "X.tap" makes "X.tap-1" of its first: a file
// named so is told as a collision too, before the tape is read.
std::string numberedFrom(const std::string& key) {
    size_t digits = key.size();
    while (digits > 0 && key[digits - 1] >= '0' && key[digits - 1] <= '9') --digits;
    return digits < key.size() && digits > 1 && key[digits - 1] == '-' ? key.substr(0, digits - 1) : "";
}

std::string collisions(const std::vector<Job>& jobs, const std::string& extension, bool allScreens) {
    std::map<std::string, const Job*> made;
    std::string told;
    const auto tell = [&](const Job& one, const Job& other, const std::string& name) {
        told += (told.empty() ? "" : "; ") + one.input + " and " + other.input + " both make " + name + extension;
    };
    for (const Job& job : jobs) {
        const auto [at, fresh] = made.emplace(collisionKey(job.outputBase), &job);
        if (!fresh) tell(*at->second, job, job.outputBase);
    }
    for (const Job& job : jobs) {
        const auto numbered = allScreens ? made.find(numberedFrom(collisionKey(job.outputBase))) : made.end();
        if (numbered != made.end()) tell(*numbered->second, job, job.outputBase);
    }
    return told;
}

}  // namespace

std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && std::strchr(PathSeparators, path.back()) && path[path.size() - 2] != ':') path.pop_back();
    return path;
}

ConversionPlan planConversion(const CliOptions& o) {
    ConversionPlan plan;
    const std::string out = withoutTrailingSeparators(o.output);
    const std::string typed = out.empty() || entryFactsAt(out.c_str(), true).folder ? "" : fileExtension(out);
    // "-o -" is standard output, which takes one picture: none is made here.
    const bool toStandardOutput = out == "-";
    plan.outputIsFile = !typed.empty();
    plan.bmp = o.bmp || isBmpExtension(typed);
    plan.extension = plan.outputIsFile ? typed : plan.bmp ? ".bmp" : ".png";
    if (!out.empty() && !plan.outputIsFile && !toStandardOutput) plan.outputFolder = out;
    for (const std::string& given : o.inputs) {
        const std::string input = withoutTrailingSeparators(given);
        if (!entryFactsAt(input.c_str(), true).folder) {
            const std::string base = out.empty() ? input : joined(out, input.substr(nameStart(input)));
            plan.jobs.push_back({input, base});
            continue;
        }
        if (plan.outputIsFile) return plan.usageError = "-o " + o.output + " is one file; " + given + " is a folder", plan;
        const size_t first = plan.walk.files.size();
        walkFolder(input, o.followLinks, plan.walk);
        const std::string under = out.empty() ? "" : joined(out, ownName(input));
        for (size_t i = first; i < plan.walk.files.size(); ++i) {
            const WalkedFile& f = plan.walk.files[i];
            plan.jobs.push_back({f.path, out.empty() ? f.path : joined(under, f.relative)});
        }
    }
    if (plan.outputIsFile && (plan.jobs.size() > 1 || o.allScreens))
        return plan.usageError = "-o " + o.output + " is one file, for one picture", plan;
    if (plan.outputIsFile && !plan.jobs.empty()) plan.jobs[0].outputBase = out.substr(0, out.size() - typed.size());
    plan.usageError = collisions(plan.jobs, plan.extension, o.allScreens);
    return plan;
}

FolderWalk walkInputs(const std::vector<std::string>& given, bool followLinks) {
    FolderWalk walk;
    for (const std::string& name : given) {
        const std::string input = withoutTrailingSeparators(name);
        if (entryFactsAt(input.c_str(), true).folder)
            walkFolder(input, followLinks, walk);
        else
            walk.files.push_back({input, input.substr(nameStart(input))});
    }
    return walk;
}
