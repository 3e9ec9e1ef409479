#pragma once
// Every build assumes SSE2; wider instructions are used only where the
// processor and the OS say they work.
bool cpuHasAvx2();
// AVX-512 Foundation and Byte/Word, with the OS's support.
bool cpuHasAvx512Bw();
// AVX-512 VBMI (byte permutes across a whole register) besides Byte/Word.
bool cpuHasAvx512Vbmi();
