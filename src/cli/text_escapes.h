#pragma once
// Names as bytes from the file system, made safe for where they are written.
#include <string>

// The name as a terminal may show it: control characters (C0, DEL, C1), the
// marks that reorder text on screen, and bytes that are no UTF-8 are written
// \xHH (a character's UTF-8 bytes each so), so a name cannot move the
// cursor, change colours or hide what follows it.
std::string terminalText(const std::string& name);

// The bytes as the inside of a JSON string: UTF-8 kept, " \ and control
// characters escaped, and each byte that is no UTF-8 written as U+FFFD.
std::string jsonText(const std::string& bytes);

// Whether the bytes are UTF-8 as a whole (jsonText then keeps them exactly).
bool isUtf8(const std::string& bytes);
