// Reading panel.cfg files.
//
// The format is a loose INI dialect. We read the few keys the host acts on
// and skip everything else, because real panel files carry many keys and
// sections (position=, zorder=, [Views], [Vcockpit01], ...) that mean nothing
// to us. A key we do act on must be well formed, though: a silently dropped
// gauge or a window at the wrong size is much harder to track down than a
// message naming the line.
#include "host/panel_config.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "host/host_error.h"
#include "host/printable.h"

namespace host {
namespace {

// Holds the file name and current line used in every error message, and Reader advances line as it
// reads.
struct Source {
    std::string file;
    int line = 0;
};

[[noreturn]] void fail(const Source& at, const std::string& what) {
    throw HostError(printable(at.file + ":" + std::to_string(at.line) + ": " + what));
}

// An all-blank string comes back empty.
std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An empty string fails this test, so a bare "window" or "gauge" with no digits yields no number.
bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Whole decimal number with an optional sign, nothing else.
std::optional<long> parseInteger(const std::string& text) {
    std::string s = trim(text);
    if (s.empty()) return std::nullopt;
    // strtol sets errno on overflow but never clears it, so errno must be reset first. Values
    // outside int are also refused, which lets callers cast. For example, " 12 " gives 12, while
    // "12x" and "3000000000" give nullopt.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return v;
}

// This accepts anything strtod reads to the end, such as "1.5", "1e3" or "inf". In parseGauge such
// a field is then treated as a number and rejected by parseInteger instead of becoming the
// parameter.
bool looksNumeric(const std::string& text) {
    std::string s = trim(text);
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return *end == '\0';
}

// "Window07" -> 7; anything else -> nullopt.
std::optional<int> windowNumber(const std::string& lowerName) {
    const std::string prefix = "window";
    // rfind(prefix, 0) is a starts-with test. The six-digit limit keeps stoi within int range.
    // Leading zeros are allowed, so "window07" and "window7" both give 7 and count as the same
    // window.
    if (lowerName.rfind(prefix, 0) != 0) return std::nullopt;
    std::string digits = lowerName.substr(prefix.size());
    if (!allDigits(digits) || digits.size() > 6) return std::nullopt;
    return std::stoi(digits);
}

// "gauge03" -> 3; anything else -> nullopt.
std::optional<int> gaugeNumber(const std::string& lowerKey) {
    const std::string prefix = "gauge";
    // As with windows, "gauge03" and "gauge3" both give 3, so windowEntry treats them as the same
    // key.
    if (lowerKey.rfind(prefix, 0) != 0) return std::nullopt;
    std::string digits = lowerKey.substr(prefix.size());
    if (!allDigits(digits) || digits.size() > 6) return std::nullopt;
    return std::stoi(digits);
}

// Empty fields are kept: "a,,b" gives {"a","","b"} and "" gives {""}. The result is never empty,
// which parseGauge relies on when it reads fields[0].
std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = s.find(',', start);
        out.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// gaugeNN=module!gauge, x, y[, w[, h]][, parameter]
//
// The parameter is whatever follows the numeric fields. After four numbers
// the next field is the parameter even when it looks like a number, so a
// numeric parameter (a window identifier, say) is written after w and h. The
// parameter runs to the end of the line, commas included.
GaugePlacement parseGauge(const std::string& value, const Source& at) {
    // For example, "m!g, 10, 20, 30, 40, 7" gives x=10, y=20, width 30, height 40 and parameter
    // "7". "m!g, 10, 20, abc, def" gives no width or height and the parameter "abc, def", with its
    // inner spacing kept.
    GaugePlacement g;
    g.line = at.line;
    std::vector<std::string> fields = splitCommas(value);
    std::string name = trim(fields[0]);
    std::size_t bang = name.find('!');
    if (bang == std::string::npos) fail(at, "gauge '" + name + "' is not of the form module!gauge");
    g.module = trim(name.substr(0, bang));
    g.gauge = trim(name.substr(bang + 1));
    if (g.module.empty() || g.gauge.empty()) fail(at, "gauge '" + name + "' is not of the form module!gauge");
    // x and y skip the looksNumeric test, so a non-number there is an error rather than the start
    // of a parameter. They may also be zero or negative.
    if (fields.size() < 3) fail(at, "gauge " + name + " needs x and y after the name");

    const char* axisNames[] = {"x", "y", "width", "height"};
    int numbers[4] = {0, 0, 0, 0};
    std::size_t next = 1;
    for (int i = 0; i < 4 && next < fields.size(); ++i) {
        // From the third field on, a non-numeric field ends the numbers and begins the parameter.
        if (i >= 2 && !looksNumeric(fields[next])) break;
        std::optional<long> v = parseInteger(fields[next]);
        if (!v) fail(at, std::string(axisNames[i]) + " of gauge " + name + " is not a whole number: '" + trim(fields[next]) + "'");
        if (i >= 2 && *v <= 0) fail(at, std::string(axisNames[i]) + " of gauge " + name + " must be above 0");
        numbers[i] = static_cast<int>(*v);
        ++next;
        // Width and height are assigned only when given; otherwise g keeps GaugePlacement's
        // defaults.
        if (i == 2) g.width = numbers[2];
        if (i == 3) g.height = numbers[3];
    }
    g.x = numbers[0];
    g.y = numbers[1];
    if (next < fields.size()) {
        std::string rest;
        // A trailing comma, as in "m!g,1,2,", leaves an empty rest, so the parameter stays unset.
        for (std::size_t i = next; i < fields.size(); ++i) rest += (i > next ? "," : "") + fields[i];
        rest = trim(rest);
        if (!rest.empty()) g.parameter = rest;
    }
    return g;
}

// Exactly two positive whole numbers are required: "210,297" gives {210, 297}, while "210" or
// "210,297,1" fails.
std::pair<int, int> parseSize(const std::string& value, const Source& at) {
    std::vector<std::string> fields = splitCommas(value);
    if (fields.size() != 2) fail(at, "size_mm needs two numbers W,H, got '" + trim(value) + "'");
    std::optional<long> w = parseInteger(fields[0]);
    std::optional<long> h = parseInteger(fields[1]);
    if (!w || !h || *w <= 0 || *h <= 0) fail(at, "size_mm needs two whole numbers above 0, got '" + trim(value) + "'");
    return {static_cast<int>(*w), static_cast<int>(*h)};
}

// gauges, headerLine, headerName and hasIdent run parallel to config.windows. header() pushes one
// element onto each, so index i means the same window in all of them and back() is the current
// window. identLine spans the whole file, so idents must be unique across all windows.
struct Reader {
    Source at;
    PanelConfig config;
    std::map<int, std::string> titles;  // by window number
    std::map<int, int> identLine;  // ident -> line that gave it
    // Per window: gauges with their NN, sorted when the file is done.
    std::vector<std::vector<std::pair<int, GaugePlacement>>> gauges;
    std::vector<int> headerLine;
    std::vector<std::string> headerName;  // as written, for messages
    std::vector<bool> hasIdent;
    enum class Section { None, Titles, Window, Other } section = Section::None;

    WindowConfig& window() { return config.windows.back(); }

    void header(const std::string& line) {
        // A trimmed line starting with '[' has at least one character, so back() is valid. A lone
        // "[" fails here.
        if (line.back() != ']') fail(at, "section header '" + line + "' has no closing ]");
        std::string name = trim(line.substr(1, line.size() - 2));
        std::string key = lower(name);
        // Section names are trimmed and compared in lower case, so "[ Window Titles ]" matches.
        if (key == "window titles") {
            section = Section::Titles;
            return;
        }
        std::optional<int> number = windowNumber(key);
        if (!number) {
            section = Section::Other;
            return;
        }
        // Windows are compared by number, so [Window1] and [Window01] are reported as the same
        // section twice.
        for (const WindowConfig& w : config.windows)
            if (w.number == *number) fail(at, "section [" + name + "] appears twice");
        section = Section::Window;
        config.windows.emplace_back();
        window().number = *number;
        gauges.emplace_back();
        headerLine.push_back(at.line);
        headerName.push_back(name);
        hasIdent.push_back(false);
    }

    void titleEntry(const std::string& key, const std::string& value) {
        // Titles are stored by number and attached to windows only in finish(), so [Window Titles]
        // may come before or after the windows. A later title for the same number overwrites an
        // earlier one, and keys that do not name a window are ignored.
        if (std::optional<int> number = windowNumber(key)) titles[*number] = value;
    }

    void windowEntry(const std::string& key, const std::string& value) {
        if (key == "ident") {
            std::optional<long> v = parseInteger(value);
            if (!v) fail(at, "ident is not a whole number: '" + value + "'");
            int ident = static_cast<int>(*v);
            auto seen = identLine.find(ident);
            if (seen != identLine.end())
                fail(at, "window ident " + std::to_string(ident) + " already used at line " + std::to_string(seen->second));
            // The first line that used each ident is remembered, so a repeat anywhere later names
            // that line.
            identLine[ident] = at.line;
            window().ident = ident;
            hasIdent.back() = true;
        } else if (key == "size_mm") {
            auto [w, h] = parseSize(value, at);
            window().widthMm = w;
            window().heightMm = h;
        } else if (key == "visible") {
            // The value must be exactly "0" or "1"; "01" or "true" fails.
            if (value != "0" && value != "1") fail(at, "visible must be 0 or 1, got '" + value + "'");
            window().visible = value == "1";
        } else if (std::optional<int> n = gaugeNumber(key)) {
            // Duplicates are compared by number, so gauge03 after gauge3 fails.
            for (const auto& [seen, g] : gauges.back())
                if (seen == *n) fail(at, key + " appears twice in this window (first at line " + std::to_string(g.line) + ")");
            gauges.back().emplace_back(*n, parseGauge(value, at));
        }
    }

    void entry(const std::string& line) {
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            // A line without '=' is tolerated only in sections the host does not read.
            if (section == Section::Other) return;
            fail(at, "expected key=value, got '" + line + "'");
        }
        std::string key = lower(trim(line.substr(0, eq)));
        std::string value = trim(line.substr(eq + 1));
        switch (section) {
            case Section::Window: windowEntry(key, value); break;
            // Gauges of sections we do not show (a virtual cockpit, say) are
            // not ours to place.
            case Section::Other: break;
            case Section::Titles:
            case Section::None:
                // A gauge key outside a window is always an error, even inside [Window Titles].
                if (gaugeNumber(key)) fail(at, key + " stands outside a [WindowNN] section");
                if (section == Section::Titles) titleEntry(key, value);
                break;
        }
    }

    void line(std::string text) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        text = trim(text);
        // Comments are recognised only at the start of a trimmed line; a ';' later in the line
        // stays part of the value.
        if (text.empty() || text[0] == ';' || text.rfind("//", 0) == 0) return;
        if (text[0] == '[')
            header(text);
        else
            entry(text);
    }

    // This runs after the last line, once every window and title is known. A missing ident is
    // reported at its window's header line. Gauges are ordered by NN rather than by file order,
    // and the sort never meets equal keys because duplicates were already rejected.
    void finish() {
        for (std::size_t i = 0; i < config.windows.size(); ++i) {
            WindowConfig& w = config.windows[i];
            if (!hasIdent[i]) {
                at.line = headerLine[i];
                fail(at, "[" + headerName[i] + "] has no ident=");
            }
            auto title = titles.find(w.number);
            if (title != titles.end()) w.title = title->second;
            std::stable_sort(gauges[i].begin(), gauges[i].end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& [n, g] : gauges[i]) w.gauges.push_back(std::move(g));
        }
    }
};

}  // namespace

PanelConfig parsePanelConfig(const std::string& text, const std::filesystem::path& nameForErrors) {
    Reader reader;
    reader.at.file = nameForErrors.string();
    reader.config.file = nameForErrors;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++reader.at.line;
        reader.line(line);
    }
    reader.finish();
    return reader.config;
}

PanelConfig readPanelConfig(const std::filesystem::path& file) {
    // In binary mode a CRLF line keeps its '\r', which Reader::line removes.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw HostError(file.string() + ": cannot open the panel file");
    std::ostringstream text;
    text << in.rdbuf();
    return parsePanelConfig(text.str(), file);
}

}  // namespace host
