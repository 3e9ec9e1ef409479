/*
 * Replaces the test framework's result printer with a wrapper that passes events on to it, except
 * for the results of single checks, which the wrapper prints itself.
 * printFailuresWithoutTheDebugger takes the default printer out of the listener list, wraps it and
 * appends the wrapper. The same wrapper stays reachable through failurePrinter, so a test can hand
 * it a result directly.
 */
#include "win/failure_printer.h"

#include <cstdio>
#include <memory>

namespace {

// Every event but a test's failures goes to the framework's printer.
class FailurePrinter : public testing::TestEventListener {
public:
    // Takes ownership of the printer, so it must already be released from the listener list, or it
    // would be deleted twice.
    explicit FailurePrinter(testing::TestEventListener* printer) : printer_(printer) {}

    void OnTestProgramStart(const testing::UnitTest& u) override { printer_->OnTestProgramStart(u); }
    void OnTestIterationStart(const testing::UnitTest& u, int i) override { printer_->OnTestIterationStart(u, i); }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override { printer_->OnEnvironmentsSetUpStart(u); }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override { printer_->OnEnvironmentsSetUpEnd(u); }
    // The framework's printer takes a suite's start and end under one of
    // the two names, by how the framework was built: both go on.
    void OnTestSuiteStart(const testing::TestSuite& s) override { printer_->OnTestSuiteStart(s); }
    void OnTestCaseStart(const testing::TestCase& s) override { printer_->OnTestCaseStart(s); }
    void OnTestStart(const testing::TestInfo& t) override { printer_->OnTestStart(t); }
    void OnTestDisabled(const testing::TestInfo& t) override { printer_->OnTestDisabled(t); }
    // Fatal and non-fatal failures both print as "Failure"; successes print nothing.
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (result.type() == testing::TestPartResult::kSuccess) return;
        const char* kind = result.type() == testing::TestPartResult::kSkip ? "Skipped" : "Failure";
        // The file name is null when the place of a failure is not known, and must not reach %s.
        if (result.file_name())
            std::printf("%s:%d: %s\n%s\n", result.file_name(), result.line_number(), kind, result.message());
        else
            std::printf("unknown file: %s\n%s\n", kind, result.message());
        // Flushed at once, so the text is out even if the process ends right after.
        std::fflush(stdout);
    }
    void OnTestEnd(const testing::TestInfo& t) override { printer_->OnTestEnd(t); }
    void OnTestSuiteEnd(const testing::TestSuite& s) override { printer_->OnTestSuiteEnd(s); }
    void OnTestCaseEnd(const testing::TestCase& s) override { printer_->OnTestCaseEnd(s); }
    void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override { printer_->OnEnvironmentsTearDownStart(u); }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override { printer_->OnEnvironmentsTearDownEnd(u); }
    void OnTestIterationEnd(const testing::UnitTest& u, int i) override { printer_->OnTestIterationEnd(u, i); }
    void OnTestProgramEnd(const testing::UnitTest& u) override { printer_->OnTestProgramEnd(u); }

private:
    std::unique_ptr<testing::TestEventListener> printer_;
};

// Does not own: once appended, the listener list deletes the wrapper, and the wrapper its printer.
FailurePrinter* installed = nullptr;

}  // namespace

void printFailuresWithoutTheDebugger(testing::TestEventListeners& listeners) {
    // Release hands ownership over and clears the default printer, so a second call gets null here
    // and leaves the first wrapper in place.
    testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    if (!printer) return;
    installed = new FailurePrinter(printer);
    listeners.Append(installed);
}

testing::TestEventListener* failurePrinter() { return installed; }
