#pragma once
// A world object that moves: the base of units and brigades. It owns the
// chain of path segments it follows and its position along it, holds a
// reference on each path search it waits for, and keeps a profile of the
// free width along its path for brigades to size their formation by. What
// the object is (where it stands, its target, its speed wish, water or land)
// it asks through the operations its kinds implement; it never writes a
// position itself but hands the next point to MoveTo.
//
// It finds the game's path finder through its game and the rest through the
// finder's KVNavigationHost.

#include <cstdint>
#include <list>
#include <memory>

#include "game/world/KVDebugDraw.h"
#include "game/world/KVWorldObject.h"

class KVNavigationHost;
class KVPathRegion;
class KVPathRegionGraph;
class KVPathSearch;
class RV3PathSegment;

class KVMobileObject : public virtual KVWorldObject {
public:
    // A point along the path where the free width changes.
    struct ClearanceEntry {
        float width = 0.0f;
        float distance = 0.0f;
    };

    // Movement styles ("movestyle"); only ships move differently here.
    static constexpr int32_t kStyleShip = 2;

    explicit KVMobileObject(RV3App* app);
    // Gives up every pending search and deletes the path.
    ~KVMobileObject() override;

    bool IsKindOf(int code) const override { return code == kTypeMobileObject || KVWorldObject::IsKindOf(code); }
    int GetObjectType() const override { return kTypeMobileObject; }
    // One tick of path upkeep and movement over the frame's age.
    void Think() override;

    // What the kinds answer.
    virtual KVPathRegion* GetPathRegion() const { return nullptr; }
    virtual float GetMoveSpeed() const = 0;
    virtual bool IsRunning() const = 0;
    virtual void GetPosition2D(RV3Vector& out) const = 0;
    virtual void GetDirection(RV3Vector& out) const = 0;
    virtual void GetMoveTarget(RV3Vector& out) const = 0;
    virtual void GetGroupPosition(RV3Vector& out) const = 0;
    // Takes the next point of the path; 1 when taken.
    virtual int MoveTo(const RV3Vector& point) = 0;
    virtual bool CanMove() const = 0;
    virtual float GetPathRadius() const { return 0.3f; }
    virtual float GetTurnCost(const RV3Vector& direction) const = 0;
    // The object moves on water (a ship), not on land.
    virtual bool IsWaterUnit() const = 0;
    virtual int32_t GetMoveStyle() const = 0;
    // Whether the way to a target that far away (squared) must be searched for.
    virtual bool RequiresPathSearch(float distanceSquared) const = 0;
    virtual float GetReservedValue(float) const { return 0.0f; }
    virtual void OnPathFailed(KVPathSearch* search);
    // Appends the chain, rounding the corner where the direction turns.
    virtual void AddPathSegment(std::unique_ptr<RV3PathSegment> chain);

    // The speed reached from the current one toward the target in dt.
    float Accelerate(float target, float dt) const;
    // The point distance ahead of the path position, moved sideways by
    // offset along the path's left side; 0 without a path.
    int GetPointAhead(RV3Vector& out, float distance, float offset) const;
    // Keeps at most length of path ahead; 0.1 or less clears it.
    void TruncatePathAhead(float length);
    void ClearPath();
    void ClearClearanceProfile();
    // Samples the free width every 1 along the path up to the limit.
    void ExtendClearanceProfile(const RV3PathSegment* path, float limit, float maxWidth, uint32_t regionFlags);
    // The formation width to take now; false when the current one stays.
    bool ChooseWidth(float current, float maxWidth, float lookBehind, float lookAhead, float window, float& out) const;
    // How well a width fits the free widths between windowStart and windowEnd.
    float ScoreWidth(std::list<ClearanceEntry>::const_iterator anchor, float windowStart, float windowEnd,
                     float maxWidth, float width) const;

    // The mover kind of the region queries: 1 on water, 2 on land.
    uint32_t GetMoverFlags() const { return IsWaterUnit() ? 1u : 2u; }
    // The sum of the path's segment lengths, 0 without a path.
    float GetPathLength() const;
    // The path as white debug segments at height 0.5 through its points
    // every 0.5 from distance 0 (each below the path's length), at most
    // room - 1 of them, written at the cursor, which moves past them; the
    // number written, none for a path of 0.5 or shorter.
    int AppendPathDebugLines(KVDebugLineVertex*& cursor, uint32_t room) const;

    float GetCurrentSpeed() const { return m_currentSpeed; }
    void SetCurrentSpeed(float speed) { m_currentSpeed = speed; }
    const std::list<KVPathSearch*>& GetPendingSearches() const { return m_pendingSearches; }
    RV3PathSegment* GetPath() const { return m_path.get(); }
    float GetPathPosition() const { return m_pathPosition; }
    void SetPathPosition(float position) { m_pathPosition = position; }
    const std::list<ClearanceEntry>& GetClearanceProfile() const { return m_clearance; }
    float GetProfileExtent() const { return m_profileExtent; }

protected:
    // The game's path finder and its host, null outside a game.
    KVPathRegionGraph* GetPathFinder() const;
    KVNavigationHost* GetNavigation() const;

    std::list<KVPathSearch*>        m_pendingSearches;  // oldest first, one reference each
    // The path chain itself, for the saved forms that write and read it whole.
    std::unique_ptr<RV3PathSegment>& PathHolder() { return m_path; }

private:
    void TakeFinishedSearches();
    void KeepOrDropPath(const RV3Vector& p, const RV3Vector& t);
    void ExtendPath(const RV3Vector& p, const RV3Vector& t);
    void Move(const RV3Vector& p, const RV3Vector& t, float dt);
    void RequestPath(const RV3Vector& from, const RV3Vector& to);
    void DropSearches();
    bool Blocked(const RV3Vector& from, const RV3Vector& to) const;

    float                           m_currentSpeed = 0.0f;
    [[maybe_unused]] float          m_spare = 0.0f;  // kept in the layout; nothing reads it
    std::unique_ptr<RV3PathSegment> m_path;
    float                           m_pathPosition = 0.0f;
    std::list<ClearanceEntry>       m_clearance;
    float                           m_profileExtent = 0.0f;
};
