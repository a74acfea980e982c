// Commands that work the gauges as a user would: the mouse on a gauge and
// the PC keyboard.
#include <cstdint>

#include "host/keyboard.h"
#include "host/scenario/commands.h"

namespace host::scenario {
namespace {

void runMouse(Runner& r, const Step& s) { theHost(r).mouse(theGauge(r, s.gauge), s.x, s.y, s.flags); }

void parseClick(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    s.flags = MOUSE_LEFTSINGLE;
    if (in.accept("right"))
        s.flags = MOUSE_RIGHTSINGLE;
    else if (in.accept("double"))
        s.flags = MOUSE_BIT21;  // the second click of a left double click
    else
        in.accept("left");
}
void parseDrag(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    s.flags = MOUSE_LEFTDRAG;
}
void parseRelease(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    s.flags = MOUSE_LEFTRELEASE;
}
void parseMouse(LineReader& in, Step& s) {
    s.gauge = in.word("gauge");
    readPoint(in, s);
    s.flags = uint32_t(in.integer("mouse flags", 0, 0xFFFFFFFFll));
}

// `key press|release|tap KEY`: the PC keyboard, by key name or hex scan code.
// s.integer is the scan code; s.flags bit 0 presses, bit 1 releases.
void parseKey(LineReader& in, Step& s) {
    const std::string how = in.word("press, release or tap");
    if (how == "press")
        s.flags = 1;
    else if (how == "release")
        s.flags = 2;
    else if (how == "tap")
        s.flags = 3;
    else
        in.fail("expected press, release or tap, got '" + how + "'");
    const std::string key = in.word("key (a name such as NUMPAD8 or a scan code such as 0x48)");
    auto code = scanCodeFromText(key);
    if (!code) in.fail("unknown key '" + key + "' (a name such as NUMPAD8, PGUP, NUMPADENTER, or a scan code 0x01..0xFF)");
    s.integer = *code;
}
void runKey(Runner& r, const Step& s) {
    const uint32_t now = theHost(r).tickCountMs();
    if (s.flags & 1) keyboard().press(uint32_t(s.integer), now);
    if (s.flags & 2) keyboard().releaseKey(uint32_t(s.integer), now);
}

void parseClear(LineReader& in, Step&) { in.keyword("keys"); }
void runClearKeys(Runner& r, const Step&) { theHost(r).clearKeyEvents(); }

const Command kCommands[] = {
    {"click", parseClick, runMouse, Role::UsesHost},
    {"drag", parseDrag, runMouse, Role::UsesHost},
    {"release", parseRelease, runMouse, Role::UsesHost},
    {"mouse", parseMouse, runMouse, Role::UsesHost},
    {"key", parseKey, runKey, Role::UsesHost},
    {"clear", parseClear, runClearKeys, Role::UsesHost},
};

}  // namespace

extern const CommandGroup kInputCommands = {"input", kCommands, {}};

}  // namespace host::scenario
