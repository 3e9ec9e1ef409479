// mirel: the command line's door to the viewer's core. It walks the inputs,
// converts or describes each file on every core, and reports as it goes:
// a progress line on a terminal, plain lines otherwise, a summary at the end.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_options.h"
#include "cli/convert_file.h"
#include "cli/console.h"
#include "cli/interruption.h"
#include "cli/output_plan.h"
#include "formats/row_offset_table.h"
#include "foundation/path_calls.h"
#include "foundation/posix_file.h"
#include "foundation/utf.h"
#include "settings/config_file_posix.h"
#include "settings/settings_store.h"

namespace {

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
    size_t done = 0, total = 0, refused = 0, written = 0, kept = 0;
    bool terminal = false;

    void finished(const Job& job, const FileReport& report) {
        std::lock_guard<std::mutex> hold(lock);
        ++done;
        written += report.written.size();
        kept += report.kept.size();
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
    const ConversionPlan plan = planConversion(o);
    if (!plan.usageError.empty()) {
        std::fprintf(stderr, "mirel: %s\n", plan.usageError.c_str());
        return 2;
    }
    const std::vector<Job>& jobs = plan.jobs;
    if (!plan.outputFolder.empty() && !o.dryRun && !makeFolders(plan.outputFolder)) {
        std::fprintf(stderr, "mirel: %s: %s\n", o.output.c_str(), std::strerror(errno));
        return 2;
    }
    OutputListing existing;
    const Conversion how{plan.bmp ? ExportType::bmp : ExportType::png, o.allScreens, o.screen, o.force, o.update,
                         o.dryRun, o.smooth, o.scale, o.flashPhase, o.border, plan.extension, &existing};
    Progress progress;
    progress.terminal = terminal;
    progress.total = jobs.size();
    for (const std::string& why : plan.walk.unreadable) std::fprintf(stderr, "%s\n", why.c_str());
    for (const std::string& loop : plan.walk.loops)
        std::fprintf(stderr, "%s: a link back to a folder above it, not followed\n", loop.c_str());
    progress.refused = plan.walk.unreadable.size();
    catchInterruption();
    std::atomic<size_t> next{0};
    // Each output folder made once, before the workers: a folder made again
    // for every file waits on its parent's lock each time.
    std::set<std::string> folders;
    for (const Job& job : jobs)
        if (const size_t start = nameStart(job.outputBase); start > 1) folders.insert(job.outputBase.substr(0, start - 1));
    for (const std::string& folder : folders)
        if (!o.dryRun) makeFolders(folder);
    auto work = [&] {
        for (size_t i; !interruptionRequest() && (i = next++) < jobs.size();)
            progress.finished(jobs[i], convertFile(jobs[i].input, jobs[i].outputBase, how, settings));
    };
    // The main thread is one of the workers: one file costs no thread to start.
    std::vector<std::thread> workers;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned c = 1; c < std::min<size_t>(cores, jobs.size()); ++c) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();
    if (progress.terminal) std::fprintf(stderr, "\n");
    std::fprintf(stderr, "%zu %s: %zu %s %s%s, %zu refused\n", jobs.size(), jobs.size() == 1 ? "file" : "files",
                 progress.written, progress.written == 1 ? "picture" : "pictures",
                 o.dryRun ? "to write (a dry run)" : "written",
                 progress.kept ? (", " + std::to_string(progress.kept) + " kept").c_str() : "", progress.refused);
    if (const int request = interruptionRequest()) {
        const size_t left = jobs.size() - progress.done;
        std::fprintf(stderr, "mirel: interrupted, %zu %s not begun (the same command does the rest)\n", left,
                     left == 1 ? "file" : "files");
        endAsInterrupted(request);
    }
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
