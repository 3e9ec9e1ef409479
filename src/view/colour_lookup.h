#pragma once
// The frame's colours of a picture of at most 16 colours, one per index: the
// frame of almost every picture is made here, so it uses the widest byte
// shuffle the processor has (the copy it is measured against uses the
// widest registers too). Indexes must be below 16.
#include <cstddef>
#include <cstdint>

using ColourLookup = void (*)(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out);

void lookUpColoursSse2(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out);
// Only where cpuHasAvx2(), and cpuHasAvx512Bw().
void lookUpColoursAvx2(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out);
void lookUpColoursAvx512(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out);

void lookUpColours(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out);

// A table of 256 whose entry a + 16 * b is the mean of entries 17a and 17b
// (mixColours): two screens' colours mixed, as Gigascreen and MultiArtist
// pictures are.
bool isMixedTable(const uint32_t* table, int32_t count);
// On a mixed table, only where cpuHasAvx2(), and cpuHasAvx512Bw().
void lookUpMixedColoursAvx2(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out);
void lookUpMixedColoursAvx512(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out);

// Any table of up to 256 colours, only where cpuHasAvx512Vbmi(), and cpuHasAvx2().
void lookUp256ColoursAvx512(const uint8_t* indexes, size_t count, const uint32_t* table, int32_t tableSize,
                            uint32_t* out);
void lookUp256ColoursAvx2(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out);

// The frame's colours from any table: the byte shuffles where the table
// allows them, byte permutes or gathers where the processor has them, a
// plain loop otherwise.
void lookUpFrameColours(const uint8_t* indexes, size_t count, const uint32_t* table, int32_t tableSize,
                        uint32_t* out);
