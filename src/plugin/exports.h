#pragma once
#include <windows.h>

// The host's lister interface. The 32-bit build uses the standard-call
// convention; Mirel.def exports the undecorated names.
extern "C" {
HWND __stdcall ListLoadW(HWND parentWindow, wchar_t* fileToLoad, int showFlags);
HWND __stdcall ListLoad(HWND parentWindow, char* fileToLoad, int showFlags);
int __stdcall ListSendCommand(HWND listWindow, int command, int parameter);
void __stdcall ListGetDetectString(char* buffer, int bufferSize);
HBITMAP __stdcall ListGetPreviewBitmapW(wchar_t* fileToLoad, int width, int height, char* contentBuffer,
                                        int contentBufferLength);
HBITMAP __stdcall ListGetPreviewBitmap(char* fileToLoad, int width, int height, char* contentBuffer,
                                       int contentBufferLength);
}

// The host's display flags and commands that the module reads.
constexpr int lcp_fittowindow = 2;
constexpr int lcp_fitlargeronly = 0x20;
constexpr int lc_copy = 1;
constexpr int lc_newparams = 2;
constexpr int LISTPLUGIN_OK = 0;
constexpr int LISTPLUGIN_ERROR = 1;

