#include "settings/profile_text.h"

#include "foundation/utf.h"

namespace {

// One line of the text, without its end and trimmed.
struct Line {
    size_t start, end;  // the whole line, its end of line excluded
    size_t next;        // where the next line starts
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

Line lineAt(const std::string& text, size_t at) {
    size_t end = text.find('\n', at);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    return {at, end, next};
}

void trim(const std::string& text, size_t& start, size_t& end) {
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Whether text[start, end) is the ASCII name, in any case.
bool sameName(const std::string& text, size_t start, size_t end, const char16_t* name) {
    size_t i = 0;
    for (; name[i] != 0; ++i)
        if (start + i >= end || name[i] > 0x7F || lower(text[start + i]) != lower(char(name[i]))) return false;
    return start + i == end;
}

// Whether the line is a "[name]" header; the name's place, trimmed.
bool sectionHeader(const std::string& text, const Line& line, size_t& nameStart, size_t& nameEnd) {
    size_t start = line.start, end = line.end;
    trim(text, start, end);
    if (end - start < 2 || text[start] != '[' || text[end - 1] != ']') return false;
    nameStart = start + 1;
    nameEnd = end - 1;
    trim(text, nameStart, nameEnd);
    return true;
}

// The line of the section's header, or npos.
size_t findSection(const std::string& text, const char16_t* section) {
    size_t nameStart, nameEnd;
    for (size_t at = 0; at < text.size();) {
        const Line line = lineAt(text, at);
        if (sectionHeader(text, line, nameStart, nameEnd) && sameName(text, nameStart, nameEnd, section)) return at;
        at = line.next;
    }
    return std::string::npos;
}

// A line that starts another section ends the one before, even when it is no whole header.
bool startsSection(const std::string& text, const Line& line) {
    size_t start = line.start, end = line.end;
    trim(text, start, end);
    return start < end && text[start] == '[';
}

// A key line of the section: its name and value, trimmed.
struct Entry {
    Line line;
    size_t nameStart, nameEnd, valueStart, valueEnd;
};

// Calls `each` for the section's key lines, in order, until it returns false;
// returns where the section ends (after its last line that is not blank).
template <class Each>
size_t forEachEntry(const std::string& text, size_t header, Each each) {
    size_t at = lineAt(text, header).next, end = at;
    while (at < text.size()) {
        const Line line = lineAt(text, at);
        if (startsSection(text, line)) break;
        size_t start = line.start, stop = line.end;
        trim(text, start, stop);
        if (start < stop) end = line.next;
        const size_t equals = text.find('=', start);
        if (start < stop && text[start] != ';' && equals != std::string::npos && equals < stop) {
            Entry e{line, start, equals, equals + 1, stop};
            trim(text, e.nameStart, e.nameEnd);
            trim(text, e.valueStart, e.valueEnd);
            if (!each(e)) return end;
        }
        at = line.next;
    }
    return end;
}

bool findEntry(const std::string& text, const char16_t* section, const char16_t* key, Entry& found) {
    const size_t header = findSection(text, section);
    if (header == std::string::npos) return false;
    bool there = false;
    forEachEntry(text, header, [&](const Entry& e) {
        there = sameName(text, e.nameStart, e.nameEnd, key);
        if (there) found = e;
        return !there;
    });
    return there;
}

// New lines end as the file's first line does: a file made on Windows keeps "\r\n".
std::string lineEndOf(const std::string& text) {
    const size_t end = text.find('\n');
    return end != std::string::npos && end > 0 && text[end - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

bool profileString(const std::string& text, const char16_t* section, const char16_t* key, char16_t* out,
                   size_t capacity) {
    Entry e;
    return findEntry(text, section, key, e) && toUtf16(text, e.valueStart, e.valueEnd, out, capacity);
}

int32_t profileInt(const std::string& text, const char16_t* section, const char16_t* key, int32_t fallback) {
    Entry e;
    if (!findEntry(text, section, key, e)) return fallback;
    size_t i = e.valueStart;
    const bool negative = i < e.valueEnd && text[i] == '-';
    if (i < e.valueEnd && (text[i] == '-' || text[i] == '+')) ++i;
    uint32_t value = 0;
    for (; i < e.valueEnd && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + uint32_t(text[i] - '0');
    return negative ? int32_t(0u - value) : int32_t(value);
}

size_t profileSection(const std::string& text, const char16_t* section, char16_t* out, size_t capacity) {
    const size_t header = findSection(text, section);
    if (header == std::string::npos || capacity < 2) return 0;
    size_t n = 0;
    bool fits = true;
    // Each line as "name=value", without the spaces around either.
    auto append = [&](size_t start, size_t end) {
        fits = fits && toUtf16(text, start, end, out + n, capacity - 1 - n);
        if (fits)
            while (out[n] != 0) ++n;
    };
    forEachEntry(text, header, [&](const Entry& e) {
        append(e.nameStart, e.nameEnd);
        fits = fits && n + 1 < capacity - 1;
        if (fits) out[n++] = '=';
        append(e.valueStart, e.valueEnd);
        if (fits) ++n;  // past the line's 0
        return fits;
    });
    if (!fits) return 0;
    out[n] = 0;
    return n;
}

std::vector<std::u16string> profileSectionNames(const std::string& text) {
    std::vector<std::u16string> names;
    size_t nameStart, nameEnd;
    for (size_t at = 0; at < text.size();) {
        const Line line = lineAt(text, at);
        if (sectionHeader(text, line, nameStart, nameEnd)) {
            std::u16string name(nameEnd - nameStart + 1, u'\0');
            if (toUtf16(text, nameStart, nameEnd, &name[0], name.size())) names.push_back(name.c_str());
        }
        at = line.next;
    }
    return names;
}

void setProfileString(std::string& text, const char16_t* section, const char16_t* key, const char16_t* value) {
    Entry e;
    if (findEntry(text, section, key, e)) {
        // The name as the file spells it.
        const std::string name = text.substr(e.nameStart, e.nameEnd - e.nameStart);
        const size_t end = e.line.end > e.line.start && text[e.line.end - 1] == '\r' ? e.line.end - 1 : e.line.end;
        text.replace(e.line.start, end - e.line.start, name + "=" + toUtf8(value));
        return;
    }
    const std::string lineEnd = lineEndOf(text);
    const std::string line = toUtf8(key) + "=" + toUtf8(value) + lineEnd;
    const size_t header = findSection(text, section);
    if (header == std::string::npos) {
        if (!text.empty() && text.back() != '\n') text += lineEnd;
        text += "[" + toUtf8(section) + "]" + lineEnd + line;
        return;
    }
    const size_t end = forEachEntry(text, header, [](const Entry&) { return true; });
    const size_t at = end > lineAt(text, header).next ? end : lineAt(text, header).next;
    // A last line without its end gets one before the new line.
    const std::string before = at > 0 && text[at - 1] != '\n' ? lineEnd : "";
    text.insert(at, before + line);
}
