#pragma once
#include <windows.h>

#include "view/lister_interface.h"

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


