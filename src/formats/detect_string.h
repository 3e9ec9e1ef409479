#pragma once

// The file sizes the host should offer us: every accepted size and, except for
// the snapshots, the same size behind a 17-byte Hobeta header.
constexpr char DetectString[] =
    "SIZE=6912|SIZE=6144|SIZE=6913|SIZE=6929|SIZE=6161|SIZE=6930|SIZE=18432|SIZE=18449|"
    "SIZE=13824|SIZE=13841|SIZE=12288|SIZE=12305|SIZE=49179|SIZE=131103";
