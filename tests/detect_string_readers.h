#pragma once
// How each host we know reads a lister plug-in's detect string, written from
// the hosts' own sources and help, so that a test can ask every host whether
// it would offer a file to the plug-in. Each reader also says when it misread
// the string: an operator left without operands, values left over, or a
// comparison or `&`/`|` given the wrong kind of value.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

// What a host knows of a file before it loads a plug-in: its name, its size
// and (when the host reads bytes) its first 8192 bytes at most.
struct OfferedFile {
    std::string name;
    uint64_t size;
    std::vector<uint8_t> head;
};

struct HostVerdict {
    bool offered;
    bool misread;
};

// The extension as both hosts take it: after the last dot, none for a name
// whose only dot is its first character.
inline std::string upperExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

inline bool decimal(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// ---- Double Commander (src/udetectstr.pas, TParserControl) ----------------

enum class DoubleCommander { v1_0, v1_1 };

namespace dc_detect {

struct Token {
    enum Kind { symbol, open, close, operand } kind;
    char op;  // = # < > & | !
    std::string data;
};

inline bool isOperator(char c) { return std::string("=#!&<>|").find(c) != std::string::npos; }
inline bool isOperand(char c) { return std::string("=#!&<>|() ").find(c) == std::string::npos; }

inline void replaceAll(std::string& text, const std::string& from, const std::string& to, bool ignoreCase) {
    auto fold = [&](std::string s) {
        if (ignoreCase)
            for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string folded = fold(text), key = fold(from);
    std::string out;
    size_t at = 0;
    for (size_t found; (found = folded.find(key, at)) != std::string::npos; at = found + from.size())
        out += text.substr(at, found - at) + to;
    text = out + text.substr(at);
}

// ProcessString: the textual rewrites, then one token per operator,
// bracket or operand; spaces between them are passed over.
inline std::vector<Token> tokens(std::string s, DoubleCommander version) {
    replaceAll(s, "!=", "#", false);
    replaceAll(s, "MULTIMEDIA", "true", true);
    replaceAll(s, "FORCE", "false", true);  // the viewer asks with FORCE off
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '!' && s[i + 1] != '=') s.replace(i, 1, "NOT!"), i += 3;
    s = "(" + s + ")";
    std::vector<Token> out;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '(' || c == ')') {
            out.push_back({c == '(' ? Token::open : Token::close, 0, std::string()});
            ++i;
        } else if (isOperator(c)) {
            out.push_back({Token::symbol, c, std::string()});
            ++i;
        } else if (isOperand(c)) {
            std::string data;
            if (version == DoubleCommander::v1_0) {
                // Never the string's last character, at most 20 kept: the
                // cursor moves on by what was kept.
                for (size_t k = i; k + 1 < s.size() && isOperand(s[k]); ++k)
                    if (data.size() < 20) data += s[k];
            } else if (c == '"') {
                data = "\"";
                for (size_t k = i + 1; k < s.size(); ++k)
                    if ((data += s[k]), s[k] == '"') break;
            } else {
                for (size_t k = i; k < s.size() && isOperand(s[k]); ++k) data += s[k];
            }
            out.push_back({Token::operand, 0, data});
            i += data.size();
        } else {
            ++i;
        }
    }
    return out;
}

inline int precedence(const Token& t, DoubleCommander version) {
    if (t.kind != Token::symbol) return -1;  // a bracket's operator field is empty
    if (t.op == '|') return version == DoubleCommander::v1_0 ? 1 : 0;
    return t.op == '&' ? 1 : 2;
}

// ConvertInfixToPostfix; an operator met with an empty stack is dropped,
// and what is left on the stack at the end is never output.
inline std::vector<Token> postfix(const std::vector<Token>& input, DoubleCommander version, bool& misread) {
    std::vector<Token> output, stack;
    for (const Token& t : input) {
        if (t.kind == Token::operand) {
            output.push_back(t);
        } else if (t.kind == Token::open) {
            stack.push_back(t);
        } else if (t.kind == Token::symbol) {
            if (stack.empty()) {
                misread = true;
                continue;
            }
            while (!stack.empty() && precedence(stack.back(), version) >= precedence(t, version))
                output.push_back(stack.back()), stack.pop_back();
            stack.push_back(t);
        } else if (!stack.empty()) {
            while (!stack.empty() && stack.back().kind != Token::open) output.push_back(stack.back()), stack.pop_back();
            if (!stack.empty()) stack.pop_back();
        }
    }
    misread = misread || !stack.empty();
    return output;
}

inline bool isBoolean(const std::string& s) { return s == "true" || s == "false"; }
inline std::string boolean(bool b) { return b ? "true" : "false"; }

// MatchesMask as the hosts call it: `*` and `?`, letter case ignored.
inline bool matchesMask(const std::string& text, size_t t, const std::string& mask, size_t m) {
    if (m == mask.size()) return t == text.size();
    if (mask[m] == '*') {
        for (size_t from = t; from <= text.size(); ++from)
            if (matchesMask(text, from, mask, m + 1)) return true;
        return false;
    }
    return t < text.size() &&
           (mask[m] == '?' || std::toupper(static_cast<unsigned char>(text[t])) ==
                                  std::toupper(static_cast<unsigned char>(mask[m]))) &&
           matchesMask(text, t + 1, mask, m + 1);
}

// Calculate. FIND and FINDI (1.1) are not modelled: the string uses neither.
inline std::string calculate(const OfferedFile& file, const std::string& left, const std::string& right, char op,
                             DoubleCommander version, bool& misread) {
    std::string upper = left;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (left == "NOT" && isBoolean(right)) return boolean(right != "true");
    if (op == '&' || op == '|') {
        if (!isBoolean(left) || !isBoolean(right)) return misread = true, "false";
        return boolean(op == '&' ? left == "true" && right == "true" : left == "true" || right == "true");
    }
    if (isBoolean(left) || isBoolean(right)) return misread = true, "false";
    if (version == DoubleCommander::v1_1 && upper.size() >= 2 && upper.front() == '[' && upper.back() == ']') {
        // Compared whatever the operator, within the bytes read.
        int64_t index, value;
        if (!decimal(upper.substr(1, upper.size() - 2), index) || index >= int64_t(file.head.size())) return "false";
        if (right.size() > 2 && right.front() == '"' && right.back() == '"')
            value = static_cast<unsigned char>(right[1]);
        else if (!decimal(right, value))
            return "false";
        return boolean(file.head[size_t(index)] == value);
    }
    if (upper == "EXT" && (op == '=' || op == '#'))
        return boolean(matchesMask("\"" + upperExtension(file.name) + "\"", 0, right, 0) == (op == '='));
    int64_t size;
    if (upper == "SIZE" && decimal(right, size)) {
        const int64_t have = int64_t(file.size);
        return boolean(op == '=' ? have == size : op == '#' ? have != size : op == '<' ? have < size : have > size);
    }
    return "false";
}

}  // namespace dc_detect

// TParserControl.TestFileResult: the postfix run on a stack; the answer is
// the bottom value.
inline HostVerdict doubleCommanderReads(const std::string& detect, const OfferedFile& file, DoubleCommander version) {
    using namespace dc_detect;
    bool misread = false;
    std::vector<std::string> stack;
    for (const Token& t : postfix(tokens(detect, version), version, misread)) {
        if (t.kind == Token::operand) {
            stack.push_back(t.data);
        } else if (stack.size() > 1) {
            const std::string right = stack.back();
            stack.pop_back();
            stack.back() = calculate(file, stack.back(), right, t.op, version, misread);
        } else {
            misread = true;
        }
    }
    return {!stack.empty() && stack[0] == "true", misread || stack.size() != 1};
}

// ---- Total Commander (lister help, ListGetDetectString) -------------------
// Operands EXT (upper case), SIZE, FORCE, MULTIMEDIA, [n] (a byte of the
// first 8192), numbers and quoted strings; = != < >, & |, ! and brackets.
// The help gives `&` and `|` no precedence, so this reader refuses them
// mixed without brackets, and a comparison of values of different kinds.

namespace tc_detect {

struct Value {
    enum Kind { number, text, missing } kind;
    int64_t n;
    std::string s;
};

struct Reader {
    const std::string& in;
    const OfferedFile& file;
    size_t at = 0;
    bool misread = false;

    void skipSpaces() {
        while (at < in.size() && in[at] == ' ') ++at;
    }
    bool take(const std::string& what) {
        skipSpaces();
        if (in.compare(at, what.size(), what) != 0) return false;
        at += what.size();
        return true;
    }
    Value value() {
        skipSpaces();
        if (take("\"")) {
            const size_t end = in.find('"', at);
            if (end == std::string::npos) return misread = true, Value{Value::missing, 0, ""};
            const std::string s = in.substr(at, end - at);
            at = end + 1;
            return {Value::text, 0, s};
        }
        if (take("EXT")) return {Value::text, 0, upperExtension(file.name)};
        if (take("SIZE")) return {Value::number, int64_t(file.size), ""};
        if (take("FORCE")) return {Value::number, 0, ""};
        if (take("MULTIMEDIA")) return {Value::number, 1, ""};
        const bool byte = take("[");
        size_t end = at;
        while (end < in.size() && std::isdigit(static_cast<unsigned char>(in[end]))) ++end;
        int64_t n;
        if (!decimal(in.substr(at, end - at), n)) return misread = true, Value{Value::missing, 0, ""};
        at = end;
        if (!byte) return {Value::number, n, ""};
        if (!take("]")) misread = true;
        if (n >= 8192 || n >= int64_t(file.head.size())) return {Value::missing, 0, ""};
        return {Value::number, file.head[size_t(n)], ""};
    }
    bool compare(const Value& a, const std::string& op, const Value& b) {
        Value right = b;
        // A one-character string stands for its code when compared with a byte.
        if (a.kind == Value::number && b.kind == Value::text && b.s.size() == 1)
            right = {Value::number, static_cast<unsigned char>(b.s[0]), ""};
        if (a.kind == Value::missing || right.kind == Value::missing) return false;
        if (a.kind != right.kind) return misread = true, false;
        const int order = a.kind == Value::number ? (a.n < right.n ? -1 : a.n > right.n) : a.s.compare(right.s);
        return op == "=" ? order == 0 : op == "!=" ? order != 0 : op == "<" ? order < 0 : order > 0;
    }
    bool term() {
        if (take("!")) return !term();
        if (take("(")) {
            const bool inside = expression();
            if (!take(")")) misread = true;
            return inside;
        }
        const Value a = value();
        for (const char* op : {"!=", "=", "<", ">"})
            if (take(op)) return compare(a, op, value());
        return a.kind == Value::number && a.n != 0;
    }
    bool expression() {
        bool result = term();
        char joined = 0;
        for (;;) {
            const char op = take("&") ? '&' : take("|") ? '|' : 0;
            if (!op) return result;
            if (joined && joined != op) misread = true;
            joined = op;
            const bool next = term();
            result = op == '&' ? result && next : result || next;
        }
    }
};

}  // namespace tc_detect

inline HostVerdict totalCommanderReads(const std::string& detect, const OfferedFile& file) {
    tc_detect::Reader reader{detect, file};
    const bool offered = reader.expression();
    reader.skipSpaces();
    return {offered, reader.misread || reader.at != detect.size()};
}
