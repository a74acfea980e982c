// What the host looks up in the module: the import table it fills with its
// service table, and the gauge table.
#include "quadrax/quadrax.h"

PANEL_EXPORT ImportTableRecord ImportTable;
ImportTableRecord ImportTable = {
    {PANEL_SERVICES_ID, 0, nullptr},  // the host puts its PanelServices here
    {0, 0, nullptr},
};

namespace {

// The module keeps no state that needs setting up or tearing down.
void moduleInit() {}
void moduleDeinit() {}

}  // namespace

PANEL_EXPORT LinkageRecord<1> Linkage;
LinkageRecord<1> Linkage = {
    {MODULE_LINKAGE_ID, 0, moduleInit, moduleDeinit, nullptr, nullptr, MODULE_VERSION, 0},
    {&quadrax::throttleGauge, nullptr},
};

namespace quadrax {

void sendKeyEvents(std::span<const int32_t> events) {
    const auto* services = static_cast<const PanelServices*>(ImportTable.services.pointer);
    // A host that never filled the import table gets no events rather than a
    // call through a null pointer.
    if (services == nullptr) return;
    const auto send = panelService<KeyEventService>(services, SLOT_SEND_KEY_EVENT);
    if (send == nullptr) return;
    for (const int32_t event : events) send(event, 0);
}

}  // namespace quadrax
