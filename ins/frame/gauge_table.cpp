/*
 * Builds the 24 gauge headers the host reaches through Linkage. makeLinkage lists them by
 * GaugeIndex, and the record files find their own header as gaugeHeaders[kGaugeX], so the entry
 * order here must match that enum. One constexpr helper fills the fields all headers share,
 * leaving each entry to give its name, callback, user_data and records. user_data holds the unit
 * number for the MSU and CDU gauges, read back by unitOf, and the PanelIcon slot for the icon
 * gauges, read back by windowOf. The nine CDU gauges each have their own record set but name only
 * three units, so each unit is shown by three CDU gauges.
 */
#include "ins/frame/gauge_table.h"

#include <iterator>

#include "ins/cdu/cdu_gauge.h"
#include "ins/cdu/cdu_records.h"
#include "ins/frame/config_gauge.h"
#include "ins/frame/config_gauges.h"
#include "ins/frame/host_panel.h"
#include "ins/frame/panel_icons.h"
#include "ins/unit/msu_gauge.h"
#include "ins/unit/msu_records.h"
#include "ins/unit/unit_record.h"

namespace ins {
namespace {

// Every header has the same format version, default width and element
// routines; the MSU and CDU gauges carry the number of the unit they show.
constexpr GaugeHeader gauge(const char* name, GaugeCallback callback, uintptr_t unit = 0,
                            ElementHeader* elements = nullptr, MouseRect* mouse = nullptr) {
    // The fields are positional: version, width, name and root element come first, then the seven
    // host_panel element-list routines, which forward to the host with the first gauge's root.
    // After them come the mouse list, the callback and user_data, then two null fields. The
    // defaults leave Config and UpdateFlags without a mouse list. The NavMode, UpdateFlags and
    // BatParallel entries pass a null callback.
    return GaugeHeader{GAUGE_HEADER_VERSION, GAUGE_DEFAULT_WIDTH_MM, name, elements,
                       elementListQuery, elementListInstall, elementListInitialize, elementListUpdate,
                       elementListGenerate, elementListDraw, elementListKill,
                       mouse, callback, unit, nullptr, nullptr};
}

// The Config gauge draws nothing but its one transparent pixel.
StaticImageElement configBackground = {
    {ELEMENT_STATIC_IMAGE, 6215, {0, 0}, IMAGE_USE_TRANSPARENCY, 0, nullptr, nullptr, &gaugeHeaders[kGaugeConfig]}};

}  // namespace

// Empty but required: makeLinkage stores both addresses in the Linkage record the host reads.
void moduleInit() {}
void moduleDeinit() {}

// The MSU and CDU gauges carry their unit number, the panel icons their slot
// of window identifiers.
GaugeHeader gaugeHeaders[kGaugeCount] = {
    gauge("MSU1", MsuGcb, 1, &msuRecordSets[0].background.header, msuRecordSets[0].mouse),
    gauge("MSU2", MsuGcb, 2, &msuRecordSets[1].background.header, msuRecordSets[1].mouse),
    gauge("MSU3", MsuGcb, 3, &msuRecordSets[2].background.header, msuRecordSets[2].mouse),
    gauge("CDU1", CduGcb, 1, &cduRecordSets[0].background.header, cduRecordSets[0].mouse),
    gauge("CDU2", CduGcb, 2, &cduRecordSets[1].background.header, cduRecordSets[1].mouse),
    gauge("CDU3", CduGcb, 3, &cduRecordSets[2].background.header, cduRecordSets[2].mouse),
    gauge("CDU11", CduGcb, 1, &cduRecordSets[3].background.header, cduRecordSets[3].mouse),
    gauge("CDU21", CduGcb, 2, &cduRecordSets[4].background.header, cduRecordSets[4].mouse),
    gauge("CDU31", CduGcb, 3, &cduRecordSets[5].background.header, cduRecordSets[5].mouse),
    gauge("CDU12", CduGcb, 1, &cduRecordSets[6].background.header, cduRecordSets[6].mouse),
    gauge("CDU22", CduGcb, 2, &cduRecordSets[7].background.header, cduRecordSets[7].mouse),
    gauge("CDU32", CduGcb, 3, &cduRecordSets[8].background.header, cduRecordSets[8].mouse),
    gauge("NavModeSingle", nullptr, 0, &navModeSingleBackground.header, navModeSingleMouse.rect),
    gauge("NavModeDual", nullptr, 0, &navModeDualBackground.header, navModeDualMouse.rect),
    gauge("NavModeTriple", nullptr, 0, &navModeTripleBackground.header, navModeTripleMouse.rect),
    gauge("Config", ConfigGcb, 0, &configBackground.header),
    gauge("UpdateFlags", nullptr, 0, &updateFlagsBackground.header),
    gauge("BatParallel", nullptr, 0, &batParallelBackground.header, batParallelMouse),
    gauge("MsuPanelIcon", PanelIconGcb, kMsuPanelIcon, &panelIconImage[kMsuPanelIcon].header, panelIconMouse),
    gauge("CduPanelIcon", PanelIconGcb, kCduPanelIcon, &panelIconImage[kCduPanelIcon].header, panelIconMouse),
    gauge("MsuPanelIconB", PanelIconGcb, kMsuPanelIconB, &panelIconImage[kMsuPanelIconB].header, panelIconMouse),
    gauge("CduPanelIconB", PanelIconGcb, kCduPanelIconB, &panelIconImage[kCduPanelIconB].header, panelIconMouse),
    gauge("MsuPanelIconL", PanelIconGcb, kMsuPanelIconL, &panelIconImage[kMsuPanelIconL].header, panelIconMouse),
    gauge("CduPanelIconL", PanelIconGcb, kCduPanelIconL, &panelIconImage[kCduPanelIconL].header, panelIconMouse),
};

}  // namespace ins
