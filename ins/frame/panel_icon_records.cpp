// The element and mouse records of the six panel-icon gauges: one bitmap
// each, with the image flags that tell the variants apart, and one area over
// the whole icon for the left or right click. No tooltips.
#include "ins/frame/gauge_table.h"
#include "ins/frame/panel_icons.h"

namespace ins {
namespace {

constexpr int32_t kMsuIconBitmap = 6306;
constexpr int32_t kCduIconBitmap = 6305;
constexpr int32_t kIconSize = 19;

// Image flag words of the plain, B and L variants.
constexpr uint32_t kPlainIconFlags = 0x0;
constexpr uint32_t kIconFlagsB = 0x4;
constexpr uint32_t kIconFlagsL = 0x4000;

constexpr StaticImageElement iconImage(int32_t bitmap, uint32_t flags, GaugeIndex gauge) {
    return {{ELEMENT_STATIC_IMAGE, bitmap, {0, 0}, flags, 0, nullptr, nullptr, &gaugeHeaders[gauge]}};
}

}  // namespace

constinit StaticImageElement panelIconImage[kPanelIconCount] = {
    iconImage(kMsuIconBitmap, kPlainIconFlags, kGaugeMsuPanelIcon),
    iconImage(kCduIconBitmap, kPlainIconFlags, kGaugeCduPanelIcon),
    iconImage(kMsuIconBitmap, kIconFlagsB, kGaugeMsuPanelIconB),
    iconImage(kCduIconBitmap, kIconFlagsB, kGaugeCduPanelIconB),
    iconImage(kMsuIconBitmap, kIconFlagsL, kGaugeMsuPanelIconL),
    iconImage(kCduIconBitmap, kIconFlagsL, kGaugeCduPanelIconL),
};

// The six gauges share one list: the area calls back with the gauge that was
// clicked, which names its window.
constinit MouseRect panelIconMouse[4] = {
    {MOUSE_PARENT, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {MOUSE_CHILD, CURSOR_HAND, 0, 0, kIconSize, kIconSize, MOUSE_LEFTSINGLE | MOUSE_RIGHTSINGLE, 0, nullptr,
     PanelIconMcb},
    {MOUSE_PARENT_END, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {MOUSE_LIST_END, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
};

}  // namespace ins
