#pragma once
// A brigade's answer, per family of context orders, whether it could carry such an order now: a
// command error code for each of the 22 entries, 0 where the order can be given. The interface
// offers one set of context orders for a whole selection by merging the members' tables.

#include <array>
#include <cstddef>
#include <cstdint>

struct KVContextOrderCodes {
    // The entries, in their fixed order.
    enum Entry : size_t {
        landMove, waterMove, attackFighting, attackBeaten, rangedAttack, siegeSettlement, bombardSettlement,
        captureTarget, buildWork, enterMine, generalOnly, slaveOnly, slaveMerge, takeLeader, attachLeader,
        boardShip, executeCaptives, supplyRange, pickupCargo, dropCargo, settleMigrants, changeHome,
        kEntryCount
    };

    int32_t& operator[](size_t entry) { return codes[entry]; }
    int32_t operator[](size_t entry) const { return codes[entry]; }
    bool operator==(const KVContextOrderCodes&) const = default;

    std::array<int32_t, kEntryCount> codes{};
};

// One table for two selected brigades' tables: where they disagree an entry reads "not all of the
// group" (63); the entries an order needs only one member for read 0 when either allows it; the
// two orders that take a single brigade (slaveMerge, attachLeader) always read 63.
KVContextOrderCodes MergeContextOrderCodes(const KVContextOrderCodes& a, const KVContextOrderCodes& b);
