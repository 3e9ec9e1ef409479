#pragma once
// Every build assumes SSE2; wider instructions are used only where the
// processor and the OS say they work.
bool cpuHasAvx2();
// AVX-512 Foundation and Byte/Word, with the OS's support.
bool cpuHasAvx512Bw();
// AVX-512 VBMI (byte permutes across a whole register) besides Byte/Word.
bool cpuHasAvx512Vbmi();

// The instruction sets in the order each one's processors have the ones before.
enum class CpuLevel { sse2, avx2, avx512Bw, avx512Vbmi };

// The widest level the answers above allow: the processor's, unless limited.
CpuLevel cpuLevel();
// Makes the answers above those of a processor of at most `widest`, so that
// tests and fuzzing reach the kernels older processors run. A level wider
// than this processor's gives its own: no kernel runs where it cannot.
void limitCpuLevel(CpuLevel widest);
