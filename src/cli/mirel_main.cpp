// mirel: the command line's door to the viewer's core. It walks the inputs,
// converts or describes each file on every core, and reports as it goes:
// the list on standard output, a progress bar on a terminal, a summary at the end.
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
#include "cli/console.h"
#include "cli/convert_file.h"
#include "cli/file_list.h"
#include "cli/help_text.h"
#include "cli/json_record.h"
#include "cli/run_report.h"
#include "cli/standard_streams.h"
#include "cli/text_escapes.h"
#include "cli/usable_cpus.h"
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
std::vector<std::pair<std::string, std::string>> filesOf(const CliOptions& o) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& given : o.inputs) {
        const std::string input = withoutTrailingSeparators(given);
        if (isFolder(input))
            walk(input, "", files);
        else
            files.push_back({input, input.substr(nameStart(input))});
    }
    return files;
}

std::vector<Job> jobsFor(const CliOptions& o, bool& outputIsFile) {
    const std::vector<std::pair<std::string, std::string>> files = filesOf(o);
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
    s = describingSettings();
    if (!o.config.empty()) {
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

// Runs work(i) for every i below count on the workers -j asks for (the main
// thread one of them: one file costs no thread to start).
template <typename Work> void onWorkers(const CliOptions& o, size_t count, Work work) {
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < count;) work(i);
    };
    std::vector<std::thread> workers;
    const unsigned wanted = o.jobs ? o.jobs : usableCpus();
    for (unsigned c = 1; c < std::min<size_t>(wanted, count); ++c) workers.emplace_back(worker);
    worker();
    for (std::thread& t : workers) t.join();
}

int convert(const CliOptions& o, const Settings& settings, bool terminal) {
    bool outputIsFile = false;
    std::vector<Job> jobs = jobsFor(o, outputIsFile);
    // Standard input has no name to give an output beside it or in a folder.
    const bool fromStandardInput = !o.inputs.empty() && o.inputs[0] == StandardStream;
    const bool toStandardOutput = o.output == StandardStream || (o.output.empty() && fromStandardInput);
    const char* misuse = toStandardOutput && jobs.size() != 1   ? "-o - takes one picture, not a folder's"
                         : fromStandardInput && !toStandardOutput && !outputIsFile ? "standard input takes -o FILE or -o -"
                                                                                   : nullptr;
    if (misuse) {
        std::fprintf(stderr, "mirel: %s\n%s\n", misuse, helpHint(o.command).c_str());
        return 2;
    }
    if (toStandardOutput) {
        jobs[0].outputBase = StandardStream;
        outputIsFile = true;
    }
    if (!o.output.empty() && !outputIsFile && !o.dryRun &&
        !makeFolders(withoutTrailingSeparators(o.output))) {
        std::fprintf(stderr, "mirel: %s: %s\n", terminalText(o.output).c_str(), std::strerror(errno));
        return 2;
    }
    const bool bmp = o.bmp || (outputIsFile && o.output.size() > 4 && o.output.compare(o.output.size() - 4, 4, ".bmp") == 0);
    const Conversion how{bmp ? ExportType::bmp : ExportType::png, o.allScreens, o.screen, o.force, o.dryRun, o.smooth,
                         o.scale, o.flashPhase, o.border};
    ReportStreams streams;
    streams.bar = terminal && !o.quiet;
    streams.barColumns = terminal ? errorTerminalColumns() : 0;
    streams.list = !o.quiet && !toStandardOutput;
    streams.summary = !o.quiet;
    streams.listTerminal = outputIsTerminal();
    streams.json = o.json;
    RunReport report(jobs.size(), streams);
    onWorkers(o, jobs.size(), [&](size_t i) {
        const Job& job = jobs[i];
        const size_t start = nameStart(job.outputBase);
        if (start > 1 && !o.dryRun) makeFolders(job.outputBase.substr(0, start - 1));
        report.finished(job.input, convertFile(job.input, job.outputBase, how, settings), o.dryRun);
    });
    report.end(o.dryRun);
    return report.refused() ? 1 : 0;
}

// A described file's line: tab-separated, or a JSON object.
std::string infoLine(const std::string& path, const FileReport& r, bool json, bool terminal) {
    const uint32_t screens = r.screens ? r.screens : 1;
    if (json) {
        JsonRecord record;
        record.text("file", path).text("layout", r.layout);
        if (r.container.empty()) record.null("container");
        else record.text("container", r.container);
        record.number("width", r.width).number("height", r.height).number("screens", screens);
        const PictureFacts& f = r.facts;
        record.number("colours", f.colours);
        if (f.hasBorder) {
            char border[8];
            std::snprintf(border, sizeof border, "%06X", unsigned(f.border & 0xFFFFFF));
            record.text("border", border);
        } else {
            record.null("border");
        }
        return record.truth("flashes", f.flashes).text("palette", paletteSourceName(f.palette)).line();
    }
    return (terminal ? terminalText(path) : path) + "\t" + std::to_string(r.width) + "x" + std::to_string(r.height) +
           "\t" + r.layout + "\t" + (r.container.empty() ? "-" : r.container) + "\t" + std::to_string(screens) +
           (screens == 1 ? " screen\n" : " screens\n");
}

// Every file described on the workers, told in the order given.
int info(const CliOptions& o, const Settings& settings) {
    const std::vector<std::pair<std::string, std::string>> files = filesOf(o);
    const bool terminal = outputIsTerminal();
    std::vector<FileReport> reports(files.size());
    std::vector<bool> ready(files.size());
    std::mutex lock;
    size_t told = 0;
    int status = 0;
    onWorkers(o, files.size(), [&](size_t i) {
        FileReport report = inspectFile(files[i].first, settings);
        std::lock_guard<std::mutex> hold(lock);
        reports[i] = std::move(report);
        ready[i] = true;
        for (; told < files.size() && ready[told]; ++told) {
            const FileReport& r = reports[told];
            const std::string& path = files[told].first;
            if (r.picture) {
                if (!o.quiet) std::fputs(infoLine(path, r, o.json, terminal).c_str(), stdout);
            } else {
                std::fflush(stdout);
                std::fprintf(stderr, "%s: %s\n", terminalText(path).c_str(), terminalText(r.error).c_str());
                status = 1;
            }
            reports[told] = FileReport();
        }
    });
    return status;
}

int thumbnail(const CliOptions& o, const Settings& settings) {
    const FileReport r = thumbnailFile(o.inputs[0], o.inputs[1], o.thumbnailSize, settings);
    if (r.written.empty()) {
        std::fprintf(stderr, "%s: %s\n", terminalText(o.inputs[0]).c_str(), terminalText(r.error).c_str());
        return 1;
    }
    return 0;
}

}  // namespace

#define MIREL_STRING(x) #x
#define MIREL_EXPAND(x) MIREL_STRING(x)

int main(int argc, char** argv) {
    fillRowOffsetTable();
    const bool terminal = prepareProgressTerminal();
    CliOptions o = readCliOptions(commandArguments(argc, argv));
    if (o.error.empty() && !o.filesFrom.empty()) readFileList(o.filesFrom, o.nulSeparated, o.inputs, o.error);
    if (!o.error.empty()) {
        std::fprintf(stderr, "mirel: %s\n%s\n", terminalText(o.error).c_str(), helpHint(o.command).c_str());
        return 2;
    }
    if (o.bare) {
        std::fputs(CliUsage, stderr);
        return 2;
    }
    if (o.command == CliCommand::help) {
        std::fputs(commandHelp(o.helpOf), stdout);
        return 0;
    }
    if (o.command == CliCommand::version) {
        std::puts("mirel " MIREL_EXPAND(MIREL_VERSION));
        return 0;
    }
    Settings settings;
    std::string error;
    if (!settingsFor(o, settings, error)) {
        std::fprintf(stderr, "mirel: %s\n", terminalText(error).c_str());
        return 2;
    }
    switch (o.command) {
    case CliCommand::help:
    case CliCommand::version: break;
    case CliCommand::convert: return convert(o, settings, terminal);
    case CliCommand::info: return info(o, settings);
    case CliCommand::thumbnail: return thumbnail(o, settings);
    }
    return 2;
}
