// A malformed panel or navaid list is quoted in its one-line message with
// every byte that could drive the user's terminal (ESC sequences, CR, BEL)
// written as \xHH.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/module.h"
#include "host/navaids.h"
#include "host/panel_config.h"

namespace host {
namespace {

struct EscapeCase {
    const char* what;
    std::function<void()> read;
    const char* shown;  // how the bad bytes must appear in the message
};

TEST(EscapedMessages, InputBytesAreShownNotSent) {
    const EscapeCase cases[] = {
        {"panel value", [] { parsePanelConfig("[Window00]\nident=\x1b[2J\n", "p.cfg"); }, "'\\x1B[2J'"},
        {"panel section", [] { parsePanelConfig("[Window\r00\n", "p.cfg"); }, "[Window\\x0D00"},
        {"panel file name", [] { parsePanelConfig("[Window00]\nvisible=2\n", "p\x1b.cfg"); }, "p\\x1B.cfg:2: "},
        {"navaid field", [] { parseNavaids("ABC 9\x1b]0;t\x07 1 2\n", "n.txt"); }, "9\\x1B]0;t\\x07"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read();
            ADD_FAILURE() << "not refused";
        } catch (const HostError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.shown), std::string::npos) << message;
            for (unsigned char b : message) EXPECT_GE(b, 0x20) << message;
        }
    }
}

}  // namespace
}  // namespace host
