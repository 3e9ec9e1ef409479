/*
 * On process attach, keeps the module's instance handle and fills the row offset table, unless
 * failed settings refuse the load first.
 */
#include <windows.h>

#include "formats/row_offset_table.h"
#include "plugin/module.h"
#include "settings/config_file.h"

HINSTANCE moduleInstance;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        moduleInstance = instance;
        if (!initSettings(instance)) return FALSE;
        fillRowOffsetTable();
    }
    return TRUE;
}
