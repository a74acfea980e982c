// What the module uses of the host's panel-service table.
//
// Every call goes through the table the host put into ImportTable; with no
// table, or an empty slot, the call does nothing (and a lookup reads 0), so
// the module's code can run before the host is there.
#pragma once

#include <cstdint>

#include "panel/panel.h"

namespace ins {

// The seven element-list routines every gauge header of the module carries.
void elementListQuery(ElementHeader* root);
void elementListInstall(ElementHeader* root, uintptr_t arg);
void elementListInitialize(ElementHeader* root);
void elementListUpdate(ElementHeader* root);
void elementListGenerate(ElementHeader* root, uintptr_t arg);
void elementListDraw(ElementHeader* root);
void elementListKill(ElementHeader* root);

// Opens or closes the panel window with this identifier.
void toggleWindow(int32_t windowId);

// Sends a key event to the host.
void sendKeyEvent(int32_t eventId, int32_t value);

// The current value of a host variable.
FLOAT64 lookupVariable(int32_t token);

// Fills a module-wide variable record with the current value of its token
// (0 without a host).
void lookupVariable(VariableRecord& record);

}  // namespace ins
