#include "ins/unit/code_store.h"

#include <cstring>

#include "ins/cdu/display_pages.h"
#include "ins/cdu/keypad.h"
#include "ins/nav/error_model.h"
#include "ins/shared/shared_block.h"

namespace ins {

constinit CodeStoreState codeStoreState;

namespace {

constexpr int32_t kFirstGroup = 1;
constexpr int32_t kLastGroup = 9;
// Groups whose codes may arrive during alignment without ending it: supply
// and steering (3) and the position checks (6).
constexpr int32_t kBatteryGroup = 3;
constexpr int32_t kPositionCheckGroup = 6;
constexpr int32_t kCorrectionLimitCode = 56;

bool validGroup(int32_t group) { return group >= kFirstGroup && group <= kLastGroup; }

// The two-digit text the CDU shows; the values are 0..99 by construction.
void writeTwoDigits(char* text, int32_t value) {
    text[0] = static_cast<char>('0' + value / 10);
    text[1] = static_cast<char>('0' + value % 10);
    text[2] = '\0';
}

// Index of the code among the used slots, or -1.
int32_t findSlot(const CodeGroup& entry, int32_t code) {
    for (int32_t i = 0; i < entry.count && i < kCodeSlotsPerGroup; ++i)
        if (entry.slots[i].code == code) return i;
    return -1;
}

void putSlot(CodeSlot& slot, int32_t code, int32_t cls) {
    writeTwoDigits(slot.text, code);
    slot.code = static_cast<int8_t>(code);
    slot.cls = static_cast<int8_t>(cls);
}

void emptyGroup(CodeGroup& entry) {
    entry.count = 0;
    entry.shownSlot = -1;
    std::memset(entry.slots, 0, sizeof entry.slots);
}

bool holdsSevereCode(const CodeGroup& entry) {
    for (int32_t i = 0; i < entry.count; ++i)
        if (entry.slots[i].cls == kCodeSevere) return true;
    return false;
}

// A malfunction during alignment ends it where it stands: the unit navigates
// from its stored position, and the difference to the true position becomes
// its initial error.
void freezeAlignment(UnitRecord& unit) {
    unit.inertialPosition = unit.storedPosition;
    unit.presentPosition = unit.storedPosition;
    unit.initialError[0] = unit.inertialPosition.latitude - unit.trueLatitude;
    unit.initialError[1] = unit.inertialPosition.longitude - unit.trueLongitude;
    unit.appliedCorrection[0] = 0.0;
    unit.appliedCorrection[1] = 0.0;
    unit.navigating = 1;
}

void appendCode(UnitRecord& unit, CodeGroup& entry, int32_t cls, int32_t group, int32_t code) {
    if (entry.count >= kCodeSlotsPerGroup) return;  // a fifth code has no slot
    putSlot(entry.slots[entry.count], code, cls);
    ++entry.count;
    if (cls >= kCodeActive && group != kBatteryGroup && group != kPositionCheckGroup &&
        unit.navigating == 0)
        freezeAlignment(unit);
}

// After the shown group was emptied: show the lowest group that still holds
// codes, if any.
void showFirstGroupWithCodes(UnitRecord& unit) {
    for (int32_t g = kFirstGroup; g <= kLastGroup; ++g) {
        CodeGroup& entry = unit.codeStore[g];
        if (entry.count == 0) continue;
        unit.codeGroupShown = g;
        unit.codeSeverity = 1;
        unit.warningLamp = 1;
        if (holdsSevereCode(entry)) {
            unit.codeSeverity = 2;
            unit.navReadyLamp = 0;
        }
        entry.shownSlot = -1;
        return;
    }
}

}  // namespace

void storeCode(UnitRecord& unit, int32_t cls, int32_t group, int32_t code) {
    if (!validGroup(group) || code < 0 || code > 99 || cls < kCodeEnded || cls > kCodeSevere)
        return;
    if (cls >= kCodeActive) unit.navReadyLamp = 0;

    CodeGroup& entry = unit.codeStore[group];
    if (entry.count == 0) {
        // The first code of a group never freezes the alignment.
        entry.group = group;
        writeTwoDigits(entry.groupText, group);
        putSlot(entry.slots[0], code, cls);
        entry.count = 1;
        entry.shownSlot = -1;
    } else {
        int32_t slot = findSlot(entry, code);
        if (slot >= 0)
            entry.slots[slot].cls = static_cast<int8_t>(cls);
        else
            appendCode(unit, entry, cls, group, code);
    }

    unit.codeGroupShown = group;
    if (group != kBatteryGroup) unit.warningLamp = 1;
    unit.codeSeverity = cls == kCodeSevere ? 2 : 1;
}

int32_t findCodeClass(const UnitRecord& unit, int32_t group, int32_t code) {
    if (!validGroup(group)) return 0;
    const CodeGroup& entry = unit.codeStore[group];
    int32_t slot = findSlot(entry, code);
    return slot < 0 ? 0 : entry.slots[slot].cls;
}

void setCodeClass(UnitRecord& unit, int32_t group, int32_t code, int32_t cls) {
    if (!validGroup(group) || cls < kCodeEnded || cls > kCodeSevere) return;
    CodeGroup& entry = unit.codeStore[group];
    int32_t slot = findSlot(entry, code);
    if (slot >= 0) entry.slots[slot].cls = static_cast<int8_t>(cls);
}

int32_t shownGroupHasCode(const UnitRecord& unit, int32_t group, int32_t code) {
    return unit.codeGroupShown == group && findCodeClass(unit, group, code) != 0 ? 1 : 0;
}

void testPressed(UnitRecord& unit) {
    clearDigitLatches(unit);
    if (!unit.computing) return;

    if (unit.codeGroupShown == 0) {
        if (unit.warningLamp == 0) {
            unit.lampTest = 1;
            publishLampTest(unit.unitNumber, 1);
            selectPageWithHold(unit, kPageTestMode);
        }
        return;
    }
    if (!validGroup(unit.codeGroupShown)) return;

    CodeGroup& entry = unit.codeStore[unit.codeGroupShown];
    if (entry.shownSlot >= entry.count - 1) {
        // The press after the last code: drop what has ended.
        clearInactiveCodes(unit);
        entry.shownSlot = -1;
        return;
    }
    ++entry.shownSlot;
    // The correction-limit code alone does not keep the WARNING light on
    // once the crew has looked at it.
    if (entry.shownSlot == 0 && unit.warningLamp == 1 && unit.codeGroupShown == kPositionCheckGroup &&
        entry.count == 1 && entry.slots[0].code == kCorrectionLimitCode)
        unit.warningLamp = 0;
}

void clearInactiveCodes(UnitRecord& unit) {
    int32_t shown = unit.codeGroupShown;
    CodeGroup* entry = validGroup(shown) ? &unit.codeStore[shown] : nullptr;
    if (entry && entry->group != 0) {
        int32_t kept = 0;
        for (int32_t i = 0; i < entry->count && i < kCodeSlotsPerGroup; ++i)
            if (entry->slots[i].cls >= kCodeActive) entry->slots[kept++] = entry->slots[i];
        for (int32_t i = kept; i < kCodeSlotsPerGroup; ++i) entry->slots[i] = CodeSlot{};
        entry->count = kept;
        entry->shownSlot = -1;
    }
    // During alignment the codes held the status still: it goes on from
    // now, not from when they came.
    if (unit.scenario >= kScenarioAlign9 && unit.scenario <= kScenarioAlign50 && unit.navigating == 0)
        unit.statusStepTime = unit.simSeconds;

    if (entry && entry->count > 0) return;
    unit.codeGroupShown = 0;
    unit.codeSeverity = 0;
    unit.warningLamp = 0;
    showFirstGroupWithCodes(unit);
}

void setStandingCode(int32_t group, int32_t code) { codeStoreState.standingCode = {group, code}; }

void clearCodesAtStandby(UnitRecord& unit) {
    // Group 1 (the unit-failure code) outlives a restart; the rest do not.
    for (int32_t g = 2; g <= kLastGroup; ++g) emptyGroup(unit.codeStore[g]);
    if (unit.codeStore[1].count == 0) {
        unit.codeGroupShown = 0;
        unit.warningLamp = 0;
        unit.codeSeverity = 0;
    }
    if (codeStoreState.standingCode.group != 0) storeCode(unit, kCodeEnded, codeStoreState.standingCode.group, codeStoreState.standingCode.code);
}

void clearAllCodes(UnitRecord& unit) {
    unit.codeGroupShown = 0;
    unit.warningLamp = 0;
    unit.codeSeverity = 0;
    for (int32_t g = kFirstGroup; g <= kLastGroup; ++g) emptyGroup(unit.codeStore[g]);
}

}  // namespace ins
