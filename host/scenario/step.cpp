/*
 * Provides the helpers that scenario commands share. These create the host lazily and reach its
 * gauges and windows, advance frames while the route watch observes, judge expectations, and read
 * common words such as paths, comparisons, tolerances, elements and named points. Every
 * expectation ends in judge(), which counts and prints the outcome, or only records it while a
 * probe is set. The reading helpers take words from a LineReader and fail the line through it on
 * bad input.
 */
#include "host/scenario/step.h"

#include <cmath>
#include <utility>

#include "host/printable.h"

namespace host::scenario {

namespace fs = std::filesystem;

const char* opText(Op op) {
    static const char* const texts[] = {"==", "!=", "<", ">", "<=", ">="};
    // The array is indexed by the enumerator's value, so the strings must stay in Op's declaration
    // order.
    return texts[int(op)];
}

Host& theHost(Runner& r) {
    if (!r.host) {
        // The host is built on first use. The hostStarted hook runs before the start panel loads,
        // so the hook sees the host without a panel.
        r.host = std::make_unique<Host>(r.hostOptions);
        if (r.hostStarted) r.hostStarted(*r.host);
        if (r.startPanel) r.host->loadPanel(*r.startPanel);
    }
    return *r.host;
}

GaugeInstance& theGauge(Runner& r, const std::string& name) {
    GaugeInstance* gauge = theHost(r).gauge(name);
    if (!gauge) throw HostError("no gauge instance " + name + " in the loaded panel");
    return *gauge;
}

void advanceFrame(Runner& r) {
    Host& host = theHost(r);
    host.frame();
    // The watch samples the aircraft after each frame, so a route expectation sees only the
    // positions at the end of frames.
    r.watch.observe(host.aircraft().state());
}

Window& theWindow(Runner& r, int64_t ident) {
    Window* window = theHost(r).window(int(ident));
    if (!window) throw HostError("no window with ident " + std::to_string(ident) + " in the loaded panel");
    return *window;
}

void judge(Runner& r, const Step& s, bool held, const std::string& expected, const std::string& actual) {
    if (r.probe) {
        *r.probe = {held, expected, actual};
        return;
    }
    ++r.expectations;
    if (held) return;
    ++r.failures;
    // Only failures print, and each is prefixed with the step's file and line.
    r.out << printable(where(r.fileName, s.line) + "expected " + expected + ", got " + actual) << "\n";
}

bool compareNumbers(double actual, const Comparison& c, double expected) {
    double tolerance = c.tolerance.value_or(0.0);
    switch (c.op) {
        // Without a tolerance, equality is exact. With a tolerance of 0.1, actual 27.95 against 28
        // holds because 0.05 <= 0.1. A NaN on either side fails == and holds !=.
        case Op::Eq: return std::fabs(actual - expected) <= tolerance;
        case Op::Ne: return !(std::fabs(actual - expected) <= tolerance);  // NaN differs from everything
        // Ordered comparisons ignore the tolerance, which readTolerance allows only with == and
        // !=.
        case Op::Lt: return actual < expected;
        case Op::Gt: return actual > expected;
        case Op::Le: return actual <= expected;
        case Op::Ge: return actual >= expected;
    }
    return false;
}

std::string describe(const Comparison& c, const std::string& expected) {
    std::string d = std::string(opText(c.op)) + " " + expected;
    if (c.tolerance) d += " within " + formatNumber(*c.tolerance);
    return d;
}

void expectNumber(Runner& r, const Step& s, const std::string& what, double actual) {
    std::string expected = what + " " + describe(s.comparison, formatNumber(s.number));
    judge(r, s, compareNumbers(actual, s.comparison, s.number), expected, formatNumber(actual));
}

std::string outputPath(LineReader& in, const char* what) {
    std::string p = in.any(what);
    fs::path path(p);
    // has_root_name also rejects a drive-relative path such as 'C:x' on Windows.
    if (p.empty() || path.is_absolute() || path.has_root_name())
        in.fail(std::string(what) + " must be a relative path inside the output folder, got '" + p + "'");
    // Any '..' component is refused, even in a path like 'a/../b' that would stay inside the
    // folder.
    for (const auto& part : path)
        if (part == "..") in.fail(std::string(what) + " must not leave the output folder ('..'), got '" + p + "'");
    return p;
}

Comparison readOperator(LineReader& in, bool ordered) {
    const Token& t = in.take("comparison (==, !=, <, >, <=, >=)");
    static const std::pair<const char*, Op> ops[] = {{"==", Op::Eq}, {"!=", Op::Ne}, {"<", Op::Lt},
                                                     {">", Op::Gt},  {"<=", Op::Le}, {">=", Op::Ge}};
    for (const auto& [text, op] : ops) {
        // A quoted token never counts as an operator.
        if (t.quoted || t.text != text) continue;
        if (!ordered && op != Op::Eq && op != Op::Ne) in.fail(std::string("'") + text + "' cannot compare this; use == or !=");
        return Comparison{op, std::nullopt};
    }
    in.fail("expected a comparison (==, !=, <, >, <=, >=), got '" + t.text + "'");
}

void readTolerance(LineReader& in, Comparison& c) {
    if (!in.accept("within")) return;
    if (c.op != Op::Eq && c.op != Op::Ne) in.fail("'within' goes only with == or !=");
    c.tolerance = in.number("tolerance");
    if (*c.tolerance < 0) in.fail("the tolerance must not be negative");
}

ElementAddress readElement(LineReader& in, const std::string& gauge) {
    ElementAddress a;
    // The forms are tried in order: AT X Y, then a named point, then #N.
    if (in.accept("AT")) {
        a.x = int(in.integer("element x", -kCoordinateLimit, kCoordinateLimit));
        a.y = int(in.integer("element y", -kCoordinateLimit, kCoordinateLimit));
        return a;
    }
    if (const NamedPoint* p = readNamedPoint(in, gauge, "element (a named point, AT X Y or #N)", &a.name)) {
        a.x = p->x;
        a.y = p->y;
        return a;
    }
    std::string w = in.word("element (a named point, AT X Y or #N)");
    // A lone '#' is refused by the size check; '#3' gives order 3, and N may go up to 100000.
    auto n = w.size() > 1 && w[0] == '#' ? parseInteger(w.substr(1)) : std::nullopt;
    if (!n || *n < 1 || *n > 100000) in.fail("expected an element as AT X Y or #N, got '" + w + "' (a point's name starts with a letter)");
    a.order = int(*n);
    return a;
}

bool isPointName(const std::string& w) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (w.empty() || !letter(w[0])) return false;
    for (char c : w)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-') return false;
    return true;
}

const NamedPoint* findPoint(const Script& script, const std::string& gauge, const std::string& name) {
    const NamedPoint* found = nullptr;
    std::size_t bestPrefix = 0;
    for (const auto& [key, points] : script.points) {
        const bool exact = key == gauge;
        // A key ending in '*' matches every gauge whose name starts with the key's other
        // characters; a lone '*' matches all gauges.
        const bool pattern = !key.empty() && key.back() == '*' && gauge.compare(0, key.size() - 1, key, 0, key.size() - 1) == 0;
        if (!exact && !pattern) continue;
        auto p = points.find(name);
        if (p == points.end()) continue;
        // An exact key wins at once. Among patterns the longest key wins, so for gauge CDU1 the
        // key 'CDU1*' beats 'CDU*'.
        if (exact) return &p->second;
        if (!found || key.size() > bestPrefix) {
            found = &p->second;
            bestPrefix = key.size();
        }
    }
    return found;
}

const NamedPoint* readNamedPoint(LineReader& in, const std::string& gauge, const char* what, std::string* name) {
    // Only peeks, so when the next word is quoted or is not a point name, nothing is consumed and
    // the caller reads its other forms.
    if (in.atEnd() || in.peek().quoted || !isPointName(in.peek().text)) return nullptr;
    *name = in.word(what);
    const NamedPoint* p = findPoint(in.script(), gauge, *name);
    if (!p) in.fail("no point named '" + *name + "' for " + gauge + " (name it first: point " + gauge + " " + *name + " X Y)");
    return p;
}

void readPoint(LineReader& in, Step& s) {
    std::string name;
    if (const NamedPoint* p = readNamedPoint(in, s.gauge, "point (X Y or a named point)", &name)) {
        s.x = p->x;
        s.y = p->y;
        return;
    }
    s.x = int(in.integer("x", -kCoordinateLimit, kCoordinateLimit));
    s.y = int(in.integer("y", -kCoordinateLimit, kCoordinateLimit));
}

double optionalNumber(LineReader& in, const char* what, double fallback) {
    // At the end of the line the fallback is returned and nothing is read.
    return in.atEnd() ? fallback : in.number(what);
}

bool eitherWord(LineReader& in, const char* first, const char* second) {
    std::string w = in.word((std::string(first) + " or " + second).c_str());
    if (w != first && w != second) in.fail(std::string("expected ") + first + " or " + second + ", got '" + w + "'");
    return w == first;
}

}  // namespace host::scenario
