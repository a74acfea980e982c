// The scenario language's words: splitting a line into words, numbers and
// their texts, and reading the words of one line with clear messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::scenario {

struct Token {
    std::string text;
    bool quoted = false;
};

// Malformed input; `what` is already "FILE:LINE: message".
struct ScenarioSyntaxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "FILE:LINE: ", the start of every message about a line.
std::string where(const std::string& file, int line);

// Splits a line into words. A `#` that starts a word begins a comment unless
// a digit follows it: `#3` addresses the third element, `QUADRAX#2` is a name.
std::vector<Token> tokenize(const std::string& line, const std::string& at);

// Decimal or 0x-hex whole numbers; any finite decimal number.
std::optional<int64_t> parseInteger(const std::string& s);
std::optional<double> parseNumber(const std::string& s);

// Shortest text that reads back as the same double.
std::string formatNumber(double v);
std::string formatHex(uint32_t v);

// A text as a scenario would write it, so a failure message can be copied back.
std::string quote(const std::string& s);

// What the lines of a file being checked share (named points, the folder of
// the file); see step.h.
struct Script;

// The words of one line, taken in order.
class LineReader {
public:
    LineReader(std::vector<Token> tokens, std::string at, Script& script)
        : tokens_(std::move(tokens)), at_(std::move(at)), script_(&script) {}

    // The message shows input bytes as quote() does (see printable.h).
    [[noreturn]] void fail(const std::string& what) const;
    const std::string& at() const { return at_; }
    Script& script() const { return *script_; }

    bool atEnd() const { return next_ >= tokens_.size(); }
    const Token& peek() const { return tokens_[next_]; }

    const Token& take(const char* what);
    std::string word(const char* what);
    std::string text(const char* what);
    // A path or value: quoted or not.
    std::string any(const char* what) { return take(what).text; }
    int64_t integer(const char* what, int64_t lo, int64_t hi);
    double number(const char* what);
    bool accept(const char* keyword);
    void keyword(const char* keyword);
    void end();

private:
    std::vector<Token> tokens_;
    std::string at_;
    Script* script_;
    std::size_t next_ = 0;
};

}  // namespace host::scenario
