// `expect WHAT ...`: the expectations on gauge elements, key events,
// aircraft quantities, the mouse, output files and panel windows.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "host/scenario/commands.h"

namespace host::scenario {
namespace {

namespace fs = std::filesystem;

// Shared by `frame`, `colour`, `color` and `result`: GAUGE, an element address read against that
// gauge, an operator, a number and an optional tolerance. The `true` passed to readOperator is
// passed only where a number follows.
void parseElementNumber(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    s.element = readElement(in, s.gauge);
    s.comparison = readOperator(in, true);
    s.number = in.number("value");
    readTolerance(in, s.comparison);
}
// No tolerance is read here; runExpectText only tells `==` from every other operator.
void parseElementText(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    s.element = readElement(in, s.gauge);
    s.comparison = readOperator(in, false);
    s.text = in.text("text");
}
// Both numbers go into s.numbers as x then y, and the one tolerance read after them is applied to
// each axis by expectPair.
void parseElementPair(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    s.element = readElement(in, s.gauge);
    s.comparison = readOperator(in, false);
    s.numbers = {in.number("x value"), in.number("y value")};
    readTolerance(in, s.comparison);
}

// `expect keys empty` sets only s.alternative and leaves s.keys empty, so the run compares the
// host's key events against an empty list.
void parseKeys(LineReader& in, Step& s) {
    if (in.accept("empty")) {
        s.alternative = true;
        return;
    }
    s.comparison = readOperator(in, false);
    if (in.atEnd()) in.fail("missing key events (or write 'expect keys empty')");
    // Every remaining word is one event: `12` gives event 12 with value 0, and `12:3` gives event
    // 12 with value 3. Both parts must fit in int32 or the line fails.
    while (!in.atEnd()) {
        std::string w = in.word("key event");
        // With no colon, substr(0, npos) takes the whole word as the event.
        std::size_t colon = w.find(':');
        auto event = parseInteger(w.substr(0, colon));
        // A missing value counts as 0, which keysText also leaves out when it prints a key.
        auto value = colon == std::string::npos ? std::optional<int64_t>(0) : parseInteger(w.substr(colon + 1));
        if (!event || !value || *event < INT32_MIN || *event > INT32_MAX || *value < INT32_MIN || *value > INT32_MAX)
            in.fail("expected a key event as EVENT or EVENT:VALUE, got '" + w + "'");
        s.keys.push_back({int32_t(*event), int32_t(*value)});
    }
}

// The name is checked against every Aircraft name. Unlike `set`, read-only quantities are
// accepted, since they are only read here.
void parseVar(LineReader& in, Step& s) {
    s.name = in.word("quantity name");
    const auto names = Aircraft::names();
    if (std::find(names.begin(), names.end(), s.name) == names.end()) in.fail("unknown quantity '" + s.name + "'");
    s.comparison = readOperator(in, true);
    s.number = in.number("value");
    readTolerance(in, s.comparison);
}

// readPoint fills s.x and s.y for the mouse probe. The expected cursor is kept as a double in
// s.number so that expectNumber can compare it.
void parseCursor(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    s.comparison = readOperator(in, false);
    s.number = double(in.integer("cursor", INT32_MIN, INT32_MAX));
}
void parseTooltip(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    s.comparison = readOperator(in, false);
    s.text = in.text("tooltip");
}

// Either `FILE absent` or `FILE lines OP TEXT...`. Zero texts is allowed, and with `==` it expects
// a file with no lines.
void parseFile(LineReader& in, Step& s) {
    s.name = outputPath(in, "file");
    if (in.accept("absent")) {
        s.alternative = true;
        return;
    }
    in.keyword("lines");
    s.comparison = readOperator(in, false);
    while (!in.atEnd()) s.texts.push_back(in.text("line"));
}

// --- judging

std::string kindName(int kind) {
    // The names are indexed by kind 0 to 4. Any other kind is printed as its number.
    static const char* const names[] = {"a static image", "an icon", "a text", "a moving image", "a slider"};
    return kind >= 0 && kind < 5 ? names[kind] : "an element of kind " + std::to_string(kind);
}

// A positive order prints as `#3`. Otherwise the coordinates print, after the name when there is
// one, e.g. `KEY_2 (AT 10 20)`.
std::string addressText(const ElementAddress& a) {
    if (a.order > 0) return "#" + std::to_string(a.order);
    const std::string at = "AT " + std::to_string(a.x) + " " + std::to_string(a.y);
    return a.name.empty() ? at : a.name + " (" + at + ")";
}

// The element a step addresses, or null after recording the failure.
const ElementState* findElement(Runner& r, const Step& s, const std::string& expected) {
    // An order above 0 addresses the element by order; otherwise it is found at its coordinates.
    // On a miss, `expected` goes into the recorded failure.
    GaugeInstance& gauge = theGauge(r, s.gauge);
    const ElementState* e = s.element.order > 0 ? gauge.elementByOrder(s.element.order)
                                                : gauge.elementAt(s.element.x, s.element.y);
    if (!e) judge(r, s, false, expected, "no element " + addressText(s.element) + " in " + s.gauge);
    return e;
}

// Checks the element's kind; records the failure when it is not one of `kinds`.
bool kindIs(Runner& r, const Step& s, const ElementState& e, std::initializer_list<int> kinds,
            const std::string& expected) {
    // The first kind in `kinds` that matches ends the check; a miss reports the element's actual
    // kind.
    for (int k : kinds)
        if (e.kind == k) return true;
    judge(r, s, false, expected, kindName(e.kind));
    return false;
}

// Frames are checked only on icons.
void runExpectFrame(Runner& r, const Step& s) {
    std::string expected = "frame " + describe(s.comparison, formatNumber(s.number));
    const ElementState* e = findElement(r, s, expected);
    if (e && kindIs(r, s, *e, {ELEMENT_ICON}, expected)) expectNumber(r, s, "frame", e->frame);
}

void runExpectColour(Runner& r, const Step& s) {
    // The expected value is shown in hex through a uint32 cast of s.number. The comparison itself
    // uses the number against the element's text colour.
    std::string expected = "colour " + describe(s.comparison, formatHex(uint32_t(s.number)));
    const ElementState* e = findElement(r, s, expected);
    if (!e || !kindIs(r, s, *e, {ELEMENT_TEXT}, expected)) return;
    judge(r, s, compareNumbers(e->textColour, s.comparison, s.number), expected, formatHex(e->textColour));
}

// Any kind of element is allowed, but it must have a value callback; its last result is what gets
// compared.
void runExpectResult(Runner& r, const Step& s) {
    std::string expected = "result " + describe(s.comparison, formatNumber(s.number));
    const ElementState* e = findElement(r, s, expected);
    if (!e) return;
    if (!e->hasCallback) return judge(r, s, false, expected, "no value callback at " + addressText(s.element));
    expectNumber(r, s, "result", e->lastResult);
}

void runExpectText(Runner& r, const Step& s) {
    std::string expected = "text " + std::string(opText(s.comparison.op)) + " " + quote(s.text);
    const ElementState* e = findElement(r, s, expected);
    if (!e || !kindIs(r, s, *e, {ELEMENT_TEXT}, expected)) return;
    // The test passes when the texts are equal under `==`. Under any other operator it passes when
    // they differ.
    judge(r, s, (e->text == s.text) == (s.comparison.op == Op::Eq), expected, quote(e->text));
}

// Offsets and positions are pairs compared on both axes with one tolerance.
void expectPair(Runner& r, const Step& s, const std::string& what, double ax, double ay) {
    Comparison c = s.comparison;
    // Without a tolerance, 1e-6 absorbs rounding. With `10 20 within 0.5`, an actual 10.4 19.7
    // counts as the same on both axes.
    double tolerance = c.tolerance.value_or(1e-6);
    bool same = std::fabs(ax - s.numbers[0]) <= tolerance && std::fabs(ay - s.numbers[1]) <= tolerance;
    // `within` appears in the message only when the line gave a tolerance.
    std::string expected = what + " " + opText(c.op) + " " + formatNumber(s.numbers[0]) + " " +
                           formatNumber(s.numbers[1]) + (c.tolerance ? " within " + formatNumber(*c.tolerance) : "");
    judge(r, s, same == (c.op == Op::Eq), expected, formatNumber(ax) + " " + formatNumber(ay));
}

// Offsets exist only on sliders and moving images, so any other kind fails here.
void runExpectOffset(Runner& r, const Step& s) {
    std::string expected = "offset of a slider or moving image";
    const ElementState* e = findElement(r, s, expected);
    if (e && kindIs(r, s, *e, {ELEMENT_SLIDER, ELEMENT_MOVING_IMAGE}, expected))
        expectPair(r, s, "offset", e->offsetX, e->offsetY);
}

void runExpectPosition(Runner& r, const Step& s) {
    const ElementState* e = findElement(r, s, "position");
    // Any kind is allowed. The value compared is the element's position moved by its current
    // offset.
    if (e) expectPair(r, s, "position", e->position.x + e->offsetX, e->position.y + e->offsetY);
}

// --- other expectations

std::string keysText(const std::vector<KeyExpectation>& keys) {
    // An empty list prints `none`. A zero value is left out, e.g. `12 13:3`.
    if (keys.empty()) return "none";
    std::string t;
    for (const auto& k : keys) {
        if (!t.empty()) t += ' ';
        t += std::to_string(k.event);
        if (k.value != 0) t += ":" + std::to_string(k.value);
    }
    return t;
}

// The events must match the expected list in length, order, event and value. Only `==` passes on a
// match; any other operator passes on a difference.
void runExpectKeys(Runner& r, const Step& s) {
    std::vector<KeyExpectation> actual;
    for (const auto& k : theHost(r).keyEvents()) actual.push_back({k.event, k.value});
    bool same = actual.size() == s.keys.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].event == s.keys[i].event && actual[i].value == s.keys[i].value;
    std::string expected = s.alternative ? "no keys" : "keys " + keysText(s.keys);
    // For `!=`, this wording replaces the `no keys` text as well.
    if (s.comparison.op == Op::Ne) expected = "keys other than " + keysText(s.keys);
    judge(r, s, same == (s.comparison.op == Op::Eq), expected, keysText(actual));
}

// Directions compare around the circle with == and !=: a heading of
// 359.9999 is within 0.001 of 0.
bool isDirection(const std::string& name) { return name == "heading" || name == "track" || name == "windfrom"; }

void runExpectVar(Runner& r, const Step& s) {
    // An empty result means the quantity has no value, which fails the expectation.
    std::optional<double> v = theHost(r).aircraft().get(s.name);
    std::string expected = s.name + " " + describe(s.comparison, formatNumber(s.number));
    if (!v) return judge(r, s, false, expected, "no value");
    double compared = *v;
    // For directions with `==` or `!=`, the actual value is moved to the turn nearest the expected
    // one. For 359.9999 against 0, remainder gives -0.0001 and compared becomes -0.0001. Ordering
    // operators and non-finite values use the raw value, and the message always shows the raw
    // value.
    if (isDirection(s.name) && (s.comparison.op == Op::Eq || s.comparison.op == Op::Ne) && std::isfinite(*v)) {
        const double difference = std::remainder(*v - s.number, 360.0);  // -180..180
        compared = s.number + difference;
    }
    judge(r, s, compareNumbers(compared, s.comparison, s.number), expected, formatNumber(*v));
}

void runExpectCursor(Runner& r, const Step& s) {
    // Flags 0 match no event mask: the probe runs no callback.
    MouseHit hit = theHost(r).mouse(theGauge(r, s.gauge), s.x, s.y, 0);
    // The cursor returned by the probe at the named point is compared like any number.
    expectNumber(r, s, "cursor", hit.cursor);
}

void runExpectTooltip(Runner& r, const Step& s) {
    // Same probe as for the cursor; only the hit's tooltip text is compared.
    MouseHit hit = theHost(r).mouse(theGauge(r, s.gauge), s.x, s.y, 0);
    std::string expected = "tooltip " + std::string(opText(s.comparison.op)) + " " + quote(s.text);
    judge(r, s, (hit.tooltip == s.text) == (s.comparison.op == Op::Eq), expected, quote(hit.tooltip));
}

void runExpectFile(Runner& r, const Step& s) {
    // Output files are looked up under the runner's output folder.
    fs::path file = r.outputDir / s.name;
    bool exists = fs::exists(file);
    // `absent` passes only when nothing exists at that path.
    if (s.alternative) return judge(r, s, !exists, s.name + " absent", "the file exists");
    std::string expected = s.name + " lines " + opText(s.comparison.op);
    for (const auto& line : s.texts) expected += " " + quote(line);
    if (!exists) return judge(r, s, false, expected, "no file " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string actual = "lines";
    // getline drops the newline, and this loop strips a trailing CR, so CRLF and LF files compare
    // alike. A final newline adds no empty line.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        actual += " " + quote(line);
    }
    if (lines.empty()) actual = "an empty file";
    judge(r, s, (lines == s.texts) == (s.comparison.op == Op::Eq), expected, actual);
}

// eitherWord gives true for `open`, so s.alternative holds the expected open state.
void parseWindowState(LineReader& in, Step& s) {
    s.integer = in.integer("window ident", INT32_MIN, INT32_MAX);
    s.alternative = eitherWord(in, "open", "closed");
}

void runExpectWindow(Runner& r, const Step& s) {
    const Window& window = theWindow(r, s.integer);
    const auto state = [](bool open) { return std::string(open ? "open" : "closed"); };
    // The message names the expected and the actual state as `open` or `closed`.
    judge(r, s, window.open == s.alternative, "window " + std::to_string(s.integer) + " " + state(s.alternative),
          state(window.open));
}

// The word after `expect` picks an expectation and then its own parser reads the rest. Setting
// s.action here replaces the null action of the `expect` entry with the expectation's run
// function.
void parseExpect(LineReader& in, Step& s) {
    std::string what = in.word("what to expect");
    const Command* c = findExpectation(what);
    if (!c) {
        std::string known;
        // An unknown word fails with every known expectation listed.
        for (const std::string& name : expectationNames()) known += (known.empty() ? "" : ", ") + name;
        in.fail("unknown expectation '" + what + "' (" + known + ")");
    }
    s.action = c->action;
    c->parse(in, s);
}

const Command kCommands[] = {
    {"expect", parseExpect, nullptr, Role::UsesHost},
};

// `colour` and `color` are two spellings that share both functions.
const Command kExpectations[] = {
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
    {"window", parseWindowState, runExpectWindow, Role::UsesHost},
};

}  // namespace

// The group holding the one `expect` command and the table that parseExpect searches through
// findExpectation.
extern const CommandGroup kExpectCommands = {"expect", kCommands, kExpectations};

}  // namespace host::scenario
