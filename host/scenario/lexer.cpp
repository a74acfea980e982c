/*
 * Splits one scenario line into tokens and hands them out one at a time, with every message
 * starting with the line's "FILE:LINE: " prefix. tokenize walks the line, skipping blanks,
 * stopping at a comment, and reading quoted text through readQuoted with its escapes. LineReader
 * then gives out tokens in order through take, and word, text, integer and number add their own
 * checks on top. parseInteger and parseNumber do the numeric work. quote writes text back in the
 * escaped form readQuoted reads. Every fault is thrown as ScenarioSyntaxError, with its text
 * passed through printable.
 */
#include "host/scenario/lexer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "host/printable.h"

namespace host::scenario {

std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

namespace {

// Returns the value of one hex digit in either case, or -1, so callers can test a pair of digits
// with >= 0.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one quoted text starting after its opening quote; `\"`, `\\` and
// `\xHH` are escapes (the last for the panel's 8-bit characters such as the
// bullet 0x95), any other backslash stands for itself.
std::string readQuoted(const std::string& line, std::size_t& i, const std::string& at) {
    std::string text;
    while (i < line.size() && line[i] != '"') {
        char c = line[i++];
        // A backslash that is the line's last character is kept as itself; the loop then ends and
        // the missing closing quote is reported.
        if (c != '\\' || i >= line.size()) {
            text += c;
            continue;
        }
        char e = line[i];
        if (e == '"' || e == '\\') {
            text += e;
            ++i;
        } else if (e == 'x' && i + 2 < line.size() && hexDigit(line[i + 1]) >= 0 && hexDigit(line[i + 2]) >= 0) {
            text += static_cast<char>(hexDigit(line[i + 1]) * 16 + hexDigit(line[i + 2]));
            i += 3;
        } else {
            // The backslash is kept and the character after it is read on the next pass, so `\n`
            // stays two characters.
            text += c;
        }
    }
    if (i >= line.size()) throw ScenarioSyntaxError(printable(at + "unterminated quoted text"));
    ++i;  // the closing quote
    return text;
}

}  // namespace

std::vector<Token> tokenize(const std::string& line, const std::string& at) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (true) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i >= line.size()) break;
        // A `#` ends the line only where a token would start. Inside a word it is kept, because
        // the word loop never checks for it. So `# note` is a comment, while `#3` and `QUADRAX#2`
        // are tokens.
        if (line[i] == '#' && !(i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) break;
        Token token;
        if (line[i] == '"') {
            ++i;
            token.text = readQuoted(line, i, at);
            token.quoted = true;
            // Rejects `"a"b`, so a closing quote always ends its token.
            if (i < line.size() && !blank(line[i]))
                throw ScenarioSyntaxError(printable(at + "a quoted text must be followed by a blank"));
        } else {
            while (i < line.size() && !blank(line[i])) {
                if (line[i] == '"') throw ScenarioSyntaxError(printable(at + "a quote inside a word"));
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::optional<int64_t> parseInteger(const std::string& s) {
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    int base = 10;
    bool negative = false;
    if (begin < end && (*begin == '-' || *begin == '+')) {
        negative = *begin == '-';
        ++begin;
    }
    // The prefix counts only when at least one digit follows "0x". "0x" alone stays base 10, and
    // from_chars then stops at the `x`, so it fails. The sign comes before the prefix: "-0x10"
    // gives -16.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    // Rejects an empty digit run, overflow, trailing characters, and magnitudes above INT64_MAX,
    // so INT64_MIN itself cannot be written. from_chars into an unsigned value also refuses a
    // second sign such as "--5".
    if (begin == end || ec != std::errc() || ptr != end || value > uint64_t(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    return negative ? -int64_t(value) : int64_t(value);
}

std::optional<double> parseNumber(const std::string& s) {
    // Whole numbers are tried first, so "0x10" reads as 16.0. std::from_chars for double takes a
    // leading '-' but not '+', hence the skip below. It does accept "inf" and "nan", which the
    // isfinite test turns away.
    if (auto i = parseInteger(s)) return double(*i);
    const char* begin = s.data();
    if (!s.empty() && s[0] == '+') ++begin;
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string formatNumber(double v) {
    char buffer[64];
    // std::to_chars with no format or precision gives the shortest text that reads back as the
    // same double. "?" is returned only if the buffer is too small.
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("?");
}

std::string formatHex(uint32_t v) {
    char buffer[16];
    // Pads to at least six upper-case digits: 0x1F gives "0x00001F". Wider values take up to eight
    // digits, which still fit in the buffer.
    std::snprintf(buffer, sizeof buffer, "0x%06X", v);
    return buffer;
}

std::string quote(const std::string& s) {
    std::string q = "\"";
    // Mirrors readQuoted, so tokenize reads the output back to the same bytes. A text holding the
    // four characters `\x41` becomes `\\x41` and reads back unchanged.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            q += '\\';
            q += char(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            q += hex;
        } else {
            q += char(c);
        }
    }
    return q + "\"";
}

void LineReader::fail(const std::string& what) const { throw ScenarioSyntaxError(printable(at_ + what)); }

// Every reader goes through take, so none can read past the last token; a missing word is reported
// with the caller's description.
const Token& LineReader::take(const char* what) {
    if (atEnd()) fail(std::string("missing ") + what);
    return tokens_[next_++];
}

std::string LineReader::word(const char* what) {
    const Token& t = take(what);
    if (t.quoted) fail(std::string("expected ") + what + " as a plain word, got " + quote(t.text));
    return t.text;
}

std::string LineReader::text(const char* what) {
    const Token& t = take(what);
    if (!t.quoted) fail(std::string("expected ") + what + " in quotes, got '" + t.text + "'");
    return t.text;
}

int64_t LineReader::integer(const char* what, int64_t lo, int64_t hi) {
    std::string w = word(what);
    auto v = parseInteger(w);
    if (!v) fail(std::string("expected ") + what + " (a whole number), got '" + w + "'");
    // The range is inclusive at both ends. The message shows the word as written, for example
    // "0x1FF".
    if (*v < lo || *v > hi)
        fail(std::string(what) + " " + w + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    return *v;
}

double LineReader::number(const char* what) {
    std::string w = word(what);
    auto v = parseNumber(w);
    if (!v) fail(std::string("expected ") + what + " (a number), got '" + w + "'");
    return *v;
}

bool LineReader::accept(const char* keyword) {
    // Only a plain token matches, so a quoted "off" is not the keyword. A mismatch consumes
    // nothing, so a caller can try further alternatives.
    if (atEnd() || peek().quoted || peek().text != keyword) return false;
    ++next_;
    return true;
}

void LineReader::keyword(const char* keyword) {
    if (!accept(keyword)) fail(std::string("expected '") + keyword + "'" + (atEnd() ? "" : ", got '" + peek().text + "'"));
}

// Any token left over after a command has read its words is an error, not something silently
// ignored.
void LineReader::end() {
    if (!atEnd()) fail("unexpected '" + peek().text + "' at the end of the line");
}

}  // namespace host::scenario
