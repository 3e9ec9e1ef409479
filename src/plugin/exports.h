#pragma once
#include <windows.h>

// The host's lister interface. The 32-bit build uses the standard-call
// convention; Mirel.def exports the undecorated names.
extern "C" {
void __stdcall ListGetDetectString(char* buffer, int bufferSize);
HBITMAP __stdcall ListGetPreviewBitmapW(wchar_t* fileToLoad, int width, int height, char* contentBuffer,
                                        int contentBufferLength);
HBITMAP __stdcall ListGetPreviewBitmap(char* fileToLoad, int width, int height, char* contentBuffer,
                                       int contentBufferLength);
}
