// The code store of a unit: nine groups of at most four two-digit action and
// malfunction codes, the WARNING lamp and the TEST stepping through the shown
// group. Any stage of the unit that finds a problem reports it here.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

enum CodeClass : int32_t {
    kCodeEnded = 1,   // an action code, or a malfunction whose condition has ended
    kCodeActive = 2,  // an active malfunction
    kCodeSevere = 3,  // a severe malfunction
};

// Stores (or re-classes) a code. Groups outside 1..9, codes outside 0..99 and
// classes outside 1..3 are ignored: they have no place in the store.
void storeCode(UnitRecord& unit, int32_t cls, int32_t group, int32_t code);

// The class of a stored code, 0 when it is not stored.
int32_t findCodeClass(const UnitRecord& unit, int32_t group, int32_t code);

// Changes the class of a stored code and nothing else.
void setCodeClass(UnitRecord& unit, int32_t group, int32_t code, int32_t cls);

// 1 when the group is the shown one and holds the code, else 0.
int32_t shownGroupHasCode(const UnitRecord& unit, int32_t group, int32_t code);

// The TEST position of the AUTO/MAN/TEST switch: steps through the shown
// group, and after its last code removes the codes that have ended.
void testPressed(UnitRecord& unit);

// A code that stands for the rest of the module run: every STANDBY entry
// stores it again (class 1) after emptying the groups, so a failure found
// while the units were off still lights WARNING and shows with TEST when a
// unit starts. Group 0 means none.
struct StandingCode {
    int32_t group;
    int32_t code;
};
struct CodeStoreState {
    StandingCode standingCode = {0, 0};

    void reset() { *this = CodeStoreState{}; }
};
extern CodeStoreState codeStoreState;
void setStandingCode(int32_t group, int32_t code);

void clearInactiveCodes(UnitRecord& unit);
void clearCodesAtStandby(UnitRecord& unit);
void clearAllCodes(UnitRecord& unit);

}  // namespace ins
