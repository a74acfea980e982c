#include "ins/frame/host_panel.h"

#include "ins/frame/gauge_table.h"
#include "ins/frame/module_state.h"

namespace ins {
namespace {

template <typename Fn>
Fn hostService(int32_t slot) {
    PanelServices* services = hostPanels();
    return services != nullptr ? panelService<Fn>(services, slot) : nullptr;
}

// The routines are shared by every gauge and always name the root element of
// the first gauge in the table: they exist because the header format has
// them, while the host draws each gauge from its own element list.
ElementHeader* firstGaugeRoot() { return gaugeHeaders[0].elements_list; }

void forward(int32_t slot) {
    if (auto service = hostService<ElementListRoutine>(slot)) service(firstGaugeRoot());
}

void forward(int32_t slot, uintptr_t arg) {
    if (auto service = hostService<ElementListArgRoutine>(slot)) service(firstGaugeRoot(), arg);
}

}  // namespace

void elementListQuery(ElementHeader*) { forward(SLOT_ELEMENT_LIST_QUERY); }
void elementListInstall(ElementHeader*, uintptr_t arg) { forward(SLOT_ELEMENT_LIST_INSTALL, arg); }
void elementListInitialize(ElementHeader*) { forward(SLOT_ELEMENT_LIST_INITIALIZE); }
void elementListUpdate(ElementHeader*) { forward(SLOT_ELEMENT_LIST_UPDATE); }
void elementListGenerate(ElementHeader*, uintptr_t arg) { forward(SLOT_ELEMENT_LIST_GENERATE, arg); }
void elementListDraw(ElementHeader*) { forward(SLOT_ELEMENT_LIST_DRAW); }
void elementListKill(ElementHeader*) { forward(SLOT_ELEMENT_LIST_KILL); }

void toggleWindow(int32_t windowId) {
    if (auto service = hostService<ToggleWindowService>(SLOT_TOGGLE_WINDOW)) service(windowId);
}

void sendKeyEvent(int32_t eventId, int32_t value) {
    if (auto service = hostService<KeyEventService>(SLOT_SEND_KEY_EVENT)) service(eventId, value);
}

FLOAT64 lookupVariable(int32_t token) {
    VariableRecord record = {token, 0, 0.0};
    lookupVariable(record);
    return record.value;
}

void lookupVariable(VariableRecord& record) {
    record.value = 0.0;
    if (auto service = hostService<VariableLookupService>(SLOT_LOOKUP_VARIABLE)) service(&record);
}

}  // namespace ins
