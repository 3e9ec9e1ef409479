#pragma once
// An output written so that its name never shows a part of it: the bytes go
// to a file without a name (Linux), or to a temporary name beside it made by
// this call alone, which then takes the output's name in one step.
#include <cstddef>
#include <cstdint>
#include <string>

// What the temporary names of outputs hold between their own name and a number.
constexpr const char TemporaryMark[] = ".mirel-part";

enum class OutputWrite { written, exists, failed };

// Writes the block as `path`. Without `replace`, a name already taken (by a
// file, a folder or a link, dangling or not) is left as it is: `exists`.
// With it, what stands there gives way, a link itself and never the file
// behind it. `failed` says why in `error`; no temporary is left either way.
OutputWrite writeOutputAt(const std::string& path, const uint8_t* block, size_t bytes, bool replace, std::string& error);

// A thumbnail as `path`: into the empty file that stands there (a thumbnail
// service's, which it reads through its own handle), else as writeOutputAt
// with `replace`. A failed write leaves that file empty, as it was.
OutputWrite writeThumbnailAt(const std::string& path, const uint8_t* block, size_t bytes, std::string& error);
