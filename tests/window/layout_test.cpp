// Where the live view opens its windows: side by side in rows below the
// status window, never overlapping, inside the screen while there is room.
#include "host/window/layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace host::window {
namespace {

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::vector<Rect> openAll(const std::vector<Rect>& sizes, const Rect& screen) {
    std::vector<Rect> placed;
    for (const Rect& s : sizes) placed.push_back(placeWindow(placed, s.width, s.height, screen, 100, 8));
    return placed;
}

TEST(WindowLayout, PanelWindowsOpenSideBySideInRowsWithinTheScreen) {
    const Rect screen{0, 0, 1920, 1080};
    struct Case {
        const char* name;
        std::vector<Rect> sizes;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {"one row", {{0, 0, 990, 330}, {0, 0, 379, 300}, {0, 0, 379, 300}},
         {{0, 100, 990, 330}, {998, 100, 379, 300}, {1385, 100, 379, 300}}},
        {"the ocean panel: main, three CDUs, the quadrant",
         {{0, 0, 990, 330}, {0, 0, 379, 300}, {0, 0, 379, 300}, {0, 0, 379, 300}, {0, 0, 262, 281}},
         {{0, 100, 990, 330}, {998, 100, 379, 300}, {1385, 100, 379, 300}, {998, 408, 379, 300}, {1385, 408, 262, 281}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> placed = openAll(c.sizes, screen);
        ASSERT_EQ(placed.size(), c.expected.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].x, c.expected[i].x) << i;
            EXPECT_EQ(placed[i].y, c.expected[i].y) << i;
        }
    }
}

// Many windows on a small screen: none overlaps another; all that fit stay
// inside; a window closed leaves a place the next one takes.
TEST(WindowLayout, NoWindowEverCoversAnother) {
    const Rect screen{0, 0, 1024, 768};
    std::vector<Rect> sizes(12, Rect{0, 0, 379, 300});
    std::vector<Rect> placed = openAll(sizes, screen);
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) EXPECT_FALSE(overlap(placed[i], placed[j])) << i << " " << j;
    EXPECT_LE(placed[3].y + placed[3].height, 768);  // two rows of two fit below the status window
    EXPECT_LE(placed[0].x + placed[0].width * 2 + 8, 1024);

    const Rect closed = placed[1];
    placed.erase(placed.begin() + 1);
    const Rect again = placeWindow(placed, 379, 300, screen, 100, 8);
    EXPECT_EQ(again.x, closed.x);
    EXPECT_EQ(again.y, closed.y);
}

}  // namespace
}  // namespace host::window
