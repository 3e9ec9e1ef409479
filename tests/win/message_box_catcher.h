#pragma once
// Catches the message boxes that code on the calling thread shows, as the
// user would see them: a thread-local CBT hook reads each box's caption and
// text when it activates and closes it.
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

// Runs `body` on a new thread that catches its own boxes; returns the
// thread's exit code (10 after fatalError) and the boxes it showed.
struct ThreadOutcome {
    DWORD exitCode;
    std::vector<CaughtBox> boxes;
};
ThreadOutcome runOnCatchingThread(void (*body)(void*), void* context);

std::wstring systemText(DWORD code);
std::wstring widen(const char* text);
