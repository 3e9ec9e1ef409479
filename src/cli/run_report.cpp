/*
 * Counts what the workers finish and prints it under one lock, so that lines and bar do not mix.
 * The bar's text stays in bar_: a line bound for the terminal lifts the bar, is written, and the
 * same text is put back, while drawBar makes the text anew. Refusals go to standard error,
 * pictures and JSON records to standard output. end() comes last, with the final bar and the
 * totals.
 */
#include "cli/run_report.h"

#include <cstdio>

#include "cli/json_record.h"
#include "cli/progress_bar.h"
#include "cli/text_escapes.h"

namespace {

// Back to the start of the line, the line cleared.
const char ClearLine[] = "\r\033[K";

// Has the keys of the records made in finished(), in the same order, so a reader of the JSON meets
// one shape.
std::string refusalRecord(const std::string& input, const std::string& reason) {
    return JsonRecord().text("input", input).null("screen").null("output").text("status", "refused")
        .text("reason", reason).line();
}

}  // namespace

RunReport::RunReport(size_t total, const ReportStreams& streams) : streams_(streams), total_(total) {
    if (streams_.bar) drawBar(false);
}

void RunReport::liftBar() {
    if (!bar_.empty()) std::fputs(ClearLine, stderr);
}

void RunReport::putBar() {
    if (!bar_.empty()) std::fprintf(stderr, "%s%s", ClearLine, bar_.c_str());
}

// With `whenDue`, a call within BarRedrawSeconds of the last drawing does nothing; without it the
// bar is drawn at once. Callers hold lock_, except the constructor, which runs before any worker
// can have the object.
void RunReport::drawBar(bool whenDue) {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (whenDue && now - lastDraw_ < BarRedrawSeconds) return;
    lastDraw_ = now;
    bar_ = progressLine(done_, total_, now);
    // The last column left free: a character there moves some terminals' cursor on.
    if (streams_.barColumns > 1 && bar_.size() >= streams_.barColumns) bar_.resize(streams_.barColumns - 1);
    putBar();
}

void RunReport::finished(const std::string& input, const FileReport& report, bool dryRun) {
    std::lock_guard<std::mutex> hold(lock_);
    // A refused file counts as done as well; a refused folder raises refused_ alone.
    ++done_;
    written_ += report.written.size();
    kept_ += report.kept.size();
    if (!report.error.empty()) {
        ++refused_;
        liftBar();
        std::fprintf(stderr, "%s: %s\n", terminalText(input).c_str(), terminalText(report.error).c_str());
        putBar();
    }
    // JSON also tells kept and refused files, so there a file that wrote nothing still goes on;
    // the plain list has written pictures only.
    if (streams_.list && (streams_.json || !report.written.empty())) {
        std::string lines;
        for (size_t i = 0; i < report.written.size(); ++i) {
            if (!streams_.json) {
                const std::string& name = report.written[i];
                // Escapes are for a terminal; a pipe or a file gets the names unchanged.
                lines += streams_.listTerminal ? terminalText(input) + " -> " + terminalText(name) + "\n"
                                               : input + " -> " + name + "\n";
                continue;
            }
            JsonRecord record;
            record.text("input", input);
            // writtenScreens runs beside `written`, index for index, and is read only when
            // `screens` is above 0.
            if (report.screens > 0) record.number("screen", report.writtenScreens[i]);
            else record.null("screen");
            lines += record.text("output", report.written[i]).text("status", dryRun ? "dry-run" : "written")
                         .null("reason").line();
        }
        for (size_t i = 0; streams_.json && i < report.kept.size(); ++i) {
            JsonRecord record;
            record.text("input", input);
            if (report.screens > 0) record.number("screen", report.keptScreens[i]);
            else record.null("screen");
            lines += record.text("output", report.kept[i]).text("status", "kept").null("reason").line();
        }
        if (streams_.json && !report.error.empty())
            lines += refusalRecord(input, report.error);
        if (streams_.listTerminal) liftBar();
        std::fputs(lines.c_str(), stdout);
        if (streams_.listTerminal) {
            // Standard output has its own buffer: unflushed, the lines could show after the bar
            // was back and land on it.
            std::fflush(stdout);
            putBar();
        }
    }
    if (streams_.bar) drawBar(true);
}

void RunReport::refusedFolder(const std::string& folder, const std::string& why) {
    std::lock_guard<std::mutex> hold(lock_);
    ++refused_;
    liftBar();
    std::fprintf(stderr, "%s: %s\n", terminalText(folder).c_str(), terminalText(why).c_str());
    putBar();
    if (!streams_.list || !streams_.json) return;
    if (streams_.listTerminal) liftBar();
    std::fputs(refusalRecord(folder, why).c_str(), stdout);
    if (streams_.listTerminal) {
        std::fflush(stdout);
        putBar();
    }
}

void RunReport::end(bool dryRun) {
    std::lock_guard<std::mutex> hold(lock_);
    std::fflush(stdout);
    if (streams_.bar) {
        // The last files may have finished within the redraw limit, so the final count is drawn
        // regardless of it; the newline then keeps the summary off the bar's line.
        drawBar(false);
        std::fputs("\n", stderr);
    }
    if (!streams_.summary) return;
    // Kept pictures are named only when there are some: "3 files: 2 pictures written, 1 kept, 0
    // refused".
    const std::string kept = kept_ ? ", " + std::to_string(kept_) + " kept" : "";
    std::fprintf(stderr, "%zu %s: %zu %s %s%s, %zu refused\n", total_, total_ == 1 ? "file" : "files", written_,
                 written_ == 1 ? "picture" : "pictures", dryRun ? "to write (a dry run)" : "written", kept.c_str(),
                 refused_);
}
