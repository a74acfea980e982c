// The 24 gauges the module offers, in the order of its Linkage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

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
