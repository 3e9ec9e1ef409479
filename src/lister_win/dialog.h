#pragma once
#include <windows.h>

// Binds a modal dialog made from resource N to an object of a derived class:
// the object rides in the dialog's user data from WM_INITDIALOG on.
template <int N>
class Dialog {
public:
    virtual ~Dialog() {}
    virtual bool initDialog() = 0;
    virtual bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            auto* self = reinterpret_cast<Dialog*>(lParam);
            self->dialogWindow = window;
            self->initialised = false;
            SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
            return self->initDialog() ? TRUE : FALSE;
        }
        auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self) return FALSE;
        return self->handleMessage(message, wParam, lParam) ? TRUE : FALSE;
    }

    static constexpr int resource = N;

protected:
    HWND dialogWindow = nullptr;
    HWND ownerWindow = nullptr;
    bool initialised = false;
};
