#include "ins/frame/gauge_table.h"

#include "ins/frame/config_gauge.h"
#include "ins/frame/host_panel.h"
#include "ins/unit/msu_gauge.h"

namespace ins {
namespace {

// Every header has the same format version, default width and element
// routines; the MSU and CDU gauges carry the number of the unit they show.
constexpr GaugeHeader gauge(const char* name, GaugeCallback callback, uintptr_t unit = 0,
                            ElementHeader* elements = nullptr, MouseRect* mouse = nullptr) {
    return GaugeHeader{GAUGE_HEADER_VERSION, GAUGE_DEFAULT_WIDTH_MM, name, elements,
                       elementListQuery, elementListInstall, elementListInitialize, elementListUpdate,
                       elementListGenerate, elementListDraw, elementListKill,
                       mouse, callback, unit, nullptr, nullptr};
}

// The Config gauge draws nothing but its one transparent pixel.
StaticImageElement configBackground = {
    {ELEMENT_STATIC_IMAGE, 6215, {0, 0}, IMAGE_USE_TRANSPARENCY, 0, nullptr, nullptr, &gaugeHeaders[kGaugeConfig]}};

}  // namespace

void moduleInit() {}
void moduleDeinit() {}

// The CDU, coupling-selector, indicator, switch and panel-icon gauges get
// their elements, mouse areas and callbacks with the pieces that draw and
// operate them; the MSU gauges so far only connect and disconnect their unit.
GaugeHeader gaugeHeaders[kGaugeCount] = {
    gauge("MSU1", MsuGcb, 1),
    gauge("MSU2", MsuGcb, 2),
    gauge("MSU3", MsuGcb, 3),
    gauge("CDU1", nullptr, 1),
    gauge("CDU2", nullptr, 2),
    gauge("CDU3", nullptr, 3),
    gauge("CDU11", nullptr, 1),
    gauge("CDU21", nullptr, 2),
    gauge("CDU31", nullptr, 3),
    gauge("CDU12", nullptr, 1),
    gauge("CDU22", nullptr, 2),
    gauge("CDU32", nullptr, 3),
    gauge("NavModeSingle", nullptr),
    gauge("NavModeDual", nullptr),
    gauge("NavModeTriple", nullptr),
    gauge("Config", ConfigGcb, 0, &configBackground.header),
    gauge("UpdateFlags", nullptr),
    gauge("BatParallel", nullptr),
    gauge("MsuPanelIcon", nullptr),
    gauge("CduPanelIcon", nullptr),
    gauge("MsuPanelIconB", nullptr),
    gauge("CduPanelIconB", nullptr),
    gauge("MsuPanelIconL", nullptr),
    gauge("CduPanelIconL", nullptr),
};

}  // namespace ins
