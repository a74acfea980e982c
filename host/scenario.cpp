// The scenario runner. A file is read and checked as a whole first, so a
// typing mistake on the last line never leaves a half-run panel behind; then
// its steps run in order against one Host that is created when the first
// step needs it (so `gauges`, `seed` and `fps` can still shape it).
#include "host/scenario.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/flight_model.h"
#include "host/host.h"
#include "host/keyboard.h"
#include "host/navaids.h"
#include "host/render.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Words of a line

struct Token {
    // Kept apart from the words around it, so that a quoted text never counts as a keyword, an
    // operator or a verb. For example, "AT" in quotes is a value, not the element keyword.
    std::string text;
    // True when the word was written in quotes. LineReader::word and LineReader::text use it to
    // refuse the wrong form, and accept ignores quoted tokens.
    bool quoted = false;
};

// Malformed input; `what` is already "FILE:LINE: message".
struct ScenarioSyntaxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Builds the "FILE:LINE: " prefix that starts every syntax error and every failure message. For
// example, scn.txt and 12 give "scn.txt:12: ".
std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// Returns the value of one hexadecimal digit, or -1 for any other character. readQuoted uses the
// -1 to decide that a backslash-x is not an escape.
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
    // The characters collected so far. Escapes are already resolved, so the result holds the bytes
    // the step compares against.
    std::string text;
    while (i < line.size() && line[i] != '"') {
        char c = line[i++];
        // Plain characters, and a backslash at the very end of the line, are kept as they are. In
        // the second case the loop then ends and the unterminated error follows.
        if (c != '\\' || i >= line.size()) {
            text += c;
            continue;
        }
        char e = line[i];
        if (e == '"' || e == '\\') {
            text += e;
            ++i;
        } else if (e == 'x' && i + 2 < line.size() && hexDigit(line[i + 1]) >= 0 && hexDigit(line[i + 2]) >= 0) {
            // Two hex digits make one byte. For example, \x95 becomes the single char 0x95.
            text += static_cast<char>(hexDigit(line[i + 1]) * 16 + hexDigit(line[i + 2]));
            i += 3;
        } else {
            // Any other backslash stays in the text. The character after it is not consumed, so
            // the next round reads it as an ordinary character. For example, \n stays as a
            // backslash and an n.
            text += c;
        }
    }
    // The loop also stops when the line runs out, so a missing closing quote lands here rather
    // than at a later step.
    if (i >= line.size()) throw ScenarioSyntaxError(at + "unterminated quoted text");
    // Leaves i just past the closing quote, where tokenize expects a blank or the end of the line.
    ++i;  // the closing quote
    return text;
}

// Splits a line into words. A `#` that starts a word begins a comment unless
// a digit follows it: `#3` addresses the third element, `QUADRAX#2` is a name.
std::vector<Token> tokenize(const std::string& line, const std::string& at) {
    // Blanks are space, tab and carriage return. The last of these lets files with Windows line
    // ends tokenize the same way.
    std::vector<Token> tokens;
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (true) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i >= line.size()) break;
        // A hash only ends the line when it starts a word. A hash inside a word such as QUADRAX#2
        // is part of that word, and #3 stays a word because a digit follows.
        if (line[i] == '#' && !(i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) break;
        Token token;
        if (line[i] == '"') {
            ++i;
            // On return, i points past the closing quote.
            token.text = readQuoted(line, i, at);
            token.quoted = true;
            // Refuses text glued to a closing quote, such as "a"b, so each word's boundary stays
            // unambiguous.
            if (i < line.size() && !blank(line[i]))
                throw ScenarioSyntaxError(at + "a quoted text must be followed by a blank");
        } else {
            while (i < line.size() && !blank(line[i])) {
                // A quote may only open a word. In a word such as ab"c it is refused rather than
                // silently kept.
                if (line[i] == '"') throw ScenarioSyntaxError(at + "a quote inside a word");
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// ---------------------------------------------------------------------------
// Numbers

std::optional<int64_t> parseInteger(const std::string& s) {
    // Accepts an optional sign, then either decimal or 0x/0X hexadecimal digits. Anything else
    // left over makes the whole text invalid.
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    int base = 10;
    bool negative = false;
    if (begin < end && (*begin == '-' || *begin == '+')) {
        negative = *begin == '-';
        ++begin;
    }
    // The length test needs at least one digit after the prefix. A bare "0x" is read in base 10
    // and is then refused when from_chars stops at the x.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    uint64_t value = 0;
    // The value is read as unsigned, so a second sign such as "+-5" fails here.
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    // Magnitudes above INT64_MAX are refused for both signs, so the accepted range is
    // -INT64_MAX..INT64_MAX. Empty text and trailing characters also give nullopt.
    if (begin == end || ec != std::errc() || ptr != end || value > uint64_t(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    // The value is at most INT64_MAX here, so negating it cannot overflow.
    return negative ? -int64_t(value) : int64_t(value);
}

std::optional<double> parseNumber(const std::string& s) {
    // Whole numbers, including hex such as 0x10 (16), go through parseInteger first, because
    // from_chars for double does not read hex prefixes.
    if (auto i = parseInteger(s)) return double(*i);
    const char* begin = s.data();
    // The double form of from_chars does not take a leading plus sign, so it is skipped here.
    if (!s.empty() && s[0] == '+') ++begin;
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), value);
    // Infinities and NaN, which from_chars accepts as text, are refused, so every step number is
    // finite.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Shortest text that reads back as the same double.
std::string formatNumber(double v) {
    // to_chars without a precision gives the shortest round-trip form. For example, 0.1 prints as
    // "0.1", not 0.1000000000000000055.
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    // The "?" is only used when to_chars reports an error, such as a buffer too small for the
    // text.
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("?");
}

// Pads to at least six hex digits for text colours. For example, 255 gives "0x0000FF" and 0x123456
// gives "0x123456".
std::string formatHex(uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%06X", v);
    return buffer;
}

// A text as a scenario would write it, so a failure message can be copied back.
std::string quote(const std::string& s) {
    // The inverse of readQuoted: a quote and a backslash get a backslash, and control bytes and
    // bytes 0x7F and above become \xHH. The printed text can therefore be pasted back into a
    // scenario.
    std::string q = "\"";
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

// ---------------------------------------------------------------------------
// Steps

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// Indexed by the Op value, so the order of this table must match the order of the Op enumerators.
const char* opText(Op op) {
    static const char* const texts[] = {"==", "!=", "<", ">", "<=", ">="};
    return texts[int(op)];
}

// A parsed operator with its optional "within" tolerance. readTolerance only allows the tolerance
// with == and !=.
struct Comparison {
    Op op = Op::Eq;
    // Absent means an exact comparison for single numbers. For pairs, expectPair uses 1e-6
    // instead.
    std::optional<double> tolerance;
};

// An element of a gauge: by its position in the gauge, or by drawing order.
struct ElementAddress {
    // When order is 0, the x and y fields address the element by its position in the gauge
    // instead.
    int order = 0;  // > 0: the order-th element drawn
    int x = 0, y = 0;
};

// One expected key event. A value of 0 is also what a bare EVENT word parses to, and keysText
// omits it.
struct KeyExpectation {
    int32_t event = 0;
    int32_t value = 0;
};

// Step and Runner refer to each other through StepAction, so both are declared before either is
// defined.
struct Runner;
struct Step;
using StepAction = void (*)(Runner&, const Step&);

// One checked line. Each verb uses the fields it needs.
struct Step {
    // The scenario line number, used in every message about this step.
    int line = 0;
    // Set from the verb table. parseSet and parseExpect overwrite it while parsing, which picks
    // the token or expectation action.
    StepAction action = nullptr;
    std::string gauge;  // gauge instance name
    std::string name;  // quantity, environment variable, path, keyword
    std::string text;  // second path, value, expected text
    ElementAddress element;
    int x = 0, y = 0;
    uint32_t flags = 0;
    int64_t integer = 0;
    double number = 0.0;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    std::vector<KeyExpectation> keys;
    // Filled by the flight verbs at parse time, and run by runCommand against the host.
    std::function<void(Host&)> command;  // flight commands: what the line does to the host
    Comparison comparison;
    // Selects the second form of the verbs named here. For example, it means the gauge field is
    // unused and the ident is in integer.
    bool alternative = false;  // `picture window`, `file ... absent`, `keys empty`
};

// What the runner holds while the steps run.
struct Runner {
    // Aggregate-initialised in runScenario in declaration order, so reordering these fields
    // changes what that initialiser fills.
    std::string fileName;  // as given, for messages
    fs::path baseDir;  // the scenario's folder, for its panel and gauges paths
    fs::path outputDir;
    std::ostream& out;
    // Only read when theHost first builds the Host. Changes made after that by gauges, seed and
    // fps would have no effect, and parseScenario forbids them there.
    HostOptions hostOptions;
    // Null until the first step that uses the host, so that options set by earlier lines take
    // effect.
    std::unique_ptr<Host> host;
    // Counts every judged expectation, passed or failed, for the closing summary.
    int expectations = 0;
    int failures = 0;
    // Null unless the options ask for progress. runFly then stays silent.
    std::ostream* progress = nullptr;
};

// Creates the Host on first use with the options collected so far. Every step that touches the
// host goes through this function.
Host& theHost(Runner& r) {
    if (!r.host) r.host = std::make_unique<Host>(r.hostOptions);
    return *r.host;
}

// Looks the gauge up by instance name on each call, so a step sees the gauge of whatever panel is
// loaded at that moment.
GaugeInstance& theGauge(Runner& r, const std::string& name) {
    GaugeInstance* gauge = theHost(r).gauge(name);
    // A missing gauge is a host error, not a failed expectation: it stops the whole scenario with
    // exit code 2.
    if (!gauge) throw HostError("no gauge instance " + name + " in the loaded panel");
    return *gauge;
}

// The ident is range-checked as an int32 when parsed, so the narrowing to int keeps its value.
Window& theWindow(Runner& r, int64_t ident) {
    Window* window = theHost(r).window(int(ident));
    if (!window) throw HostError("no window with ident " + std::to_string(ident) + " in the loaded panel");
    return *window;
}

// Records the outcome of one expectation.
void judge(Runner& r, const Step& s, bool held, const std::string& expected, const std::string& actual) {
    // Each expectation counts once. Only failures print, as "expected X, got Y" with the step's
    // line.
    ++r.expectations;
    if (held) return;
    ++r.failures;
    r.out << where(r.fileName, s.line) << "expected " << expected << ", got " << actual << "\n";
}

bool compareNumbers(double actual, const Comparison& c, double expected) {
    double tolerance = c.tolerance.value_or(0.0);
    switch (c.op) {
        case Op::Eq: return std::fabs(actual - expected) <= tolerance;
        // Written as a negated <= so that a NaN actual, for which every comparison is false,
        // counts as different.
        case Op::Ne: return !(std::fabs(actual - expected) <= tolerance);  // NaN differs from everything
        case Op::Lt: return actual < expected;
        case Op::Gt: return actual > expected;
        case Op::Le: return actual <= expected;
        case Op::Ge: return actual >= expected;
    }
    // Only reached for an Op value outside the enumerators.
    return false;
}

std::string describe(const Comparison& c, const std::string& expected) {
    // Builds the expected side of a message. For example, == with 3 and tolerance 0.5 gives "== 3
    // within 0.5".
    std::string d = std::string(opText(c.op)) + " " + expected;
    if (c.tolerance) d += " within " + formatNumber(*c.tolerance);
    return d;
}

// ---------------------------------------------------------------------------
// Reading the words of one line

class LineReader {
public:
    // Holds the tokens of one line and the "FILE:LINE: " prefix. Each read advances next_, and
    // every error is thrown with the prefix.
    LineReader(std::vector<Token> tokens, std::string at) : tokens_(std::move(tokens)), at_(std::move(at)) {}

    // Never returns. Callers rely on this to skip a return after a failed check.
    [[noreturn]] void fail(const std::string& what) const { throw ScenarioSyntaxError(at_ + what); }

    bool atEnd() const { return next_ >= tokens_.size(); }
    // Only valid when atEnd() is false. All callers test that first.
    const Token& peek() const { return tokens_[next_]; }

    // The what text names the missing word in the error, such as "missing gauge".
    const Token& take(const char* what) {
        if (atEnd()) fail(std::string("missing ") + what);
        return tokens_[next_++];
    }
    // Refuses a quoted token, so a quoted keyword or name cannot pass as a plain word.
    std::string word(const char* what) {
        const Token& t = take(what);
        if (t.quoted) fail(std::string("expected ") + what + " as a plain word, got " + quote(t.text));
        return t.text;
    }
    // Requires quotes, so an expected text can hold blanks and escapes while a bare word stays an
    // error.
    std::string text(const char* what) {
        const Token& t = take(what);
        if (!t.quoted) fail(std::string("expected ") + what + " in quotes, got '" + t.text + "'");
        return t.text;
    }
    // A path or value: quoted or not.
    std::string any(const char* what) { return take(what).text; }

    // Parses with parseInteger, so hex such as 0x48 is accepted. The value must then lie in lo..hi
    // inclusive.
    int64_t integer(const char* what, int64_t lo, int64_t hi) {
        std::string w = word(what);
        auto v = parseInteger(w);
        if (!v) fail(std::string("expected ") + what + " (a whole number), got '" + w + "'");
        if (*v < lo || *v > hi)
            fail(std::string(what) + " " + w + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
        return *v;
    }
    // Any finite decimal, or a whole number in decimal or hex.
    double number(const char* what) {
        std::string w = word(what);
        auto v = parseNumber(w);
        if (!v) fail(std::string("expected ") + what + " (a number), got '" + w + "'");
        return *v;
    }
    // Consumes the next token only when it is the unquoted keyword. Otherwise nothing moves, so an
    // optional keyword can be tested freely.
    bool accept(const char* keyword) {
        if (atEnd() || peek().quoted || peek().text != keyword) return false;
        ++next_;
        return true;
    }
    void keyword(const char* keyword) {
        // The message adds the word actually found, unless the line ended.
        if (!accept(keyword)) fail(std::string("expected '") + keyword + "'" + (atEnd() ? "" : ", got '" + peek().text + "'"));
    }
    // Called after each verb's parser, so extra words at the end of a line are an error rather
    // than ignored.
    void end() {
        if (!atEnd()) fail("unexpected '" + peek().text + "' at the end of the line");
    }

private:
    std::vector<Token> tokens_;
    std::string at_;
    std::size_t next_ = 0;
};

// Bounds element and point coordinates, so that the later int casts of parsed 64-bit values cannot
// overflow.
constexpr int64_t kCoordinateLimit = 100000;  // gauge pixels, far beyond any gauge

// A path that stays inside the output folder: relative, without `..`.
std::string outputPath(LineReader& in, const char* what) {
    // Either form is accepted, so paths with blanks can be quoted.
    std::string p = in.any(what);
    fs::path path(p);
    // Empty, absolute and drive-rooted paths are refused, so the path stays relative to the output
    // folder.
    if (p.empty() || path.is_absolute() || path.has_root_name())
        in.fail(std::string(what) + " must be a relative path inside the output folder, got '" + p + "'");
    // Any ".." component is refused, even one that would stay inside the folder. For example,
    // a/../b fails.
    for (const auto& part : path)
        if (part == "..") in.fail(std::string(what) + " must not leave the output folder ('..'), got '" + p + "'");
    return p;
}

// The ordered flag allows <, >, <= and >= only for numeric checks. Text, key, pair and cursor
// checks pass false.
Comparison readOperator(LineReader& in, bool ordered) {
    const Token& t = in.take("comparison (==, !=, <, >, <=, >=)");
    static const std::pair<const char*, Op> ops[] = {{"==", Op::Eq}, {"!=", Op::Ne}, {"<", Op::Lt},
                                                     {">", Op::Gt},  {"<=", Op::Le}, {">=", Op::Ge}};
    for (const auto& [text, op] : ops) {
        // A quoted "==" is not an operator.
        if (t.quoted || t.text != text) continue;
        if (!ordered && op != Op::Eq && op != Op::Ne) in.fail(std::string("'") + text + "' cannot compare this; use == or !=");
        return Comparison{op, std::nullopt};
    }
    // fail never returns, so the function needs no return after the loop.
    in.fail("expected a comparison (==, !=, <, >, <=, >=), got '" + t.text + "'");
}

void readTolerance(LineReader& in, Comparison& c) {
    // The tolerance is optional and must come after the value, as in "== 3 within 0.5".
    if (!in.accept("within")) return;
    if (c.op != Op::Eq && c.op != Op::Ne) in.fail("'within' goes only with == or !=");
    c.tolerance = in.number("tolerance");
    if (*c.tolerance < 0) in.fail("the tolerance must not be negative");
}

ElementAddress readElement(LineReader& in) {
    ElementAddress a;
    // AT X Y addresses the element at a gauge position. The alternative, #N, addresses it by
    // drawing order.
    if (in.accept("AT")) {
        a.x = int(in.integer("element x", -kCoordinateLimit, kCoordinateLimit));
        a.y = int(in.integer("element y", -kCoordinateLimit, kCoordinateLimit));
        return a;
    }
    std::string w = in.word("element (AT X Y or #N)");
    // Only words longer than one character that start with a hash are parsed. For example, #3
    // gives 3, and a bare # or an X fails.
    auto n = w.size() > 1 && w[0] == '#' ? parseInteger(w.substr(1)) : std::nullopt;
    // The order is 1-based, which keeps 0 free to mean "by position" in ElementAddress.
    if (!n || *n < 1 || *n > 100000) in.fail("expected an element as AT X Y or #N, got '" + w + "'");
    a.order = int(*n);
    return a;
}

void readPoint(LineReader& in, Step& s) {
    // Both coordinates are bounded by kCoordinateLimit, so the int casts keep their values.
    s.x = int(in.integer("x", -kCoordinateLimit, kCoordinateLimit));
    s.y = int(in.integer("y", -kCoordinateLimit, kCoordinateLimit));
}

// ---------------------------------------------------------------------------
// Running steps (each verb's action)

void runGauges(Runner& r, const Step& s) { r.hostOptions.gaugesDir = r.baseDir / s.name; }
// The seed was range-checked to 0..0xFFFFFFFF, so this cast keeps its value.
void runSeed(Runner& r, const Step& s) { r.hostOptions.randomSeed = uint32_t(s.integer); }
// Checked to be above 0 and at most 1000 when parsed. runFly divides frame counts by this rate.
void runFps(Runner& r, const Step& s) { r.hostOptions.framesPerSecond = s.number; }

// Refuses a second panel while one is loaded, so a scenario must unload before loading another.
void runPanel(Runner& r, const Step& s) {
    Host& host = theHost(r);
    if (host.panelLoaded()) throw HostError("a panel is already loaded; unload it first");
    // Relative panel paths are taken from the scenario's folder. An absolute path replaces the
    // folder, as std::filesystem's operator/ does.
    host.loadPanel(r.baseDir / s.name);
}

// Window idents were parsed as int32, so the cast to int keeps them.
void runOpen(Runner& r, const Step& s) { theHost(r).openWindow(int(s.integer)); }
void runClose(Runner& r, const Step& s) { theHost(r).closeWindow(int(s.integer)); }
void runToggle(Runner& r, const Step& s) { theHost(r).toggleWindow(int(s.integer)); }
// Refuses an unload when no panel is loaded, so a stray unload stops the scenario as a host error.
void runUnload(Runner& r, const Step&) {
    Host& host = theHost(r);
    if (!host.panelLoaded()) throw HostError("no panel is loaded");
    host.unloadPanel();
}

// The alternative form is "fault off". Otherwise the token number parsed from "fault variable N"
// is armed.
void runFault(Runner& r, const Step& s) {
    if (s.alternative)
        theHost(r).disarmLookupFault();
    else
        theHost(r).armLookupFault(int32_t(s.integer));
}

// Only names that Aircraft::names lists and that are not read-only reach this point, because
// parseSet checked them.
void runSet(Runner& r, const Step& s) { theHost(r).setQuantity(s.name, s.number); }
// The "set token N VALUE" form. parseSet picks this action in place of runSet.
void runSetToken(Runner& r, const Step& s) { theHost(r).aircraft().setToken(int(s.integer), s.number); }

// click, drag, release and mouse all share this action. Only the flags chosen by each parser
// differ.
void runMouse(Runner& r, const Step& s) { theHost(r).mouse(theGauge(r, s.gauge), s.x, s.y, s.flags); }

// Lets the host advance for the given simulated seconds. The seconds were parsed to lie in 0..1e7.
void runSeconds(Runner& r, const Step& s) { theHost(r).runFor(s.number); }

// --- flying

void runCommand(Runner& r, const Step& s) {
    // Flight verbs change the model first. refreshAircraft then runs after every command, so the
    // next step sees the updated quantities.
    Host& host = theHost(r);
    s.command(host);
    host.refreshAircraft();
}

// Whole seconds as H:MM:SS.
std::string clockText(double seconds) {
    // Truncates toward zero, then splits the seconds. For example, 3725.9 gives 1:02:05.
    const auto whole = static_cast<int64_t>(seconds);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
    return buffer;
}

std::string hemisphere(double degrees, char positive, char negative, int width) {
    // Prefixes the hemisphere letter and zero-pads the magnitude to width characters with three
    // decimals. For example, -73.25 at width 7 gives "W073.250", and 5.5 at width 6 gives
    // "N05.500".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%0*.3f", degrees < 0 ? negative : positive, width, std::fabs(degrees));
    return buffer;
}

void printProgress(Runner& r, const Step& s, double flown, double total) {
    // Reads the state after the frame just run, so the report describes the aircraft at the time
    // it prints.
    const AircraftState& a = theHost(r).aircraft().state();
    const double tas = *theHost(r).aircraft().get("tas");
    char values[160];
    // Track and heading are rounded and then moved into 0..359. For example, -10 gives 350, and
    // 359.6 rounds to 360, which gives 0.
    std::snprintf(values, sizeof values, "%.0f ft, TAS %.0f kt, GS %.0f kt, track %03.0f, heading %03.0f%s", a.altitudeFeet,
                  tas, a.groundSpeedKnots, std::fmod(std::round(a.trackDeg) + 360.0, 360.0),
                  std::fmod(std::round(a.trueHeading) + 360.0, 360.0), a.onGround ? ", on the ground" : "");
    *r.progress << where(r.fileName, s.line) << "fly " << clockText(flown) << " of " << clockText(total) << ": "
                << hemisphere(a.latitude, 'N', 'S', 6) << " " << hemisphere(a.longitude, 'E', 'W', 7) << ", " << values
                << std::endl;
}

// Runs the frames of `run`; a flight longer than a few minutes reports every
// ten simulated minutes and at its end, so a long fast-forward shows it is
// getting somewhere.
void runFly(Runner& r, const Step& s) {
    // Flights of 300 seconds or less never report. Longer ones report every 600 simulated seconds
    // and on their last frame.
    constexpr double kQuietSeconds = 300.0;
    constexpr double kReportEverySeconds = 600.0;
    Host& host = theHost(r);
    // The host turns seconds into a frame count, and the loop below runs exactly that many frames.
    const int64_t frames = host.framesFor(s.number);
    const bool report = r.progress != nullptr && s.number > kQuietSeconds;
    const double fps = host.options().framesPerSecond;
    // The report interval in frames, at least 1. For example, at 30 fps it is 18000 frames.
    const auto every = std::max<int64_t>(1, static_cast<int64_t>(std::llround(kReportEverySeconds * fps)));
    for (int64_t i = 1; i <= frames; ++i) {
        host.frame();
        // i counts from 1, so i / fps is the simulated time flown after this frame.
        if (report && (i % every == 0 || i == frames)) printProgress(r, s, static_cast<double>(i) / fps, s.number);
    }
}
void runFrames(Runner& r, const Step& s) {
    Host& host = theHost(r);
    // Runs exactly integer frames, which may be 0. The count was parsed to lie in 0..100000000.
    for (int64_t i = 0; i < s.integer; ++i) host.frame();
}

void runPicture(Runner& r, const Step& s) {
    // The path was checked by outputPath, so the picture lands inside the output folder. Its
    // subfolders are created first.
    fs::path file = r.outputDir / s.name;
    fs::create_directories(file.parent_path());
    if (s.alternative) {
        Window& window = theWindow(r, s.integer);
        // Refuses a closed window, since only an open window can be drawn.
        if (!window.open) throw HostError("window " + std::to_string(s.integer) + " is not open");
        renderWindowPng(theHost(r), window, file);
    } else {
        renderGaugePng(theHost(r), theGauge(r, s.gauge), file);
    }
    // Prints the written path, so a scenario's output lists every picture it made.
    r.out << file.string() << "\n";
}

// `${OUT}` and `${GAUGES}` stand for the absolute output and gauges folders,
// so a value names the same file whatever the working directory is.
std::string expandFolders(const Runner& r, std::string value) {
    // Both folders are already absolute. runScenario made them so, and runGauges joins onto the
    // absolute scenario folder.
    const std::pair<std::string, std::string> names[] = {{"${OUT}", r.outputDir.string()},
                                                         {"${GAUGES}", r.hostOptions.gaugesDir.string()}};
    // The search resumes after the inserted folder, so a folder name that itself holds ${OUT} is
    // not expanded again. For example, "${OUT}/a" with OUT=/o becomes "/o/a".
    for (const auto& [name, folder] : names)
        for (std::size_t at = value.find(name); at != std::string::npos; at = value.find(name, at + folder.size()))
            value.replace(at, name.size(), folder);
    return value;
}

void runEnv(Runner& r, const Step& s) {
    // POSIX setenv with overwrite 1. ProcessState restores the old value when the scenario ends.
    if (::setenv(s.name.c_str(), expandFolders(r, s.text).c_str(), 1) != 0)
        throw HostError("cannot set the environment variable " + s.name);
}

// The folder is emptied and recreated, and it becomes the working directory. ProcessState puts the
// old working directory back afterwards.
void runSimroot(Runner& r, const Step& s) {
    fs::path dir = r.outputDir / s.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
}

void runInstall(Runner& r, const Step& s) {
    // The source is taken relative to the gauges folder as it stands when the line runs. A gauges
    // line before it changes that folder.
    fs::path from = r.hostOptions.gaugesDir / s.name;
    fs::path dir = r.outputDir / s.text;
    if (!fs::is_regular_file(from)) throw HostError("no file " + from.string() + " to install");
    fs::create_directories(dir);
    // Keeps the file's own name and replaces an existing copy, so a scenario can install the same
    // file again.
    fs::copy_file(from, dir / from.filename(), fs::copy_options::overwrite_existing);
}

// Empties the host's recorded key events, so a following "expect keys" sees only the events sent
// after this point.
void runClearKeys(Runner& r, const Step&) { theHost(r).clearKeyEvents(); }

// --- expectations on elements

std::string kindName(int kind) {
    // Kinds 0 to 4 get a name. Any other kind is reported by its number.
    static const char* const names[] = {"a static image", "an icon", "a text", "a moving image", "a slider"};
    return kind >= 0 && kind < 5 ? names[kind] : "an element of kind " + std::to_string(kind);
}

std::string addressText(const ElementAddress& a) {
    // Renders the address the way a scenario writes it, such as "#3" or "AT 10 20".
    return a.order > 0 ? "#" + std::to_string(a.order) : "AT " + std::to_string(a.x) + " " + std::to_string(a.y);
}

// The element a step addresses, or null after recording the failure.
const ElementState* findElement(Runner& r, const Step& s, const std::string& expected) {
    // A missing gauge throws. A missing element only fails this expectation, and callers return
    // without judging it a second time.
    GaugeInstance& gauge = theGauge(r, s.gauge);
    const ElementState* e = s.element.order > 0 ? gauge.elementByOrder(s.element.order)
                                                : gauge.elementAt(s.element.x, s.element.y);
    // The failure is recorded here, so a null return must not be judged again by the caller.
    if (!e) judge(r, s, false, expected, "no element " + addressText(s.element) + " in " + s.gauge);
    return e;
}

// Checks the element's kind; records the failure when it is not one of `kinds`.
bool kindIs(Runner& r, const Step& s, const ElementState& e, std::initializer_list<int> kinds,
            const std::string& expected) {
    // The element passes when its kind matches any of the kinds listed.
    for (int k : kinds)
        if (e.kind == k) return true;
    // A wrong kind counts as a failed expectation, reported with the kind found.
    judge(r, s, false, expected, kindName(e.kind));
    return false;
}

void expectNumber(Runner& r, const Step& s, const std::string& what, double actual) {
    // Shared by frame, result and cursor. The message carries the operator, the value and any
    // tolerance.
    std::string expected = what + " " + describe(s.comparison, formatNumber(s.number));
    judge(r, s, compareNumbers(actual, s.comparison, s.number), expected, formatNumber(actual));
}

void runExpectFrame(Runner& r, const Step& s) {
    std::string expected = "frame " + describe(s.comparison, formatNumber(s.number));
    const ElementState* e = findElement(r, s, expected);
    // The frame is read only from icon elements. Other kinds fail the expectation with their kind
    // name.
    if (e && kindIs(r, s, *e, {ELEMENT_ICON}, expected)) expectNumber(r, s, "frame", e->frame);
}

void runExpectColour(Runner& r, const Step& s) {
    // The colour is printed in hex on both sides of the message. The comparison itself is numeric,
    // so == with a tolerance also works.
    std::string expected = "colour " + describe(s.comparison, formatHex(uint32_t(s.number)));
    const ElementState* e = findElement(r, s, expected);
    if (!e || !kindIs(r, s, *e, {ELEMENT_TEXT}, expected)) return;
    judge(r, s, compareNumbers(e->textColour, s.comparison, s.number), expected, formatHex(e->textColour));
}

void runExpectResult(Runner& r, const Step& s) {
    std::string expected = "result " + describe(s.comparison, formatNumber(s.number));
    const ElementState* e = findElement(r, s, expected);
    if (!e) return;
    // Elements without a value callback have no result to compare. The expectation fails rather
    // than comparing a stale value.
    if (!e->hasCallback) return judge(r, s, false, expected, "no value callback at " + addressText(s.element));
    expectNumber(r, s, "result", e->lastResult);
}

void runExpectText(Runner& r, const Step& s) {
    std::string expected = "text " + std::string(opText(s.comparison.op)) + " " + quote(s.text);
    const ElementState* e = findElement(r, s, expected);
    if (!e || !kindIs(r, s, *e, {ELEMENT_TEXT}, expected)) return;
    // The text must match byte for byte. The != form simply inverts the match.
    judge(r, s, (e->text == s.text) == (s.comparison.op == Op::Eq), expected, quote(e->text));
}

// Offsets and positions are pairs compared on both axes with one tolerance.
void expectPair(Runner& r, const Step& s, const std::string& what, double ax, double ay) {
    // The comparison is copied, so the default tolerance below never alters the step.
    Comparison c = s.comparison;
    // Without "within", the pair allows 1e-6 to absorb floating-point noise. For example,
    // 10.0000005 still equals 10.
    double tolerance = c.tolerance.value_or(1e-6);
    // Both axes must fall within the same tolerance for the pair to count as the same.
    bool same = std::fabs(ax - s.numbers[0]) <= tolerance && std::fabs(ay - s.numbers[1]) <= tolerance;
    std::string expected = what + " " + opText(c.op) + " " + formatNumber(s.numbers[0]) + " " +
                           formatNumber(s.numbers[1]) + (c.tolerance ? " within " + formatNumber(*c.tolerance) : "");
    judge(r, s, same == (c.op == Op::Eq), expected, formatNumber(ax) + " " + formatNumber(ay));
}

void runExpectOffset(Runner& r, const Step& s) {
    // Offsets exist only for sliders and moving images.
    std::string expected = "offset of a slider or moving image";
    const ElementState* e = findElement(r, s, expected);
    if (e && kindIs(r, s, *e, {ELEMENT_SLIDER, ELEMENT_MOVING_IMAGE}, expected))
        expectPair(r, s, "offset", e->offsetX, e->offsetY);
}

void runExpectPosition(Runner& r, const Step& s) {
    const ElementState* e = findElement(r, s, "position");
    // The position compared is the element's placement plus its current offset.
    if (e) expectPair(r, s, "position", e->position.x + e->offsetX, e->position.y + e->offsetY);
}

// --- other expectations

std::string keysText(const std::vector<KeyExpectation>& keys) {
    // Writes "none" for no events. A value of 0 is left out, so the text matches how parseKeys
    // reads it back.
    if (keys.empty()) return "none";
    std::string t;
    for (const auto& k : keys) {
        if (!t.empty()) t += ' ';
        t += std::to_string(k.event);
        if (k.value != 0) t += ":" + std::to_string(k.value);
    }
    return t;
}

void runExpectKeys(Runner& r, const Step& s) {
    std::vector<KeyExpectation> actual;
    // Copies the host's events into the same shape as the expectation, so they can be compared
    // field by field.
    for (const auto& k : theHost(r).keyEvents()) actual.push_back({k.event, k.value});
    bool same = actual.size() == s.keys.size();
    // Order matters: the same events in a different order do not match.
    for (std::size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].event == s.keys[i].event && actual[i].value == s.keys[i].value;
    // "expect keys empty" leaves keys empty and the operator at ==, so it holds only when no event
    // was recorded.
    std::string expected = s.alternative ? "no keys" : "keys " + keysText(s.keys);
    if (s.comparison.op == Op::Ne) expected = "keys other than " + keysText(s.keys);
    judge(r, s, same == (s.comparison.op == Op::Eq), expected, keysText(actual));
}

void runExpectVar(Runner& r, const Step& s) {
    // An unknown name cannot reach this point, because parseVar checked it. An empty optional
    // means the aircraft had no value and fails the expectation.
    std::optional<double> v = theHost(r).aircraft().get(s.name);
    std::string expected = s.name + " " + describe(s.comparison, formatNumber(s.number));
    if (!v) return judge(r, s, false, expected, "no value");
    judge(r, s, compareNumbers(*v, s.comparison, s.number), expected, formatNumber(*v));
}

void runExpectCursor(Runner& r, const Step& s) {
    // Flags 0 match no event mask: the probe runs no callback.
    MouseHit hit = theHost(r).mouse(theGauge(r, s.gauge), s.x, s.y, 0);
    // The cursor is compared exactly. parseCursor allows no tolerance.
    expectNumber(r, s, "cursor", hit.cursor);
}

void runExpectTooltip(Runner& r, const Step& s) {
    // Uses the same probe as runExpectCursor, so the hover runs no callback and only the tooltip
    // is read.
    MouseHit hit = theHost(r).mouse(theGauge(r, s.gauge), s.x, s.y, 0);
    std::string expected = "tooltip " + std::string(opText(s.comparison.op)) + " " + quote(s.text);
    // The tooltip must match byte for byte. The != form inverts the match.
    judge(r, s, (hit.tooltip == s.text) == (s.comparison.op == Op::Eq), expected, quote(hit.tooltip));
}

void runExpectFile(Runner& r, const Step& s) {
    // The name was checked by outputPath, so only files inside the output folder are inspected.
    fs::path file = r.outputDir / s.name;
    bool exists = fs::exists(file);
    // The "absent" form holds only when nothing exists at the path.
    if (s.alternative) return judge(r, s, !exists, s.name + " absent", "the file exists");
    std::string expected = s.name + " lines " + opText(s.comparison.op);
    for (const auto& line : s.texts) expected += " " + quote(line);
    if (!exists) return judge(r, s, false, expected, "no file " + file.string());
    // Opened in binary mode so that line ends are handled only by the \r strip below, the same way
    // on every platform.
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string actual = "lines";
    for (std::string line; std::getline(in, line);) {
        // Strips one trailing carriage return, so a file with CRLF line ends compares equal to one
        // with LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        actual += " " + quote(line);
    }
    // An empty file has no lines. "lines ==" with no texts therefore holds for it.
    if (lines.empty()) actual = "an empty file";
    // Compares the whole list of lines. A file with one extra or one missing line fails ==.
    judge(r, s, (lines == s.texts) == (s.comparison.op == Op::Eq), expected, actual);
}

// ---------------------------------------------------------------------------
// Checking each verb's words

void parseGauges(LineReader& in, Step& s) { s.name = in.any("gauges folder"); }
// Limits the seed to the uint32 range, which runSeed casts to.
void parseSeed(LineReader& in, Step& s) { s.integer = in.integer("seed", 0, 0xFFFFFFFFll); }
// The upper bound keeps runFly's frame counts and report intervals in range.
void parseFps(LineReader& in, Step& s) {
    s.number = in.number("frames per second");
    // The rate must be above 0 and at most 1000. Zero and negative rates are refused.
    if (s.number <= 0 || s.number > 1000) in.fail("frames per second must be above 0 and at most 1000");
}
// The panel path is taken relative to the scenario's folder when the step runs.
void parsePanel(LineReader& in, Step& s) { s.name = in.any("panel file"); }
// Shared by open, close and toggle.
void parseWindow(LineReader& in, Step& s) { s.integer = in.integer("window ident", INT32_MIN, INT32_MAX); }
// For verbs that take no words, such as unload. LineReader::end still refuses any extra words.
void parseNothing(LineReader&, Step&) {}

// "set token N VALUE" writes a token directly. Otherwise the name must be a settable aircraft
// quantity.
void parseSet(LineReader& in, Step& s) {
    // Switching the action here overrides the runSet that parseScenario assigned from the table.
    if (in.accept("token")) {
        s.integer = in.integer("token number", 0, INT32_MAX);
        s.number = in.number("value");
        // parseScenario assigned this Step's action from the table before calling the parser, so
        // the override sticks.
        s.action = runSetToken;
        return;
    }
    s.name = in.word("quantity name");
    // Read-only quantities are refused while the file is checked, before any step runs.
    if (Aircraft::readOnly(s.name)) in.fail(s.name + " is worked out by the flight model and cannot be set");
    // The name must be one of the aircraft's known quantities. Anything else fails with the list
    // of settable names.
    const auto names = Aircraft::names();
    if (std::find(names.begin(), names.end(), s.name) == names.end()) {
        std::string known;
        for (const auto& n : names)
            if (!Aircraft::readOnly(n)) known += (known.empty() ? "" : ", ") + n;
        // The list printed leaves out read-only names, so it shows only what set can take.
        in.fail("unknown quantity '" + s.name + "' (known: " + known + ", or token N)");
    }
    // The value comes last, after the quantity name.
    s.number = in.number("value");
}

// A click is a left single click unless "right" or "double" follows. A trailing "left" is accepted
// and changes nothing.
void parseClick(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    // The default, kept when no button word follows.
    s.flags = MOUSE_LEFTSINGLE;
    if (in.accept("right"))
        s.flags = MOUSE_RIGHTSINGLE;
    else if (in.accept("double"))
        s.flags = MOUSE_BIT21;  // the second click of a left double click
    else
        in.accept("left");
}
// A drag uses the left-drag flags at the given point.
void parseDrag(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    s.flags = MOUSE_LEFTDRAG;
}
// A release uses the left-release flags at the given point.
void parseRelease(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    s.flags = MOUSE_LEFTRELEASE;
}
// The raw form. Any 32-bit flag value is passed to the host unchanged.
void parseMouse(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    s.flags = uint32_t(in.integer("mouse flags", 0, 0xFFFFFFFFll));
}

// `key press|release|tap KEY`: the PC keyboard, by key name or hex scan code.
// s.integer is the scan code; s.flags bit 0 presses, bit 1 releases.
void parseKey(LineReader& in, Step& s) {
    // The word chosen becomes the flags bits: press 1, release 2, tap 3 (both).
    const std::string how = in.word("press, release or tap");
    if (how == "press")
        s.flags = 1;
    else if (how == "release")
        s.flags = 2;
    else if (how == "tap")
        s.flags = 3;
    else
        in.fail("expected press, release or tap, got '" + how + "'");
    // Both key names and hex scan codes are resolved by scanCodeFromText. An unknown key is
    // refused here.
    const std::string key = in.word("key (a name such as NUMPAD8 or a scan code such as 0x48)");
    auto code = scanCodeFromText(key);
    if (!code) in.fail("unknown key '" + key + "' (a name such as NUMPAD8, PGUP, NUMPADENTER, or a scan code 0x01..0xFF)");
    // The scan code is stored in integer. runKey passes it to the keyboard.
    s.integer = *code;
}
// Both events of a tap carry the same tick count, and the press is sent before the release.
void runKey(Runner& r, const Step& s) {
    const uint32_t now = theHost(r).tickCountMs();
    if (s.flags & 1) keyboard().press(uint32_t(s.integer), now);
    if (s.flags & 2) keyboard().releaseKey(uint32_t(s.integer), now);
}

// run takes seconds from 0 to 10000000.
void parseRun(LineReader& in, Step& s) {
    s.number = in.number("seconds");
    // Negative and excessive run times are refused while the file is checked.
    if (s.number < 0 || s.number > 1e7) in.fail("seconds must be between 0 and 10000000");
}
// The frame count is bounded so runFrames stays in range.
void parseFrames(LineReader& in, Step& s) { s.integer = in.integer("frame count", 0, 100000000); }

// "picture window IDENT FILE" draws a window. "picture GAUGE FILE" draws one gauge instance.
void parsePicture(LineReader& in, Step& s) {
    if (in.accept("window")) {
        // alternative marks the window form, which runPicture reads.
        s.alternative = true;
        s.integer = in.integer("window ident", INT32_MIN, INT32_MAX);
    } else {
        // A gauge named "window" would be taken as the keyword, so this branch only sees other
        // names.
        s.gauge = in.word("gauge or 'window'");
    }
    // The file name goes through outputPath, so the picture must land inside the output folder.
    s.name = outputPath(in, "picture file");
}

// env sets a process variable. ${OUT} and ${GAUGES} in the value are expanded when the line runs.
void parseEnv(LineReader& in, Step& s) {
    s.name = in.word("variable name");
    // A name holding '=' would not make a valid environment entry for setenv, so it is refused
    // here.
    if (s.name.find('=') != std::string::npos) in.fail("a variable name cannot hold '='");
    // The value may be quoted, which allows blanks in it.
    s.text = in.any("value");
}
// The simulator folder must lie inside the output folder, because runSimroot empties it.
void parseSimroot(LineReader& in, Step& s) { s.name = outputPath(in, "simulator folder"); }
// The source file is named relative to the gauges folder, and the target folder must lie inside
// the output folder.
void parseInstall(LineReader& in, Step& s) {
    // Either form is accepted, so a file name with blanks can be quoted.
    s.name = in.any("file in the gauges folder");
    // The target folder goes through outputPath, so the copy lands inside the output folder.
    s.text = outputPath(in, "target folder");
}

// The only form is "clear keys".
void parseClear(LineReader& in, Step&) { in.keyword("keys"); }

// `fault variable TOKEN` or `fault off`.
void parseFault(LineReader& in, Step& s) {
    // "fault off" disarms the lookup fault.
    if (in.accept("off")) {
        s.alternative = true;
        return;
    }
    // The only other form is "fault variable N".
    if (!in.accept("variable"))
        in.fail("expected 'variable TOKEN' or 'off'" + (in.atEnd() ? std::string() : ", got '" + in.peek().text + "'"));
    // The token number must lie in 0..INT32_MAX.
    s.integer = in.integer("token number", 0, INT32_MAX);
}

// --- expectations

void parseElementNumber(LineReader& in, Step& s) {
    // Shared by frame, colour and result. The order is gauge, element, operator, number, then an
    // optional tolerance.
    s.gauge = in.word("gauge");
    s.element = readElement(in);
    // Ordering operators are allowed for numeric element checks.
    s.comparison = readOperator(in, true);
    s.number = in.number("value");
    // The tolerance is read after the value.
    readTolerance(in, s.comparison);
}
// Text checks take only == or !=, and the expected text must be quoted.
void parseElementText(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    s.element = readElement(in);
    // Only == and != are allowed here.
    s.comparison = readOperator(in, false);
    // The text must be quoted.
    s.text = in.text("text");
}
// Offsets and positions take two numbers after == or !=, and an optional tolerance.
void parseElementPair(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    s.element = readElement(in);
    // Only == and != are allowed for pairs.
    s.comparison = readOperator(in, false);
    // The x value is read first, then the y value.
    s.numbers = {in.number("x value"), in.number("y value")};
    // One tolerance covers both axes.
    readTolerance(in, s.comparison);
}

// "keys empty" expects no events. Otherwise == or != is followed by at least one EVENT or
// EVENT:VALUE word.
void parseKeys(LineReader& in, Step& s) {
    if (in.accept("empty")) {
        // With the empty form, keys stays empty and the operator stays ==.
        s.alternative = true;
        return;
    }
    // Only == and != are allowed.
    s.comparison = readOperator(in, false);
    // An operator with no events after it is refused. The message points to the empty form.
    if (in.atEnd()) in.fail("missing key events (or write 'expect keys empty')");
    while (!in.atEnd()) {
        // Reads event words until the end of the line.
        std::string w = in.word("key event");
        // A word without a colon is a bare event.
        std::size_t colon = w.find(':');
        // With no colon, substr(0, npos) takes the whole word as the event.
        auto event = parseInteger(w.substr(0, colon));
        // A missing value means 0. An empty value, as in "5:", fails to parse and is refused.
        auto value = colon == std::string::npos ? std::optional<int64_t>(0) : parseInteger(w.substr(colon + 1));
        // Both parts must fit int32, matching KeyExpectation's fields.
        if (!event || !value || *event < INT32_MIN || *event > INT32_MAX || *value < INT32_MIN || *value > INT32_MAX)
            in.fail("expected a key event as EVENT or EVENT:VALUE, got '" + w + "'");
        // Events are kept in the order written, which runExpectKeys compares against.
        s.keys.push_back({int32_t(*event), int32_t(*value)});
    }
}

// Unlike set, var accepts read-only quantities too, since it only reads them.
void parseVar(LineReader& in, Step& s) {
    // The name is a plain word.
    s.name = in.word("quantity name");
    // Any name in Aircraft::names is allowed.
    const auto names = Aircraft::names();
    // Unknown names are refused while the file is checked.
    if (std::find(names.begin(), names.end(), s.name) == names.end()) in.fail("unknown quantity '" + s.name + "'");
    // Ordering operators are allowed for quantities.
    s.comparison = readOperator(in, true);
    // The value follows the operator.
    s.number = in.number("value");
    // An optional tolerance comes last.
    readTolerance(in, s.comparison);
}

// The cursor value is read as an integer within the int32 range and stored as a double for
// expectNumber.
void parseCursor(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    // Cursor checks take only == or !=.
    s.comparison = readOperator(in, false);
    // Parsed as an integer in the int32 range.
    s.number = double(in.integer("cursor", INT32_MIN, INT32_MAX));
}
// The tooltip is probed at a gauge point and compared with a quoted text.
void parseTooltip(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    // Only == and != are allowed.
    s.comparison = readOperator(in, false);
    // The tooltip must be quoted.
    s.text = in.text("tooltip");
}

// "expect file NAME absent", or "expect file NAME lines == TEXT...". The names are checked by
// outputPath.
void parseFile(LineReader& in, Step& s) {
    s.name = outputPath(in, "file");
    if (in.accept("absent")) {
        // alternative marks the absent form.
        s.alternative = true;
        return;
    }
    // Anything other than "absent" must be the keyword "lines".
    in.keyword("lines");
    // Only == and != are allowed.
    s.comparison = readOperator(in, false);
    while (!in.atEnd()) s.texts.push_back(in.text("line"));
}

// --- flying

// A flight-model command is tried on a scratch model while the file is
// checked, so a value out of range stops the run before anything has
// happened; the same command then runs on the host's model.
using ModelCommand = std::function<void(FlightModel&, AircraftState&)>;

// Runs the command on a fresh model and state. Only a HostError it throws becomes a syntax error
// naming this line.
void checkOnScratch(LineReader& in, const ModelCommand& command) {
    // A fresh model for the check, so the host's model is not touched while the file is checked.
    FlightModel scratch;
    // A fresh state to go with it.
    AircraftState state;
    // The command may throw HostError for a value out of range.
    try {
        // The command runs against the scratch pair only.
        command(scratch, state);
    } catch (const HostError& e) {
        // The model's message is reported with this line's "FILE:LINE: " prefix.
        in.fail(e.what());
    }
}

void modelCommand(LineReader& in, Step& s, ModelCommand command) {
    // The same command object is checked here and stored below, so the check and the run use
    // identical values.
    checkOnScratch(in, command);
    // At run time the command gets the host's flight model and aircraft state.
    s.command = [command](Host& h) { command(h.flight(), h.aircraft().state()); };
}

// For trailing optional values. The fallback applies only when the line has already ended.
double optionalNumber(LineReader& in, const char* what, double fallback) {
    // If the line has not ended, the next word must be a number.
    return in.atEnd() ? fallback : in.number(what);
}

// One of two words; true for the first.
bool eitherWord(LineReader& in, const char* first, const char* second) {
    // The word must be one of the two, and the result tells which. For example, dme1 and dme2 map
    // to receivers 1 and 2 in readReceiver.
    std::string w = in.word((std::string(first) + " or " + second).c_str());
    // Any other word is refused.
    if (w != first && w != second) in.fail(std::string("expected ") + first + " or " + second + ", got '" + w + "'");
    // True for the first word.
    return w == first;
}

// dme1 gives receiver 1, dme2 gives receiver 2.
int readReceiver(LineReader& in) { return eitherWord(in, "dme1", "dme2") ? 1 : 2; }

// Groups of three numbers to the end of the line, at least one group.
std::vector<std::array<double, 3>> readTriples(LineReader& in, const char* a, const char* b, const char* c) {
    // Groups are collected in the order written.
    std::vector<std::array<double, 3>> out;
    // The do-while reads at least one group. A line that ends partway through a group fails with
    // the name of the missing number.
    do {
        std::array<double, 3> t{};
        t[0] = in.number(a);
        t[1] = in.number(b);
        t[2] = in.number(c);
        out.push_back(t);
    } while (!in.atEnd());
    return out;
}

// The navaid file is read when the step runs, relative to the scenario's folder.
void runNavaids(Runner& r, const Step& s) {
    Host& host = theHost(r);
    // Relative paths are joined onto the scenario folder.
    host.flight().setNavaids(readNavaids(r.baseDir / s.name));
    // The aircraft is refreshed after the new navaid list is set, as runCommand does for other
    // flight commands.
    host.refreshAircraft();
}

// The path may be quoted, which allows blanks.
void parseNavaids(LineReader& in, Step& s) { s.name = in.any("navaid list file"); }

// Tuning is not tried on a scratch model. Any error tuneDme raises appears only when the line
// runs.
void parseTune(LineReader& in, Step& s) {
    // The receiver word comes first.
    const int receiver = readReceiver(in);
    // The station identifier is a plain word.
    const std::string ident = in.word("station identifier");
    // Receiver and identifier are captured by value for the run.
    s.command = [receiver, ident](Host& h) { h.flight().tuneDme(receiver, ident); };
}

// Untuning is tried on a scratch model first, like other model commands.
void parseUntune(LineReader& in, Step& s) {
    // The receiver word is the only argument.
    const int receiver = readReceiver(in);
    // The receiver is captured by value.
    modelCommand(in, s, [receiver](FlightModel& m, AircraftState&) { m.untuneDme(receiver); });
}

// "wind layers ALT FROM SPEED..." sets a profile through the model. "wind FROM SPEED" sets the two
// quantities.
void parseWind(LineReader& in, Step& s) {
    // The layers form reads triples to the end of the line.
    if (in.accept("layers")) {
        std::vector<WindLayer> layers;
        // Each triple becomes one layer: altitude, wind from, wind speed.
        for (const auto& t : readTriples(in, "layer altitude", "wind from", "wind speed")) layers.push_back({t[0], t[1], t[2]});
        // The profile is checked on a scratch model first.
        modelCommand(in, s, [layers](FlightModel& m, AircraftState&) { m.setWindProfile(layers); });
        return;
    }
    // The simple form takes the direction first, then the speed.
    const double from = in.number("wind from (degrees)");
    const double speed = in.number("wind speed (knots)");
    // Range checks for the simple form are done here, not on a scratch model.
    if (from < 0 || from > 360) in.fail("wind from must be 0 to 360 degrees");
    // The speed must lie in 0..400 knots.
    if (speed < 0 || speed > 400) in.fail("wind speed must be 0 to 400 knots");
    // Direction is set before speed at run time.
    s.command = [from, speed](Host& h) {
        h.setQuantity("windfrom", from);
        h.setQuantity("windspeed", speed);
    };
}

// "magvar table LAT LON VAR..." sets a table. "magvar VAR" sets one value, east positive.
void parseMagvar(LineReader& in, Step& s) {
    // The table form reads triples to the end of the line.
    if (in.accept("table")) {
        std::vector<VariationPoint> points;
        // Each triple becomes one point: latitude, longitude, variation.
        for (const auto& t : readTriples(in, "latitude", "longitude", "variation")) points.push_back({t[0], t[1], t[2]});
        // The table is checked on a scratch model first.
        modelCommand(in, s, [points](FlightModel& m, AircraftState&) { m.setVariationTable(points); });
        return;
    }
    // The single form takes one number.
    const double east = in.number("variation (degrees, east positive)");
    // The variation must lie in -180..180 degrees.
    if (east < -180 || east > 180) in.fail("variation must be -180 to 180 degrees");
    // The value is set through setQuantity as "magvar".
    s.command = [east](Host& h) { h.setQuantity("magvar", east); };
}

// The speed is checked on a scratch model's setTrueAirspeed, but set through the host quantity
// "tas" at run time.
void parseTas(LineReader& in, Step& s) {
    // One number in knots.
    const double knots = in.number("true airspeed (knots)");
    // A speed the model refuses stops the scenario before it runs.
    checkOnScratch(in, [knots](FlightModel& m, AircraftState& a) { m.setTrueAirspeed(a, knots); });
    // At run time the speed goes through setQuantity.
    s.command = [knots](Host& h) { h.setQuantity("tas", knots); };
}

// Mach is range-checked here to 0..2.5 and set as a quantity at run time.
void parseMach(LineReader& in, Step& s) {
    // One number.
    const double mach = in.number("Mach number");
    // Out-of-range Mach numbers are refused.
    if (mach < 0 || mach > 2.5) in.fail("Mach must be 0 to 2.5");
    // The value is set through setQuantity as "mach".
    s.command = [mach](Host& h) { h.setQuantity("mach", mach); };
}

// The temperature is not range-checked while the file is checked.
void parseOat(LineReader& in, Step& s) {
    // One number in degrees C.
    const double celsius = in.number("outside air temperature (degrees C)");
    // The value is set through setQuantity as "oat".
    s.command = [celsius](Host& h) { h.setQuantity("oat", celsius); };
}

// The form is "isa deviation N".
void parseIsa(LineReader& in, Step& s) {
    // The keyword "deviation" is required.
    in.keyword("deviation");
    // One number in degrees C.
    const double deviation = in.number("deviation from ISA (degrees C)");
    // The ISA temperature is taken at the altitude the state holds when the command runs. On the
    // host, that is the aircraft's current altitude.
    modelCommand(in, s, [deviation](FlightModel& m, AircraftState& a) {
        m.setOutsideAirTemp(a, isaTemperatureC(a.altitudeFeet) + deviation);
    });
}

// Taxi speed defaults to 15 knots when none is given.
void parseTaxi(LineReader& in, Step& s) {
    // The speed is optional.
    const double knots = optionalNumber(in, "taxi speed (knots)", 15.0);
    // The speed is checked on a scratch model first.
    modelCommand(in, s, [knots](FlightModel& m, AircraftState&) { m.taxi(knots); });
}

// Rotation speed defaults to 150 knots when none is given.
void parseTakeoff(LineReader& in, Step& s) {
    // The speed is optional.
    const double rotate = optionalNumber(in, "rotation speed (knots)", 150.0);
    // The speed is checked on a scratch model first.
    modelCommand(in, s, [rotate](FlightModel& m, AircraftState&) { m.takeoff(rotate); });
}

// `climb` to a level below the aircraft (or `descend` above it) is almost
// always a typing mistake, so the direction is checked when the line runs.
void parseAltitudeChange(LineReader& in, Step& s, bool up) {
    // The target altitude in feet comes first.
    const double feet = in.number("altitude (feet)");
    // The default rate is 2000 ft/min for climb and 1500 ft/min for descend.
    const double rate = optionalNumber(in, "rate (feet per minute)", up ? 2000.0 : 1500.0);
    // Only the values are checked on the scratch model. The direction depends on the live
    // altitude, which is known only at run time.
    checkOnScratch(in, [feet, rate](FlightModel& m, AircraftState&) { m.changeAltitude(feet, rate); });
    // up is captured so the run can check the direction.
    s.command = [feet, rate, up](Host& h) {
        // Read when the line runs, not when the file is checked.
        const double now = h.aircraft().state().altitudeFeet;
        // A target equal to the current altitude passes for both verbs. For example, climb 5000 at
        // 5000 ft is accepted.
        if (up ? feet < now : feet > now)
            throw HostError(std::string(up ? "climb" : "descend") + " to " + formatNumber(feet) + " ft: the aircraft is at " +
                            formatNumber(now) + " ft; use " + (up ? "descend" : "climb"));
        // Only after the check does the host's model change altitude.
        h.flight().changeAltitude(feet, rate);
    };
}
// climb calls the shared parser with up set.
void parseClimb(LineReader& in, Step& s) { parseAltitudeChange(in, s, true); }
// descend calls the shared parser with up cleared.
void parseDescend(LineReader& in, Step& s) { parseAltitudeChange(in, s, false); }

// "speed hold", "speed throttles", or "speed mach|tas VALUE [ACCEL]". The acceleration defaults to
// 1 knot per second.
void parseSpeed(LineReader& in, Step& s) {
    // hold takes no values.
    if (in.accept("hold")) return modelCommand(in, s, [](FlightModel& m, AircraftState&) { m.holdSpeed(); });
    // throttles takes no values.
    if (in.accept("throttles")) return modelCommand(in, s, [](FlightModel& m, AircraftState&) { m.useThrottles(); });
    // True picks Mach, false picks true airspeed.
    const bool mach = eitherWord(in, "mach", "tas");
    // The value's meaning depends on the word before it.
    const double value = in.number(mach ? "Mach number" : "true airspeed (knots)");
    // The acceleration is optional.
    const double acceleration = optionalNumber(in, "acceleration (knots per second)", 1.0);
    // All three values are captured for the run.
    modelCommand(in, s, [mach, value, acceleration](FlightModel& m, AircraftState&) {
        if (mach)
            m.changeSpeedMach(value, acceleration);
        else
            m.changeSpeedTas(value, acceleration);
    });
}

// Both values are optional, but the rate can only be given after the field elevation, which
// defaults to 0 ft. The rate defaults to 1500 ft/min.
void parseLand(LineReader& in, Step& s) {
    // The field elevation is optional.
    const double field = optionalNumber(in, "field elevation (feet)", 0.0);
    // The descent rate is optional.
    const double rate = optionalNumber(in, "descent rate (feet per minute)", 1500.0);
    // Both values are checked on a scratch model first.
    modelCommand(in, s, [field, rate](FlightModel& m, AircraftState&) { m.land(field, rate); });
}

// `engines on [N]`: the aircraft has N engines (default: as many as now) and
// all of them run; only the first four have running indicators.
void parseEngines(LineReader& in, Step& s) {
    // on or off comes first.
    const bool on = eitherWord(in, "on", "off");
    // A count of -1 means the line gave no count, and the current engine count is kept.
    const int64_t count = in.atEnd() ? -1 : in.integer("engine count", 0, 64);
    // Both values are captured for the run.
    s.command = [on, count](Host& h) {
        // The count is set before the loop, so the loop below reads the new engine count.
        if (count >= 0) h.setQuantity("engines", double(count));
        // The running flags are written for at most four engines.
        const int n = std::min(h.aircraft().state().engineCount, 4);
        // Each engine from 1 to n is switched on or off.
        for (int e = 1; e <= n; ++e) h.setQuantity("engine" + std::to_string(e), on ? 1.0 : 0.0);
    };
}

// One engine, numbered 1 to 4, switched on or off.
void parseEngine(LineReader& in, Step& s) {
    // The engine number is bounded by the four running indicators.
    const int64_t engine = in.integer("engine number", 1, 4);
    // on or off follows the number.
    const bool on = eitherWord(in, "on", "off");
    // The flag is written through setQuantity.
    s.command = [engine, on](Host& h) { h.setQuantity("engine" + std::to_string(engine), on ? 1.0 : 0.0); };
}

// set writes 32767 to the parking brake quantity, and release writes 0.
void parseBrake(LineReader& in, Step& s) {
    // set gives 32767, release gives 0.
    const double position = eitherWord(in, "set", "release") ? 32767.0 : 0.0;
    // The position is written through setQuantity.
    s.command = [position](Host& h) { h.setQuantity("parkingbrake", position); };
}

// The form is "heading hold on|off", checked on a scratch model.
void parseHeading(LineReader& in, Step& s) {
    // The keyword "hold" is required.
    in.keyword("hold");
    // on or off follows.
    const bool on = eitherWord(in, "on", "off");
    // The setting is checked on a scratch model first.
    modelCommand(in, s, [on](FlightModel& m, AircraftState&) { m.setHeadingHold(on); });
}

// Sent through the host's key-event service, exactly as a module sends it.
void parseAutopilot(LineReader& in, Step& s) {
    // The form is "autopilot heading N".
    in.keyword("heading");
    // Any int32 is accepted. The value is passed through as the event's parameter without wrapping
    // into 0..359.
    const auto heading = int32_t(in.integer("heading in whole degrees", INT32_MIN, INT32_MAX));
    // The heading is captured by value for the run.
    s.command = [heading](Host& h) { h.serviceSendKeyEvent(kSetAutopilotHeadingEvent, heading); };
}

// SECONDS, or H:MM or H:MM:SS.
void parseFly(LineReader& in, Step& s) {
    // The duration is one plain word.
    const std::string w = in.word("duration (seconds or H:MM:SS)");
    // A word without a colon is read as plain seconds.
    if (w.find(':') == std::string::npos) {
        // Plain seconds may be fractional.
        auto v = parseNumber(w);
        // A word that is not a number is refused.
        if (!v) in.fail("expected a duration in seconds or as H:MM:SS, got '" + w + "'");
        // The seconds are stored as given.
        s.number = *v;
    } else {
        // Holds the hours, minutes and seconds parts.
        std::vector<int64_t> parts;
        // Start of the current part.
        std::size_t start = 0;
        // Reads one part per round until no colon is left.
        while (true) {
            // npos when this is the last part.
            const std::size_t colon = w.find(':', start);
            // With colon at npos, colon - start spans the rest of the word. An empty part, as in
            // "1::", fails to parse.
            auto part = parseInteger(w.substr(start, colon - start));
            // The hours may be any size. Later parts must be 0..59, and a fourth part is refused.
            if (!part || *part < 0 || (!parts.empty() && *part > 59) || parts.size() == 3)
                in.fail("expected a duration in seconds or as H:MM:SS, got '" + w + "'");
            // The part is kept in order.
            parts.push_back(*part);
            // The last part ends the loop.
            if (colon == std::string::npos) break;
            // The next part starts after the colon.
            start = colon + 1;
        }
        // H:MM gets zero seconds. For example, "1:30" becomes {1, 30, 0}, which gives 5400 s, and
        // "1:30:15" gives 5415 s.
        parts.resize(3, 0);
        // Hours, minutes and seconds are summed into seconds.
        s.number = double(parts[0]) * 3600.0 + double(parts[1]) * 60.0 + double(parts[2]);
    }
    // The same bound applies to both forms.
    if (s.number < 0 || s.number > 1e7) in.fail("a flight must last 0 to 10000000 seconds");
}

// How a verb relates to the host: options that shape it must come before
// the first step that uses it; steps on the process alone (environment,
// working folder, files) may stand anywhere.
enum class Role { ShapesHost, UsesHost, Process };

// One row of the verb tables: the word, its parser, the action stored in the step, and its Role
// for ordering checks.
struct Verb {
    // The word as written in the scenario.
    const char* name;
    // Reads the rest of the line into the Step.
    void (*parse)(LineReader&, Step&);
    // Null only for expect, whose parser picks the action.
    StepAction action;
    // Checked by parseScenario to keep host-shaping verbs first.
    Role role;
};

// The words after "expect". colour and color are the same check.
const Verb kExpectations[] = {
    {"frame", parseElementNumber, runExpectFrame, Role::UsesHost},
    {"text", parseElementText, runExpectText, Role::UsesHost},
    {"colour", parseElementNumber, runExpectColour, Role::UsesHost},
    {"color", parseElementNumber, runExpectColour, Role::UsesHost},
    {"result", parseElementNumber, runExpectResult, Role::UsesHost},
    {"offset", parseElementPair, runExpectOffset, Role::UsesHost},
    {"position", parseElementPair, runExpectPosition, Role::UsesHost},
    {"keys", parseKeys, runExpectKeys, Role::UsesHost},
    {"var", parseVar, runExpectVar, Role::UsesHost},
    {"cursor", parseCursor, runExpectCursor, Role::UsesHost},
    {"tooltip", parseTooltip, runExpectTooltip, Role::UsesHost},
    {"file", parseFile, runExpectFile, Role::UsesHost},
};

// Declared ahead because kVerbs names it before its definition below.
void parseExpect(LineReader& in, Step& s);

// Looked up by exact word. Each name appears once, so the scan's last-match rule picks the same
// row as a first-match rule would.
const Verb kVerbs[] = {
    {"gauges", parseGauges, runGauges, Role::ShapesHost},
    {"seed", parseSeed, runSeed, Role::ShapesHost},
    {"fps", parseFps, runFps, Role::ShapesHost},
    {"panel", parsePanel, runPanel, Role::UsesHost},
    {"open", parseWindow, runOpen, Role::UsesHost},
    {"close", parseWindow, runClose, Role::UsesHost},
    {"toggle", parseWindow, runToggle, Role::UsesHost},
    {"unload", parseNothing, runUnload, Role::UsesHost},
    {"set", parseSet, runSet, Role::UsesHost},
    {"click", parseClick, runMouse, Role::UsesHost},
    {"drag", parseDrag, runMouse, Role::UsesHost},
    {"release", parseRelease, runMouse, Role::UsesHost},
    {"mouse", parseMouse, runMouse, Role::UsesHost},
    {"key", parseKey, runKey, Role::UsesHost},
    {"run", parseRun, runSeconds, Role::UsesHost},
    {"frames", parseFrames, runFrames, Role::UsesHost},
    {"picture", parsePicture, runPicture, Role::UsesHost},
    {"env", parseEnv, runEnv, Role::Process},
    {"simroot", parseSimroot, runSimroot, Role::Process},
    {"install", parseInstall, runInstall, Role::Process},
    {"clear", parseClear, runClearKeys, Role::UsesHost},
    {"fault", parseFault, runFault, Role::UsesHost},
    {"navaids", parseNavaids, runNavaids, Role::UsesHost},
    {"tune", parseTune, runCommand, Role::UsesHost},
    {"untune", parseUntune, runCommand, Role::UsesHost},
    {"wind", parseWind, runCommand, Role::UsesHost},
    {"magvar", parseMagvar, runCommand, Role::UsesHost},
    {"tas", parseTas, runCommand, Role::UsesHost},
    {"mach", parseMach, runCommand, Role::UsesHost},
    {"oat", parseOat, runCommand, Role::UsesHost},
    {"isa", parseIsa, runCommand, Role::UsesHost},
    {"taxi", parseTaxi, runCommand, Role::UsesHost},
    {"takeoff", parseTakeoff, runCommand, Role::UsesHost},
    {"climb", parseClimb, runCommand, Role::UsesHost},
    {"descend", parseDescend, runCommand, Role::UsesHost},
    {"speed", parseSpeed, runCommand, Role::UsesHost},
    {"land", parseLand, runCommand, Role::UsesHost},
    {"engines", parseEngines, runCommand, Role::UsesHost},
    {"engine", parseEngine, runCommand, Role::UsesHost},
    {"brake", parseBrake, runCommand, Role::UsesHost},
    {"heading", parseHeading, runCommand, Role::UsesHost},
    {"autopilot", parseAutopilot, runCommand, Role::UsesHost},
    {"fly", parseFly, runFly, Role::UsesHost},
    {"expect", parseExpect, nullptr, Role::UsesHost},
};

// Replaces the null action from the "expect" row with the action of the expectation named.
// parseScenario assigns the row's action before calling the parser, so this assignment wins.
void parseExpect(LineReader& in, Step& s) {
    // The word naming the expectation.
    std::string what = in.word("what to expect");
    // The name is looked up in kExpectations.
    for (const Verb& v : kExpectations) {
        // Other names are skipped.
        if (what != v.name) continue;
        // The action is set before parsing, so a parse failure never leaves a half-set step in the
        // list.
        s.action = v.action;
        // The rest of the line is parsed by the expectation's parser.
        v.parse(in, s);
        // One match is enough.
        return;
    }
    // The message lists the known expectations.
    in.fail("unknown expectation '" + what +
            "' (frame, text, colour, result, offset, position, keys, var, cursor, tooltip, file)");
}

// Checks the whole file; throws ScenarioSyntaxError at the first fault.
std::vector<Step> parseScenario(std::istream& input, const std::string& fileName) {
    // Steps are collected for the whole file before any runs.
    std::vector<Step> steps;
    // Counts every line, including blank and comment lines, so messages point at the real line.
    int lineNo = 0;
    // The line of the first step that uses the host, or 0 while there is none. Process verbs never
    // set it.
    int firstHostUse = 0;
    // Lines are read one at a time.
    for (std::string line; std::getline(input, line);) {
        // Line numbers start at 1.
        ++lineNo;
        // The prefix for this line's errors.
        std::string at = where(fileName, lineNo);
        // A comment-only line tokenizes to nothing.
        LineReader in(tokenize(line, at), at);
        // Blank and comment-only lines produce no step.
        if (in.atEnd()) continue;
        // The first word is the verb.
        std::string verb = in.word("command");
        // Null until a row matches.
        const Verb* v = nullptr;
        // The tables are scanned in full for each line.
        for (const Verb& candidate : kVerbs)
            if (verb == candidate.name) v = &candidate;
        // An unknown verb stops the check.
        if (!v) in.fail("unknown command '" + verb + "'");
        // A gauges, seed or fps line after the host is first used is refused, since theHost has
        // already built the Host with the earlier options.
        if (v->role == Role::ShapesHost && firstHostUse)
            in.fail("'" + verb + "' must come before line " + std::to_string(firstHostUse) +
                    ", the first command that uses the host");
        // Only the first host use is remembered, so the message names that line.
        if (v->role == Role::UsesHost && !firstHostUse) firstHostUse = lineNo;
        // A fresh step for this line.
        Step s;
        // Kept for messages.
        s.line = lineNo;
        // May be null for expect until its parser sets it.
        s.action = v->action;
        // The verb's parser reads its own words.
        v->parse(in, s);
        // Trailing words on a line are an error for every verb.
        in.end();
        // The step is kept only after the whole line is checked.
        steps.push_back(std::move(s));
    }
    // Returned only after the whole file is checked, so nothing runs if any line is malformed.
    return steps;
}

// Puts back the working directory and the environment a scenario changed, so
// the next scenario of the same run starts as this one did.
struct ProcessState {
    // Captured when the ProcessState is built, before any step runs. runScenario builds it after
    // parsing and before running.
    fs::path cwd = fs::current_path();
    // Each env name with its value before the scenario. nullopt means it was unset.
    std::map<std::string, std::optional<std::string>> env;

    // Must run before the steps. It records each env name's value once, so a variable set twice is
    // restored to its value from before the scenario.
    void remember(const std::vector<Step>& steps) {
        // Only env steps matter here.
        for (const Step& s : steps) {
            // Skips other steps, and names already recorded.
            if (s.action != runEnv || env.count(s.name)) continue;
            // The value before the scenario.
            const char* v = std::getenv(s.name.c_str());
            // nullopt marks a variable that was not set.
            env[s.name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    // Errors from changing back the working directory are ignored, so the environment is still
    // restored.
    void restore() const {
        // Receives any error, which is then ignored.
        std::error_code ignored;
        // Returns to the directory captured at construction.
        fs::current_path(cwd, ignored);
        // Each recorded variable is put back.
        for (const auto& [name, value] : env) {
            // Variables that existed are set back to their value, and the rest are removed.
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
};

// Runs the steps; returns 2 after a host error, else 1 or 0.
int runSteps(Runner& r, const std::vector<Step>& steps) {
    // Runs the steps in file order.
    for (const Step& s : steps) {
        // A thrown error stops the run.
        try {
            // A failed expectation does not throw, so the run goes on. Any exception ends the run
            // at this step.
            s.action(r, s);
        } catch (const std::exception& e) {
            // The error is printed with the step's line.
            r.out << where(r.fileName, s.line) << e.what() << "\n";
            // Later steps are skipped.
            return 2;
        }
    }
    // 1 when any expectation failed, 0 when all held.
    return r.failures ? 1 : 0;
}

// Unloads the panel at the end so the modules see their disconnect and
// pre-kill, then destroys the host (which unloads the modules).
int finish(Runner& r, int code) {
    // Runs even after a failed step, so the modules always get their unload.
    try {
        // Unloads only a loaded panel of a host that exists.
        if (r.host && r.host->panelLoaded()) r.host->unloadPanel();
        // Destroying the host unloads the modules.
        r.host.reset();
    } catch (const std::exception& e) {
        // An error during clean-up is reported without a line number.
        r.out << r.fileName << ": at the end: " << e.what() << "\n";
        // Any error here turns the result into 2.
        code = 2;
    }
    // Otherwise the code from runSteps is kept.
    return code;
}

}  // namespace

// Returns 0 when every expectation held, 1 when some failed, and 2 for an unreadable file, a
// syntax error or a host error.
int runScenario(const std::filesystem::path& file, const ScenarioOptions& options, std::ostream& out) {
    // The path as given, used in messages.
    const std::string fileName = file.string();
    // Binary mode is used, and tokenize treats '\r' as a blank, so CRLF scenario files read the
    // same.
    std::ifstream input(file, std::ios::binary);
    // A file that cannot be opened gives 2.
    if (!input) {
        // Reported without a line number.
        out << fileName << ": cannot read the scenario file\n";
        // Nothing else runs.
        return 2;
    }
    // Filled only by a successful parse.
    std::vector<Step> steps;
    // The whole file is checked first.
    try {
        // Any syntax error leaves the steps empty and returns below.
        steps = parseScenario(input, fileName);
    } catch (const ScenarioSyntaxError& e) {
        // The message already carries "FILE:LINE: ".
        out << e.what() << "\n";
        // No step has run.
        return 2;
    }

    // Positional aggregate initialisation: name, scenario folder, absolute output folder, stream,
    // default HostOptions, no host. The counters keep their defaults.
    Runner r{fileName, fs::absolute(file).parent_path(), fs::absolute(options.outputDir), out, {}, nullptr};
    // Made absolute so that ${GAUGES} and install still name the same folder after a simroot
    // changes the working directory.
    r.hostOptions.gaugesDir = fs::absolute(options.gaugesDir);
    // The seed option can still be replaced by a seed line before the first host use.
    r.hostOptions.randomSeed = options.randomSeed;
    // Null means runFly prints no progress.
    r.progress = options.progress;

    // Captures the working directory now, before any step can change it.
    ProcessState saved;
    // The env values are recorded before any env step runs.
    saved.remember(steps);
    // Stays 2 when an exception escapes the steps.
    int code = 2;
    // Errors outside the steps are caught here.
    try {
        // The output folder must exist before pictures, simroot or install use it.
        fs::create_directories(r.outputDir);
        // Runs every step and sets the code.
        code = runSteps(r, steps);
    } catch (const std::exception& e) {
        // Reported without a line number, and the code stays 2.
        out << fileName << ": " << e.what() << "\n";
    }
    // Clean-up runs after the steps, whatever they returned.
    code = finish(r, code);
    // Restored after finish, so module unloading still sees the scenario's working directory and
    // environment.
    saved.restore();

    // After an error the counts may be partial, so no summary is printed.
    if (code != 2) {
        // The summary reports failed and total expectations.
        if (r.failures)
            out << fileName << ": " << r.failures << " of " << r.expectations << " expectations failed\n";
        else
            out << fileName << ": all " << r.expectations << " expectations held\n";
    }
    // 0, 1 or 2, as described above.
    return code;
}

}  // namespace host
