/*
 * Builds one JSON object field by field: each call appends to `fields` and returns the record, so
 * that calls chain, and line() closes the object. Keys are written unescaped, so they must be
 * plain text.
 */
#include "cli/json_record.h"

#include "cli/text_escapes.h"

namespace {

void addKey(std::string& fields, const std::string& key) {
    if (!fields.empty()) fields += ", ";
    fields += "\"" + key + "\": ";
}

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The high four bits come first: byte 0xE9 gives "e9".
    for (const unsigned char c : bytes) hex += digits[c >> 4], hex += digits[c & 15];
    return hex;
}

}  // namespace

JsonRecord& JsonRecord::text(const char* key, const std::string& value) {
    addKey(fields, key);
    fields += "\"" + jsonText(value) + "\"";
    if (!isUtf8(value)) {
        addKey(fields, std::string(key) + "_hex");
        fields += "\"" + hexOf(value) + "\"";
    }
    return *this;
}

JsonRecord& JsonRecord::number(const char* key, uint64_t value) {
    addKey(fields, key);
    fields += std::to_string(value);
    return *this;
}

JsonRecord& JsonRecord::null(const char* key) {
    addKey(fields, key);
    fields += "null";
    return *this;
}
