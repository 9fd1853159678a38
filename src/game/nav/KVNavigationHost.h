#pragma once
// What the map's navigation (path regions, the path search, collision
// systems, moving objects) asks of the game that owns the map: region
// lookups and walks, the calendar, the pause state and the one setting that
// steers searches. The game implements it; tests may stand in for it.

#include <cstdint>

#include "rv3/core/RV3Vector.h"

class KVPathRegion;

class KVNavigationHost {
public:
    virtual ~KVNavigationHost() = default;

    // The first region of the point's world patch that contains it, or null.
    virtual KVPathRegion* FindPathRegionAt(const RV3Vector& point) const = 0;
    // True when the point is not usable for a mover with these flags (hint tried first).
    virtual bool IsPointBlocked(const RV3Vector& point, KVPathRegion* hint, uint32_t moverFlags) const = 0;
    // Walks region to region from `from` to `to`; true when a forbidden
    // region or the map's edge comes first. hit and hitFlags may be null.
    virtual bool IsSegmentBlocked(const RV3Vector& from, const RV3Vector& to, KVPathRegion* hint,
                                  uint32_t moverFlags, RV3Vector* hit = nullptr,
                                  uint32_t* hitFlags = nullptr) const = 0;
    // The free width across the direction at the point, at most width.
    virtual float GetClearance(const RV3Vector& point, KVPathRegion* hint, const RV3Vector& direction, float width,
                               uint32_t moverFlags) const = 0;
    // Terrain height at a map point.
    virtual float GetNavigationHeight(const RV3Vector& point) const = 0;
    // The calendar day of the game's time record.
    virtual float GetCalendarDay() const = 0;
    // True while the game's time stands still.
    virtual bool IsNavigationPaused() const = 0;
    // The user's "AvoidForestPaths" setting.
    virtual bool AvoidsForestPaths() const = 0;
};
