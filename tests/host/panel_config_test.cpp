// Reading panel.cfg: a file with everything the host acts on (and much it
// skips), and one message per kind of malformed line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/module.h"
#include "host/panel_config.h"

namespace {

using host::GaugePlacement;
using host::HostError;
using host::PanelConfig;
using host::parsePanelConfig;

// Joining with CRLF makes the parser strip carriage returns before it reads keys and values.
std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

TEST(PanelConfig, ReadsWindowsTitlesAndGaugesInNumberOrder) {
    std::string text = crlf({
        "// a comment",
        "; another",
        "[Window Titles]",
        "Window00=Main Panel",
        "WINDOW01=Units",
        "",
        "[Window00]",
        "ident=10",
        "size_mm=640, 480",
        "visible=1",
        "position=0",
        "gauge01=testgauge!Lamp, 50, 60, 19, 19, 11",
        "gauge00=testgauge!Dial,  1, 2",
        "gauge02=ins!Config, 0,0,1,1, my state, file ",
        "[VIEWS]",
        "VIEW_FORWARD_WINDOWS=MAIN_PANEL",
        "gauge00=elsewhere!Ignored, 0, 0",
        "[window01]",
        "Ident=11",
        "SIZE_MM=100,50",
        "Gauge00=testgauge!Dial, -3, 4, 40, Param Text  ",
    });
    // The name passed here is only the prefix used in error messages.
    PanelConfig cfg = parsePanelConfig(text, "p.cfg");
    ASSERT_EQ(cfg.windows.size(), 2u);

    const auto& main = cfg.windows[0];
    EXPECT_EQ(main.number, 0);
    EXPECT_EQ(main.title, "Main Panel");
    EXPECT_EQ(main.ident, 10);
    EXPECT_EQ(main.widthMm, 640);
    EXPECT_EQ(main.heightMm, 480);
    EXPECT_TRUE(main.visible);

    const auto& units = cfg.windows[1];
    EXPECT_EQ(units.number, 1);
    EXPECT_EQ(units.title, "Units");
    EXPECT_EQ(units.ident, 11);
    // The window with no visible= line comes out not visible.
    EXPECT_FALSE(units.visible);

    struct Expected {
        std::string module, gauge;
        int x, y;
        std::optional<int> w, h;
        std::optional<std::string> parameter;
        int line;
    };
    auto check = [](const GaugePlacement& g, const Expected& e) {
        EXPECT_EQ(g.module, e.module);
        EXPECT_EQ(g.gauge, e.gauge);
        EXPECT_EQ(g.x, e.x);
        EXPECT_EQ(g.y, e.y);
        EXPECT_EQ(g.width, e.w);
        EXPECT_EQ(g.height, e.h);
        EXPECT_EQ(g.parameter, e.parameter);
        EXPECT_EQ(g.line, e.line);
    };
    ASSERT_EQ(main.gauges.size(), 3u);
    // With only x and y given, width, height and parameter stay empty.
    check(main.gauges[0], {"testgauge", "Dial", 1, 2, {}, {}, {}, 13});
    // After four numbers the next field is the parameter, numeric or not.
    check(main.gauges[1], {"testgauge", "Lamp", 50, 60, 19, 19, "11", 12});
    // The parameter takes the rest of the line, commas included, with its trailing space trimmed.
    check(main.gauges[2], {"ins", "Config", 0, 0, 1, 1, "my state, file", 14});
    ASSERT_EQ(units.gauges.size(), 1u);
    // x may be negative. After three numbers the next field, "Param Text", becomes the parameter,
    // so height stays empty and the trailing spaces are trimmed.
    check(units.gauges[0], {"testgauge", "Dial", -3, 4, 40, {}, "Param Text", 21});
}

struct Malformed {
    const char* text;
    int line;
    const char* message;
};

class PanelConfigMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(PanelConfigMalformed, NamesFileLineAndFault) {
    const Malformed& c = GetParam();
    // Any input that parses without throwing fails the test. The message must be exactly
    // "p.cfg:LINE: message".
    try {
        parsePanelConfig(c.text, "p.cfg");
        FAIL() << "accepted: " << c.text;
    } catch (const HostError& e) {
        EXPECT_EQ(std::string(e.what()), "p.cfg:" + std::to_string(c.line) + ": " + c.message);
    }
}

// A repeated gauge number is reported at its second line, naming the first. A window missing
// ident= is reported at its section header. A width of 0 is refused. Window idents must be unique
// across all windows. A gauge under [Window Titles] counts as outside a window. A CRLF line is
// quoted in the message without its carriage return.
INSTANTIATE_TEST_SUITE_P(
    Lines, PanelConfigMalformed,
    ::testing::Values(
        Malformed{"[Window00]\nident=1\ngauge00=testgaugeDial, 0, 0\n", 3,
                  "gauge 'testgaugeDial' is not of the form module!gauge"},
        Malformed{"[Window00]\nident=1\ngauge00=m!, 0, 0\n", 3, "gauge 'm!' is not of the form module!gauge"},
        Malformed{"[Window00]\nident=1\ngauge00=m!g, ten, 0\n", 3, "x of gauge m!g is not a whole number: 'ten'"},
        Malformed{"[Window00]\nident=1\ngauge00=m!g, 0, 1.5\n", 3, "y of gauge m!g is not a whole number: '1.5'"},
        Malformed{"[Window00]\nident=1\ngauge00=m!g, 0\n", 3, "gauge m!g needs x and y after the name"},
        Malformed{"[Window00]\nident=1\ngauge00=m!g, 0, 0, 0, 5\n", 3, "width of gauge m!g must be above 0"},
        Malformed{"[Window00]\nident=1\ngauge00=m!g,0,0\ngauge00=m!h,0,0\n", 4,
                  "gauge00 appears twice in this window (first at line 3)"},
        Malformed{"[Window00]\nident=1\nsize_mm=640\n", 3, "size_mm needs two numbers W,H, got '640'"},
        Malformed{"[Window00]\nident=1\nsize_mm=640,abc\n", 3, "size_mm needs two whole numbers above 0, got '640,abc'"},
        Malformed{"[Window00]\nident=main\n", 2, "ident is not a whole number: 'main'"},
        Malformed{"[Window00]\nident=1\n[Window01]\nident=1\n", 4, "window ident 1 already used at line 2"},
        Malformed{"[Window00]\nident=1\nvisible=yes\n", 3, "visible must be 0 or 1, got 'yes'"},
        Malformed{"[Window00]\nsize_mm=1,1\n[Window01]\nident=2\n", 1, "[Window00] has no ident="},
        Malformed{"[Window00]\nident=1\n[Window00]\nident=2\n", 3, "section [Window00] appears twice"},
        Malformed{"gauge00=m!g, 0, 0\n[Window00]\nident=1\n", 1, "gauge00 stands outside a [WindowNN] section"},
        Malformed{"[Window Titles]\ngauge00=m!g, 0, 0\n", 2, "gauge00 stands outside a [WindowNN] section"},
        Malformed{"[Window00]\nident=1\n[Window01\n", 3, "section header '[Window01' has no closing ]"},
        Malformed{"[Window00]\r\nident=1\r\nnot a key\r\n", 3, "expected key=value, got 'not a key'"}));

// A file that cannot be opened raises HostError from readPanelConfig, just as bad content does.
TEST(PanelConfig, MissingFileIsAnError) {
    EXPECT_THROW(host::readPanelConfig("/nonexistent/panel.cfg"), HostError);
}

}  // namespace
