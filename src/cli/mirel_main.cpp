// mirel: the command line's door to the viewer's core. It walks the inputs,
// converts or describes each file on every core, and reports as it goes:
// the list on standard output, a progress bar on a terminal, a summary at the end.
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
#include "cli/console.h"
#include "cli/convert_file.h"
#include "cli/file_list.h"
#include "cli/help_text.h"
#include "cli/interruption.h"
#include "cli/json_record.h"
#include "cli/output_plan.h"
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

// The settings a run uses: the built-in ones or the configuration's, then
// what the options change; false (and why) when the options name what is not there.
bool settingsFor(const CliOptions& o, Settings& s, std::string& error) {
    s = describingSettings();
    if (!o.config.empty()) {
        if (accessAt(o.config.c_str(), R_OK) != 0) return error = o.config + ": " + std::strerror(errno), false;
        const ConfigFiles files{o.config, o.config};
        initSettingsFrom(files);
        s = snapshotSettings();
        // --palette zx looks for [palette_zx] first and for [zx] only when that is not found; the
        // colours go into this run's copy of the settings.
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
// thread one of them: one file costs no thread to start), until a Ctrl+C.
template <typename Work> void onWorkers(const CliOptions& o, size_t count, Work work) {
    // Shared by the workers: each next++ hands out an index once, so no file is done twice. The
    // request is looked at before an index is taken, so an index once taken is also worked on.
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; !interruptionRequest() && (i = next++) < count;) work(i);
    };
    std::vector<std::thread> workers;
    const unsigned wanted = o.jobs ? o.jobs : usableCpus();
    // Starts at 1 because the calling thread works too: 4 wanted and 10 files start 3 threads, 1
    // file none.
    for (unsigned c = 1; c < std::min<size_t>(wanted, count); ++c) workers.emplace_back(worker);
    worker();
    for (std::thread& t : workers) t.join();
}

// Each output folder made once, before the workers: a folder made again
// for every file waits on its parent's lock each time.
void makeOutputFolders(const std::vector<Job>& jobs) {
    std::set<std::string> folders;
    // A start of 0 would make start - 1 wrap round, and 1 would leave an empty name, so neither
    // gives a folder. A start of 4 keeps three characters, the "out" of "out/x".
    for (const Job& job : jobs)
        if (const size_t start = nameStart(job.outputBase); start > 1) folders.insert(job.outputBase.substr(0, start - 1));
    for (const std::string& folder : folders) makeFolders(folder);
}

// Misuse is refused with status 2 before any file is converted; after that a failing file goes
// into the report and the run goes on with the next.
int convert(const CliOptions& o, const Settings& settings, bool terminal) {
    ConversionPlan plan = planConversion(o);
    if (!plan.usageError.empty()) {
        std::fprintf(stderr, "mirel: %s\n%s\n", terminalText(plan.usageError).c_str(), helpHint(o.command).c_str());
        return 2;
    }
    std::vector<Job>& jobs = plan.jobs;
    // Standard input has no name to give an output beside it or in a folder.
    const bool fromStandardInput = !o.inputs.empty() && o.inputs[0] == StandardStream;
    const bool toStandardOutput = o.output == StandardStream || (o.output.empty() && fromStandardInput);
    // A picture's bytes would drive the terminal as escape sequences do.
    const char* misuse = toStandardOutput && jobs.size() != 1 ? "-o - takes one picture, not a folder's"
                         : toStandardOutput && outputIsTerminal()
                             ? "standard output is a terminal: a picture goes to a file (-o FILE or > FILE)"
                         : fromStandardInput && !toStandardOutput && !plan.outputIsFile
                             ? "standard input takes -o FILE or -o -"
                             : nullptr;
    if (misuse) {
        std::fprintf(stderr, "mirel: %s\n%s\n", misuse, helpHint(o.command).c_str());
        return 2;
    }
    // There is exactly one job here: any other number was refused as misuse above.
    if (toStandardOutput) jobs[0].outputBase = StandardStream;
    if (!plan.outputFolder.empty() && !o.dryRun && !makeFolders(plan.outputFolder)) {
        std::fprintf(stderr, "mirel: %s: %s\n", terminalText(o.output).c_str(), std::strerror(errno));
        return 2;
    }
    // Shared by the workers through the pointer in `how`, so it must outlive onWorkers, which
    // joins its threads before it returns.
    OutputListing existing;
    // Filled by position: the order must follow the fields of Conversion, where two neighbouring
    // bools swapped would still compile.
    const Conversion how{plan.bmp ? ExportType::bmp : ExportType::png, o.allScreens, o.screen, o.force, o.update,
                         o.dryRun, o.smooth, o.scale, o.flashPhase, o.border, plan.extension, &existing, o.pngLevel};
    for (const std::string& loop : plan.walk.loops)
        std::fprintf(stderr, "%s: a link back to a folder above it, not followed\n", terminalText(loop).c_str());
    ReportStreams streams;
    streams.bar = terminal && !o.quiet;
    streams.barColumns = terminal ? errorTerminalColumns() : 0;
    // With the picture on standard output the list is off, or its lines would land among the
    // picture's bytes.
    streams.list = !o.quiet && !toStandardOutput;
    streams.summary = !o.quiet;
    streams.listTerminal = outputIsTerminal();
    streams.json = o.json;
    RunReport report(jobs.size(), streams);
    for (const UnreadableFolder& folder : plan.walk.unreadable) report.refusedFolder(folder.path, folder.why);
    if (!o.dryRun && !toStandardOutput) makeOutputFolders(jobs);
    // Set only now: until here no picture is being written, so Ctrl+C may end the process at once.
    catchInterruption();
    onWorkers(o, jobs.size(), [&](size_t i) {
        report.finished(jobs[i].input, convertFile(jobs[i].input, jobs[i].outputBase, how, settings), o.dryRun);
    });
    // Has to come before endAsInterrupted, which does not return and ends the process without the
    // usual flushing of stdio buffers.
    report.end(o.dryRun);
    if (const int request = interruptionRequest()) {
        // The workers have been joined, so a file is either done or was never begun: 10 jobs with
        // 7 done leave 3.
        const size_t left = jobs.size() - report.done();
        std::fprintf(stderr, "mirel: interrupted, %zu %s not begun (the same command does the rest)\n", left,
                     left == 1 ? "file" : "files");
        endAsInterrupted(request);
    }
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
            // The mask keeps six digits, which with the closing NUL fit the eight bytes; 0xD7 is
            // padded to "0000D7".
            std::snprintf(border, sizeof border, "%06X", unsigned(f.border & 0xFFFFFF));
            record.text("border", border);
        } else {
            record.null("border");
        }
        return record.truth("flashes", f.flashes).text("palette", paletteSourceName(f.palette)).line();
    }
    // Only a terminal gets the escaped name; a pipe or a file gets the path's own bytes, which a
    // script can open.
    return (terminal ? terminalText(path) : path) + "\t" + std::to_string(r.width) + "x" + std::to_string(r.height) +
           "\t" + r.layout + "\t" + (r.container.empty() ? "-" : r.container) + "\t" + std::to_string(screens) +
           (screens == 1 ? " screen\n" : " screens\n");
}

// Every file described on the workers, told in the order given.
int info(const CliOptions& o, const Settings& settings) {
    const FolderWalk walk = walkInputs(o.inputs, o.followLinks);
    const std::vector<WalkedFile>& files = walk.files;
    for (const std::string& loop : walk.loops)
        std::fprintf(stderr, "%s: a link back to a folder above it, not followed\n", terminalText(loop).c_str());
    for (const UnreadableFolder& folder : walk.unreadable)
        std::fprintf(stderr, "%s: %s\n", terminalText(folder.path).c_str(), terminalText(folder.why).c_str());
    const bool terminal = outputIsTerminal();
    std::vector<FileReport> reports(files.size());
    // A vector<bool> packs neighbours into one byte, so even different elements may be set only
    // under the lock.
    std::vector<bool> ready(files.size());
    std::mutex lock;
    size_t told = 0;
    int status = walk.unreadable.empty() ? 0 : 1;
    // Unlike convert, info does not call catchInterruption. The file is read before the lock is
    // taken, so that files are read side by side and only the telling takes turns.
    onWorkers(o, files.size(), [&](size_t i) {
        FileReport report = inspectFile(files[i].path, settings);
        std::lock_guard<std::mutex> hold(lock);
        reports[i] = std::move(report);
        ready[i] = true;
        // Tells the unbroken run of ready files from `told` on. If file 2 is ready first, nothing
        // is told; file 0 then tells itself alone, and file 1 tells 1 and 2. The last file to
        // finish thus leaves none untold.
        for (; told < files.size() && ready[told]; ++told) {
            const FileReport& r = reports[told];
            const std::string& path = files[told].path;
            if (r.picture) {
                if (!o.quiet) std::fputs(infoLine(path, r, o.json, terminal).c_str(), stdout);
            } else {
                // Standard output is buffered: without the flush, lines told earlier could appear
                // after this error when both streams go to one place.
                std::fflush(stdout);
                std::fprintf(stderr, "%s: %s\n", terminalText(path).c_str(), terminalText(r.error).c_str());
                status = 1;
            }
            // Emptied once told, so that a long run keeps only the reports still waiting for an
            // earlier file.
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

// The # operator does not expand its argument, so MIREL_EXPAND expands it first.
// MIREL_STRING(MIREL_VERSION) alone would give the text "MIREL_VERSION", not the value.
#define MIREL_STRING(x) #x
#define MIREL_EXPAND(x) MIREL_STRING(x)

int main(int argc, char** argv) {
    fillRowOffsetTable();
    const bool terminal = prepareProgressTerminal();
    CliOptions o = readCliOptions(commandArguments(argc, argv));
    // The list's names are added after those from the command line. A list that cannot be read
    // sets o.error, and so takes the same way out as a wrong option.
    if (o.error.empty() && !o.filesFrom.empty()) readFileList(o.filesFrom, o.nulSeparated, o.inputs, o.error);
    if (!o.error.empty()) {
        std::fprintf(stderr, "mirel: %s\n%s\n", terminalText(o.error).c_str(), helpHint(o.command).c_str());
        return 2;
    }
    if (o.bare) {
        std::fputs(CliUsage, stderr);
        return 2;
    }
    // Help and version are answered before the settings are read, so a configuration that cannot
    // be read does not stand in their way.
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
