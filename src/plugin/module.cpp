#include <windows.h>

#include "formats/row_offset_table.h"

HINSTANCE moduleInstance;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        moduleInstance = instance;
        fillRowOffsetTable();
    }
    return TRUE;
}
