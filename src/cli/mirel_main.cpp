// mirel: the command line's door to the viewer's core. It walks the inputs,
// converts or describes each file on every core, and reports as it goes:
// a progress line on a terminal, plain lines otherwise, a summary at the end.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_options.h"
#include "cli/convert_file.h"
#include "cli/console.h"
#include "formats/row_offset_table.h"
#include "foundation/path_calls.h"
#include "foundation/posix_file.h"
#include "foundation/utf.h"
#include "settings/config_file_posix.h"
#include "settings/settings_store.h"

namespace {

// One file to do, and where its outputs go (without extension).
struct Job {
    std::string input;
    std::string outputBase;
};

// "pictures/" is the folder "pictures" (which Windows' C library finds
// only without the slash); a root or a drive's root stays as it is.
std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && std::strchr(PathSeparators, path.back()) && path[path.size() - 2] != ':') path.pop_back();
    return path;
}

bool isFolder(const std::string& path) { return isFolderAt(path.c_str()); }

std::string withoutExtension(const std::string& name) {
    const size_t start = nameStart(name), dot = name.rfind('.');
    return dot != std::string::npos && dot > start ? name.substr(0, dot) : name;
}

// The files under a folder, in name order, with their paths below it.
void walk(const std::string& folder, const std::string& below, std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> names;
    if (!listFolderAt(folder.c_str(), names)) return;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + PathSeparator + name,
                          relative = below.empty() ? name : below + PathSeparator + name;
        if (isFolder(path))
            walk(path, relative, files);
        else
            files.push_back({path, relative});
    }
}

// The jobs of the inputs: a file's outputs beside it, or in the output
// folder (with a walked folder's paths below it), or the one output file named.
std::vector<Job> jobsFor(const CliOptions& o, bool& outputIsFile) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& given : o.inputs) {
        const std::string input = withoutTrailingSeparators(given);
        if (isFolder(input))
            walk(input, "", files);
        else
            files.push_back({input, input.substr(nameStart(input))});
    }
    const std::string out = withoutTrailingSeparators(o.output);
    outputIsFile = !out.empty() && !isFolder(out) && files.size() == 1 && !o.allScreens &&
                   (withoutExtension(out) != out);
    std::vector<Job> jobs;
    for (const auto& [path, relative] : files) {
        std::string base = out.empty() ? withoutExtension(path) : out + PathSeparator + withoutExtension(relative);
        if (outputIsFile) base = withoutExtension(out);
        jobs.push_back({path, base});
    }
    return jobs;
}

// The settings a run uses: the built-in ones or the configuration's, then
// what the options change; false (and why) when the options name what is not there.
bool settingsFor(const CliOptions& o, Settings& s, std::string& error) {
    s = snapshotSettings();
    if (o.config.empty()) {
        std::memcpy(s.paletteColours, builtInPalette, sizeof builtInPalette);
    } else {
        if (accessAt(o.config.c_str(), R_OK) != 0) return error = o.config + ": " + std::strerror(errno), false;
        const ConfigFiles files{o.config, o.config};
        initSettingsFrom(files);
        s = snapshotSettings();
        const std::u16string full = toUtf16String(o.palette), named = u"palette_" + full;
        if (!o.palette.empty() && !readPaletteSectionFrom(files, named.c_str(), s.paletteColours) &&
            !readPaletteSectionFrom(files, full.c_str(), s.paletteColours))
            return error = "no palette " + o.palette + " in " + o.config, false;
    }
    if (o.multicolour >= 0) s.multicolorInColor = o.multicolour == 1;
    if (o.borderColour != BorderAsSettingsSay) s.border = o.borderColour;
    return true;
}

struct Progress {
    std::mutex lock;
    size_t done = 0, total = 0, refused = 0, written = 0;
    bool terminal = false;

    void finished(const Job& job, const FileReport& report) {
        std::lock_guard<std::mutex> hold(lock);
        ++done;
        written += report.written.size();
        if (!report.error.empty()) {
            ++refused;
            std::fprintf(stderr, "%s%s: %s\n", terminal ? "\r\033[K" : "", job.input.c_str(), report.error.c_str());
        }
        if (terminal) {
            const size_t width = 30, filled = total ? width * done / total : width;
            std::fprintf(stderr, "\r[%s%s] %zu/%zu", std::string(filled, '#').c_str(),
                         std::string(width - filled, ' ').c_str(), done, total);
        } else {
            for (const std::string& name : report.written) std::printf("%s -> %s\n", job.input.c_str(), name.c_str());
        }
        std::fflush(stdout);
    }
};

int convert(const CliOptions& o, const Settings& settings, bool terminal) {
    bool outputIsFile = false;
    const std::vector<Job> jobs = jobsFor(o, outputIsFile);
    if (!o.output.empty() && !outputIsFile && !o.dryRun &&
        !makeFolders(withoutTrailingSeparators(o.output))) {
        std::fprintf(stderr, "mirel: %s: %s\n", o.output.c_str(), std::strerror(errno));
        return 2;
    }
    const bool bmp = o.bmp || (outputIsFile && o.output.size() > 4 && o.output.compare(o.output.size() - 4, 4, ".bmp") == 0);
    const Conversion how{bmp ? ExportType::bmp : ExportType::png, o.allScreens, o.screen, o.force, o.dryRun, o.smooth,
                         o.scale, o.flashPhase, o.border, o.pngLevel};
    Progress progress;
    progress.terminal = terminal;
    progress.total = jobs.size();
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            const Job& job = jobs[i];
            const size_t start = nameStart(job.outputBase);
            if (start > 1 && !o.dryRun) makeFolders(job.outputBase.substr(0, start - 1));
            progress.finished(job, convertFile(job.input, job.outputBase, how, settings));
        }
    };
    // The main thread is one of the workers: one file costs no thread to start.
    std::vector<std::thread> workers;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned c = 1; c < std::min<size_t>(cores, jobs.size()); ++c) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();
    if (progress.terminal) std::fprintf(stderr, "\n");
    std::fprintf(stderr, "%zu %s: %zu %s %s, %zu refused\n", jobs.size(), jobs.size() == 1 ? "file" : "files",
                 progress.written, progress.written == 1 ? "picture" : "pictures",
                 o.dryRun ? "to write (a dry run)" : "written", progress.refused);
    return progress.refused ? 1 : 0;
}

// A string's characters as a JSON string's.
std::string jsonText(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out;
}

int info(const CliOptions& o, const Settings& settings) {
    int status = 0;
    for (const std::string& path : o.inputs) {
        const FileReport r = inspectFile(path, settings);
        if (!r.picture) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), r.error.c_str());
            status = 1;
            continue;
        }
        const uint32_t screens = r.screens ? r.screens : 1;
        if (o.json)
            std::printf("{\"file\": \"%s\", \"layout\": \"%s\", \"container\": %s, \"width\": %u, \"height\": %u, "
                        "\"screens\": %u}\n",
                        jsonText(path).c_str(), jsonText(r.layout).c_str(),
                        r.container.empty() ? "null" : ("\"" + jsonText(r.container) + "\"").c_str(), r.width, r.height,
                        screens);
        else
            std::printf("%s\t%ux%u\t%s\t%s\t%u %s\n", path.c_str(), r.width, r.height, r.layout.c_str(),
                        r.container.empty() ? "-" : r.container.c_str(), screens, screens == 1 ? "screen" : "screens");
    }
    return status;
}

int thumbnail(const CliOptions& o, const Settings& settings) {
    const FileReport r = thumbnailFile(o.inputs[0], o.inputs[1], o.thumbnailSize, settings);
    if (r.written.empty()) {
        std::fprintf(stderr, "%s: %s\n", o.inputs[0].c_str(), r.error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    fillRowOffsetTable();
    const bool terminal = prepareProgressTerminal();
    const CliOptions o = readCliOptions(commandArguments(argc, argv));
    if (!o.error.empty()) {
        std::fprintf(stderr, "mirel: %s\n\n%s", o.error.c_str(), CliHelp);
        return 2;
    }
    if (o.command == CliCommand::help) {
        std::fputs(CliHelp, stdout);
        return 0;
    }
    Settings settings;
    std::string error;
    if (!settingsFor(o, settings, error)) {
        std::fprintf(stderr, "mirel: %s\n", error.c_str());
        return 2;
    }
    switch (o.command) {
    case CliCommand::help: break;
    case CliCommand::convert: return convert(o, settings, terminal);
    case CliCommand::info: return info(o, settings);
    case CliCommand::thumbnail: return thumbnail(o, settings);
    }
    return 2;
}
