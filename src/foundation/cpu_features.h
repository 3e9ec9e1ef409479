#pragma once
// Every build assumes SSE2; wider instructions are used only where the
// processor and the OS say they work.
bool cpuHasAvx2();
