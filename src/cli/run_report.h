#pragma once
// What a run tells as it goes: the list of outputs (or JSON records) on
// standard output, refusals on standard error, the bar on standard error
// when that is a terminal, and a summary there at the end.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

#include "cli/convert_file.h"

struct ReportStreams {
    bool bar = false;            // standard error is a terminal (and the run is not quiet)
    bool list = true;            // outputs listed on standard output (not with -q)
    bool listTerminal = false;   // standard output is a terminal: the bar is lifted off each line written there
    bool json = false;           // a JSON object a line instead of the list
    bool summary = true;         // the last line on standard error (not with -q)
    unsigned barColumns = 0;     // the terminal's width, which the bar stays within; 0: unknown
};

class RunReport {
public:
    RunReport(size_t total, const ReportStreams& streams);
    // Safe from any worker.
    void finished(const std::string& input, const FileReport& report, bool dryRun);
    // The bar at its last step, and the summary.
    void end(bool dryRun);
    size_t refused() const { return refused_; }
    size_t done() const { return done_; }
    // A folder that cannot be read: a failure, told as a refused file is.
    void refusedFolder(const std::string& folder, const std::string& why);

private:
    void drawBar(bool whenDue);
    void liftBar();
    void putBar();

    std::mutex lock_;
    const ReportStreams streams_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    double lastDraw_ = -1;
    std::string bar_;  // as last drawn; empty when not on the screen
    size_t done_ = 0, total_ = 0, refused_ = 0, written_ = 0, kept_ = 0;
};
