// The pages of the CDU's two numeric displays. The data selector, HOLD, a
// keypad entry and the lamp test choose one of twenty pages; the current
// page writes the unit's left and right display fields on every unit step,
// but only when what it shows has changed, because every rewrite makes each
// CDU gauge of the unit redraw its text.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// Page indices: the data selector position times two, plus one with HOLD.
enum DisplayPageIndex : int32_t {
    kPageTrackGroundSpeed = 0,
    kPageTrackGroundSpeedHold = 1,
    kPageHeadingDrift = 2,
    kPageHeadingDriftHold = 3,
    kPageCrossTrack = 4,
    kPageCrossTrackHold = 5,
    kPagePosition = 6,
    kPagePositionHold = 7,
    kPageWaypoint = 8,
    kPageWaypointHold = 9,
    kPageDistanceTime = 10,
    kPageDistanceTimeHold = 11,
    kPageWind = 12,
    kPageWindHold = 13,
    kPageDesiredTrackStatus = 14,
    kPageDesiredTrackStatusHold = 15,
    kPageTestMode = 16,
    kPageTestModeHold = 17,
    kPageInput = 18,
    kPageInputHold = 19,
};

// selectPage's "the page of the data selector".
inline constexpr int32_t kPageOfDataSelector = -1;

using PageOperation = void (*)(UnitRecord&);

// One entry of the page table. A null operation does nothing.
struct DisplayPage {
    char name[20];
    PageOperation enter;        // sets the letters and dots the page always uses
    PageOperation leave;        // called when another page replaces it
    PageOperation updateLeft;   // writes leftDisplay
    PageOperation updateRight;  // writes rightDisplay
};

extern const DisplayPage displayPages[kDisplayPageCount];

struct DisplayPagesState {
    // What the TESTMODE page last showed per unit: whether HOLD was on, so
    // that the page rewrites only when HOLD changes.
    PerUnit<int32_t> testLeftHoldShown = {};
    PerUnit<int32_t> testRightHoldShown = {};

    void reset() { *this = DisplayPagesState{}; }
};
extern DisplayPagesState displayPagesState;

// Makes `page` (0..19, or -1 for the data selector's page) current: leaves
// the old page, enters the new one and writes both displays at once. Also
// when the page is already current.
void selectPage(UnitRecord& unit, int32_t page);

// selectPage with base + 1 while HOLD is on (base 16 TESTMODE, 18 INPUT).
void selectPageWithHold(UnitRecord& unit, int32_t base);

// The current page's left and right updates, then the FROM-TO display.
void refreshDisplays(UnitRecord& unit);

}  // namespace ins
