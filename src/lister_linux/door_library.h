#pragma once

// The function of that name in the door for the process's toolkit,
// Mirel-gtk.so or Mirel-qt.so from this module's own folder, loaded at the
// first call that needs it and kept to the end of the process (its widgets
// and types live as long). Null in a process running neither toolkit (asked
// again next time: a host may start its toolkit later), or when the door is
// missing or fails to load.
void* doorFunction(const char* name);

// The loaded door's function of that name, or null; never loads a door.
void* loadedDoorFunction(const char* name);
