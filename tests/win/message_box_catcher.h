#pragma once
// Catches the message boxes that code on the calling thread shows, as the
// user would see them: a thread-local CBT hook reads each box's caption and
// text when it activates and closes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

struct CaughtBox {
    std::wstring caption;
    std::wstring text;
    HWND owner;
};

// The boxes go straight into `caught`, so that they survive a thread that
// ExitThread ends without running destructors.
class MessageBoxCatcher {
public:
    explicit MessageBoxCatcher(std::vector<CaughtBox>& caught);
    ~MessageBoxCatcher();
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam);

    HHOOK hook_;
    MessageBoxCatcher* previous_;
    std::vector<CaughtBox>& caught_;
};

// While one lives, the test answers this thread's boxes itself (a script
// that acts while a box is up), and they are not unexpected.
class BoxesAnsweredByTheTest {
public:
    BoxesAnsweredByTheTest();
    ~BoxesAnsweredByTheTest();
    BoxesAnsweredByTheTest(const BoxesAnsweredByTheTest&) = delete;
    BoxesAnsweredByTheTest& operator=(const BoxesAnsweredByTheTest&) = delete;
};

// Makes every message box on the test thread that no catcher expects fail
// the running test at once, with its caption and text, and closes it: a
// test never waits on a box that nobody answers.
void failOnUnexpectedBoxes(testing::TestEventListeners& listeners);

// Runs `body` on a new thread that catches its own boxes; returns the
// thread's exit code (10 after fatalError) and the boxes it showed.
struct ThreadOutcome {
    DWORD exitCode;
    std::vector<CaughtBox> boxes;
};
ThreadOutcome runOnCatchingThread(void (*body)(void*), void* context);

std::wstring systemText(DWORD code);
std::wstring widen(const char* text);
