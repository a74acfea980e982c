#include "ins/unit/power.h"

#include <algorithm>

#include "ins/common/seconds.h"
#include "ins/frame/module_state.h"
#include "ins/unit/code_store.h"
#include "ins/unit/mode_selector.h"

namespace ins {

constinit PowerState powerState;

namespace {

constexpr double kFullCharge = 28.0;
constexpr double kChargePerSecond = 0.005;
// Below this the unit cannot run on its battery.
constexpr double kSupplyLimit = 17.5;
constexpr double kDrainPerSecond = 0.0089;
// Between 6 V and the supply limit only the memory draws on the battery,
// less still with the unit switched off; below 6 V almost nothing.
constexpr double kLowRangeLimit = 6.0;
constexpr double kMemoryDrainPerSecond = 0.0001;
constexpr double kMemoryDrainOffPerSecond = 0.00001;
constexpr double kFlatFactor = 0.00001;
constexpr double kLowLampLimit = 18.0;

constexpr int32_t kSupplyGroup = 3;
constexpr int32_t kOnBatteryCode = 22;
constexpr int32_t kBatteryCode = 23;

// Seconds since the battery was last updated; the first update counts one,
// and a clock that went back none.
int64_t secondsSinceUpdate(const UnitRecord& battery, int32_t now) {
    if (battery.batteryUpdateTime == 0) return 1;
    return std::max<int64_t>(secondsSince(battery.batteryUpdateTime, now), 0);
}

void charge(UnitRecord& unit) {
    if (unit.batteryUpdateTime != unit.simSeconds && unit.batteryVoltage < kFullCharge) {
        unit.batteryVoltage += static_cast<double>(secondsSinceUpdate(unit, unit.simSeconds)) * kChargePerSecond;
        if (unit.batteryVoltage > kFullCharge) unit.batteryVoltage = kFullCharge;
    }
    // Also when full: the time on aircraft power must not count as time on
    // battery when the power goes.
    unit.batteryUpdateTime = unit.simSeconds;
}

double drainPerSecond(const UnitRecord& battery) {
    if (battery.batteryVoltage >= kSupplyLimit) return kDrainPerSecond;
    const double memoryDrain = battery.mode != kModeOff ? kMemoryDrainPerSecond : kMemoryDrainOffPerSecond;
    if (battery.batteryVoltage >= kLowRangeLimit) return memoryDrain;
    return memoryDrain * kFlatFactor;
}

// Discharges `battery` up to `now` (the stepped unit's time: unit 1 also
// drains unit 3's battery in parallel), at half rate when two batteries
// share the load.
void discharge(UnitRecord& battery, int32_t now, bool halfRate) {
    if (battery.batteryUpdateTime != now && battery.batteryVoltage > 0.0) {
        double drop = static_cast<double>(secondsSinceUpdate(battery, now)) * drainPerSecond(battery);
        if (halfRate) drop *= 0.5;
        battery.batteryVoltage -= drop;
        if (battery.batteryVoltage < 0.0) battery.batteryVoltage = 0.0;
    }
    battery.batteryUpdateTime = now;
}

void dischargeOwnBattery(UnitRecord& unit) {
    switch (unit.unitNumber) {
    case 1:
        if (frameState.batteryParallel != 0) {
            discharge(unit, unit.simSeconds, true);
            discharge(units[2], unit.simSeconds, true);
        } else {
            discharge(unit, unit.simSeconds, false);
        }
        break;
    case 3:
        // Paralleled, unit 3's battery is drained only through unit 1.
        if (frameState.batteryParallel == 0) discharge(unit, unit.simSeconds, false);
        break;
    default:
        discharge(unit, unit.simSeconds, false);
        break;
    }
}

void chargeOrDischarge(UnitRecord& unit) {
    if (unit.acPowerAvailable != 0) {
        charge(unit);
        return;
    }
    int32_t& skip = powerState.skipDischarge.of(unit.unitNumber);
    if (skip != 0) {
        skip = 0;
        return;
    }
    if (unit.powered != 0) dischargeOwnBattery(unit);
}

void updateBatteryLampsAndCodes(UnitRecord& unit) {
    unit.batteryLowLamp = 0;
    if (unit.acPowerAvailable == 0) {
        if (findCodeClass(unit, kSupplyGroup, kBatteryCode) != kCodeActive) {
            storeCode(unit, kCodeActive, kSupplyGroup, kOnBatteryCode);
            storeCode(unit, kCodeActive, kSupplyGroup, kBatteryCode);
        }
        unit.onBattery = 1;
        unit.batteryLowLamp = unit.batteryVoltage >= kLowRangeLimit && unit.batteryVoltage <= kLowLampLimit;
    } else {
        if (findCodeClass(unit, kSupplyGroup, kBatteryCode) == kCodeActive) {
            storeCode(unit, kCodeEnded, kSupplyGroup, kOnBatteryCode);
            storeCode(unit, kCodeEnded, kSupplyGroup, kBatteryCode);
        }
        unit.onBattery = 0;
    }
}

// Supply lost: the unit goes down to OFF and comes back by itself when the
// supply returns. Only a unit that has had supply can lose it.
void loseSupply(UnitRecord& unit) {
    if (unit.supplyState != 1) return;
    stepDownToOff(unit);
    unit.supplyState = 0;
}

void updateSupplyState(UnitRecord& unit) {
    if (unit.acPowerAvailable == 0 && unit.batteryVoltage < kSupplyLimit) {
        loseSupply(unit);
    } else if (unit.unitNumber == 3 && frameState.batteryParallel != 0) {
        loseSupply(unit);
    } else if (unit.supplyState == 0) {
        unit.supplyState = 1;
        // The knob was left on: the unit powers up and climbs towards it as
        // the warm-up and the alignment allow.
        if (unit.mode == kModeOff && unit.knobPosition != kModeOff) stepMode(unit, 1);
    }
}

}  // namespace

void updateSupply(UnitRecord& unit) {
    if (unit.unitNumber < 1 || unit.unitNumber > kUnitCount) return;
    chargeOrDischarge(unit);
    updateBatteryLampsAndCodes(unit);
    updateSupplyState(unit);
}

void openPoweredPeriod(UnitRecord& unit) {
    unit.powerOnStart = unit.simSeconds;
    unit.poweredPeriodOpen = 1;
}

// A start of 0 alone does not say "not counting": a unit switched on at the
// simulator's first second opens its period at 0, and that period counts.
void closePoweredPeriod(UnitRecord& unit) {
    if (unit.powerOnStart == 0 && unit.poweredPeriodOpen == 0) return;
    unit.operatingSeconds =
        saturateSeconds(unit.operatingSeconds + secondsSince(unit.powerOnStart, unit.simSeconds));
    unit.powerOnStart = 0;
    unit.poweredPeriodOpen = 0;
}

void closeNavPeriod(UnitRecord& unit) {
    if (unit.navTiming == 0) return;
    unit.navTiming = 0;
    unit.lastNavDuration = saturateSeconds(secondsSince(unit.navStartTime, unit.simSeconds));
}

}  // namespace ins
