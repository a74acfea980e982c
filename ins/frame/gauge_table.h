// The 24 gauges the module offers, in the order of its Linkage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "ins/unit/unit_record.h"
#include "panel/panel.h"

namespace ins {

enum GaugeIndex : int32_t {
    kGaugeMsu1, kGaugeMsu2, kGaugeMsu3,
    kGaugeCdu1, kGaugeCdu2, kGaugeCdu3,
    kGaugeCdu11, kGaugeCdu21, kGaugeCdu31,
    kGaugeCdu12, kGaugeCdu22, kGaugeCdu32,
    kGaugeNavModeSingle, kGaugeNavModeDual, kGaugeNavModeTriple,
    kGaugeConfig, kGaugeUpdateFlags, kGaugeBatParallel,
    kGaugeMsuPanelIcon, kGaugeCduPanelIcon,
    kGaugeMsuPanelIconB, kGaugeCduPanelIconB,
    kGaugeMsuPanelIconL, kGaugeCduPanelIconL,
    kGaugeCount
};

// The headers themselves. The host writes an instance's parameter string into
// its header before pre-install, so they are not const.
extern GaugeHeader gaugeHeaders[kGaugeCount];

// The unit an MSU or CDU gauge shows, by the number in its header's
// user_data; null for a header that names no unit, so that a stray header
// does nothing rather than fault.
inline UnitRecord* unitOf(const GaugeHeader* gauge) {
    if (gauge == nullptr || gauge->user_data > static_cast<uintptr_t>(kUnitCount)) return nullptr;
    return unitByNumber(static_cast<int32_t>(gauge->user_data));
}

inline UnitRecord* unitOf(const ElementHeader* element) {
    return element != nullptr ? unitOf(element->gauge) : nullptr;
}

// The module-init and module-deinit routines of the Linkage; there is nothing
// for them to do.
void moduleInit();
void moduleDeinit();

using InsLinkage = LinkageRecord<kGaugeCount>;

// The module descriptor as the host reads it.
template <std::size_t... I>
constexpr InsLinkage makeLinkage(std::index_sequence<I...>) {
    return InsLinkage{{MODULE_LINKAGE_ID, 0, moduleInit, moduleDeinit, nullptr, nullptr, MODULE_VERSION, 0},
                      {&gaugeHeaders[I]..., nullptr}};
}

constexpr InsLinkage insLinkage() { return makeLinkage(std::make_index_sequence<kGaugeCount>{}); }

}  // namespace ins
