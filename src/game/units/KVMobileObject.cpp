/*
 * Steers an object across the map toward its move target, either along a chain of path segments or
 * straight at the target when that is near and the way is clear. Think drives it once per frame:
 * finished searches are joined to the path, the path is checked against the target, extended where
 * it runs short, and then walked. These steps share m_path, the distance covered along it in
 * m_pathPosition, and the queue of pending searches. A separate clearance profile notes how wide
 * the ground is along a path, and ChooseWidth picks a width from it; it has to be cut or cleared
 * together with the path.
 */
#include "game/units/KVMobileObject.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVPathSamples.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

namespace {

float DistanceSquared(const RV3Vector& a, const RV3Vector& b) { return a.DistanceSquared(b); }

}  // namespace

KVMobileObject::KVMobileObject(RV3App* app) : KVWorldObject(app) {}

KVMobileObject::~KVMobileObject() { DropSearches(); }

// Null without a world or a region graph. GetNavigation passes the null on, and callers must be
// ready for it.
KVPathRegionGraph* KVMobileObject::GetPathFinder() const {
    KVWorldContext* world = GetWorld();
    return world ? world->Ground().GetPathRegionGraph() : nullptr;
}

KVNavigationHost* KVMobileObject::GetNavigation() const {
    KVPathRegionGraph* graph = GetPathFinder();
    return graph ? graph->GetHost() : nullptr;
}

float KVMobileObject::GetPathLength() const { return m_path ? m_path->LengthToEnd() : 0.0f; }

// Returns the number of lines, each of which writes two vertices and moves the cursor past them. A
// path of length 2 gives three lines, up to 1.5; the remainder to the end is not drawn.
int KVMobileObject::AppendPathDebugLines(KVDebugLineVertex*& cursor, uint32_t room) const {
    constexpr float kStep = 0.5f, kHeight = 0.5f;
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    const float length = GetPathLength();
    if (!m_path || !(length > kStep) || room < 2) return 0;
    RV3Vector previous;
    if (!m_path->GetPointAtDistance(0.0f, previous)) return 0;
    int written = 0;
    // Distances counted in steps, so that a long path does not drift by rounding.
    for (uint32_t step = 1; static_cast<float>(step) * kStep < length && static_cast<uint32_t>(written) < room - 1;
         ++step) {
        RV3Vector point;
        if (!m_path->GetPointAtDistance(static_cast<float>(step) * kStep, point)) break;
        // A map point (u, v) is the world point (v, height, u).
        *cursor++ = {previous.y, kHeight, previous.x, kWhite};
        *cursor++ = {point.y, kHeight, point.x, kWhite};
        previous = point;
        ++written;
    }
    return written;
}

// Without a navigation host nothing counts as blocked, so the object then walks straight lines
// freely.
bool KVMobileObject::Blocked(const RV3Vector& from, const RV3Vector& to) const {
    const KVNavigationHost* host = GetNavigation();
    return host && host->IsSegmentBlocked(from, to, GetPathRegion(), GetMoverFlags());
}

// The object holds one reference per queued search and gives it back here or in
// TakeFinishedSearches. The pointers must not be used afterwards.
void KVMobileObject::DropSearches() {
    for (KVPathSearch* search : m_pendingSearches) search->ReleaseReference();
    m_pendingSearches.clear();
}

// Does nothing by default. The caller releases the search right after this call, so the pointer is
// good for the length of the call.
void KVMobileObject::OnPathFailed(KVPathSearch*) {}

void KVMobileObject::AddPathSegment(std::unique_ptr<RV3PathSegment> chain) {
    AppendPathSegmentSmoothed(m_path, std::move(chain));
}

// Position and target are read once so that all steps judge the same situation. The order matters:
// checking may cut the path, extending then sees what is left, and moving comes last so that it
// walks the updated path.
void KVMobileObject::Think() {
    RV3Vector p;
    RV3Vector t;
    GetPosition2D(p);
    GetMoveTarget(t);
    const float dt = GetFrameAge();
    TakeFinishedSearches();
    if (m_path || !m_pendingSearches.empty()) KeepOrDropPath(p, t);
    ExtendPath(p, t);
    Move(p, t, dt);
}

void KVMobileObject::TakeFinishedSearches() {
    // Strictly in request order: a later result must not land before an
    // earlier one that extends the same path.
    while (!m_pendingSearches.empty()) {
        KVPathSearch* search = m_pendingSearches.front();
        // An unfinished search at the front holds back finished ones behind it until a later
        // frame.
        if (search->state != KVPathSearch::kFinished) break;
        if (search->failed) {
            OnPathFailed(search);
        } else if (search->segments) {
            AddPathSegment(std::move(search->segments));
            // Keeps the covered distance within the path, whatever length the join has left it.
            m_pathPosition = std::min(m_pathPosition, GetPathLength());
        }
        search->ReleaseReference();
        m_pendingSearches.pop_front();
    }
}

// Decides whether the path still serves the target: drops it, cuts it to a short piece ahead, or
// leaves it alone. Pending searches are dropped where the object or its way has changed so much
// that their results would no longer fit.
void KVMobileObject::KeepOrDropPath(const RV3Vector& p, const RV3Vector& t) {
    // Close to the target with a clear line no path is needed; Move goes straight there once it is
    // gone.
    if (!RequiresPathSearch(DistanceSquared(t, p)) && !Blocked(p, t)) {
        ClearPath();
        DropSearches();
        return;
    }
    if (!m_pendingSearches.empty() || !m_path) return;
    RV3Vector q;
    m_path->PositionAtDistance(m_pathPosition, q);
    // The limits are squared: 0.01 means 0.1 off the path. An object pushed further than that
    // keeps its path as long as it can walk straight back to it.
    if (DistanceSquared(p, q) > 0.01f && Blocked(p, q)) {
        ClearPath();
        DropSearches();
        return;
    }
    RV3Vector e;
    m_path->GetEndPoint(e);
    const bool targetMoving = IsTargetMoving();
    // Also squared, so the path's end may miss the target by a quarter of the object's distance,
    // at most 2 for a moving target and 0.1 for a resting one. At distance 4 from a moving target
    // this is 16 / 16 = 1, so a miss of 1 is accepted.
    const float tolerance = std::min(DistanceSquared(p, t) / 16.0f, targetMoving ? 4.0f : 0.01f);
    if (DistanceSquared(e, t) <= tolerance) return;
    // Keeping 2 units lets the object walk on while the rest is replaced. ExtendPath acts when no
    // more than 1.5 remain, so after about half a unit of travel it asks for the new continuation
    // from the cut end.
    if (targetMoving || Dot(e - p, t - p) > 0.0f) {
        TruncatePathAhead(2.0f);
        return;
    }
    RV3Vector endDirection;
    m_path->GetEndDirection(endDirection);
    // Reached for a resting target on the other side of the object from the path's end. The path
    // is dropped when the target lies within about 45 degrees of the path's final direction.
    if (Dot(Unit(t - e), endDirection) >= 0.707f)
        ClearPath();
    else
        TruncatePathAhead(2.0f);
}

// Adds at most one piece at a time: it waits while a search is pending or more than 1.5 units of
// path lie ahead. The new piece starts at the path's end, or at the object when there is no path.
void KVMobileObject::ExtendPath(const RV3Vector& p, const RV3Vector& t) {
    if (!m_pendingSearches.empty()) return;
    if (m_path && GetPathLength() > m_pathPosition + 1.5f) return;
    RV3Vector s = p;
    if (m_path) m_path->GetEndPoint(s);
    if (s.x == t.x && s.y == t.y) return;
    const bool blocked = Blocked(s, t);
    const bool searchRequired = RequiresPathSearch(DistanceSquared(t, p));
    // A clear gap shorter than about 0.7 (0.5 squared) is not worth a search and is closed with a
    // straight line below.
    if (blocked || (searchRequired && DistanceSquared(s, t) >= 0.5f)) {
        RequestPath(s, t);
        return;
    }
    // No search needed and the line is clear: Move covers this case without a path.
    if (!searchRequired) return;
    if (m_path && m_path->GetLast()->TryExtend(t) == 1) return;
    RV3Vector facing;
    GetDirection(facing);
    const float c = Dot(facing, Unit(t - s));
    // For a moving target no line is laid while it is more than about 45 degrees off the object's
    // facing.
    if (IsTargetMoving() && c <= 0.707f) return;
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(s.x, s.y, t.x, t.y);
    // With the target sideways or behind, clearing first leaves m_path null, so the line becomes
    // the whole path instead of joining the old one.
    if (c <= 0.0f) ClearPath();
    if (m_path)
        m_path->GetLast()->AttachNext(std::move(line));
    else
        m_path = std::move(line);
}

void KVMobileObject::RequestPath(const RV3Vector& from, const RV3Vector& to) {
    KVPathRegionGraph* graph = GetPathFinder();
    const KVNavigationHost* host = GetNavigation();
    if (!graph || !host) return;
    // A target in no usable region would only fail after a full search.
    if (host->IsPointBlocked(to, GetPathRegion(), GetMoverFlags())) return;
    KVPathSearch* search =
        graph->RequestPath(from, to, IsWaterUnit(), GetPathRadius(), true, true, true, nullptr, "Mobile Obj");
    // The reference that comes with the search now belongs to the queue. A null result leaves the
    // queue empty.
    if (search) m_pendingSearches.push_back(search);
}

// Walks the path while some of it lies ahead, otherwise goes straight at the target if that is
// allowed. While navigation is paused or the object cannot move, speed and path stay as they are.
void KVMobileObject::Move(const RV3Vector& p, const RV3Vector& t, float dt) {
    const KVNavigationHost* host = GetNavigation();
    if (host && host->IsNavigationPaused()) return;
    if (!CanMove()) return;
    const float total = GetPathLength();
    if (m_path && total > m_pathPosition) {
        if (m_pathPosition <= 0.0f && GetMoveStyle() != kStyleShip) {
            RV3Vector v(0.0f, 1.0f);
            if (!m_path->DirectionAtDistance(m_pathPosition, v)) v = RV3Vector(0.0f, 1.0f);
            // On a fresh path the turn cost sets the starting distance. It is held 0.1 short of
            // the end so that a longer path still leaves something to walk.
            m_pathPosition = std::min(GetTurnCost(v), std::max(0.0f, total - 0.1f));
        }
        m_currentSpeed = Accelerate(GetMoveSpeed(), dt);
        if (m_currentSpeed <= 0.0f) return;
        // Limited to the rest of the path, so the covered distance cannot pass its end.
        const float step = std::min(m_currentSpeed * dt, total - m_pathPosition);
        RV3Vector q;
        GetPointAhead(q, step, 0.0f);
        if (MoveTo(q) == 1)
            m_pathPosition += step;
        else
            TruncatePathAhead(0.0f);
        return;
    }
    const float d2 = DistanceSquared(p, t);
    // The test for zero also guards the division by the distance below.
    if (d2 == 0.0f || RequiresPathSearch(d2) || !m_pendingSearches.empty() || Blocked(p, t)) {
        m_currentSpeed = 0.0f;
        return;
    }
    ClearPath();
    m_currentSpeed = Accelerate(GetMoveSpeed(), dt);
    const float distance = std::sqrt(d2);
    const float step = std::min(m_currentSpeed * dt, distance);
    // With distance 3, speed 10 and a frame of 0.1 the step is 1, a third of the way to the
    // target.
    MoveTo(p + (t - p) * (step / distance));
}

// Returns the new speed without storing it. The min and max stop it at the target speed: from 8
// toward 20 in frames of 0.02 it goes to 14 at rate 300, then to 18 at rate 200, then to 20. Ships
// change speed far more slowly.
float KVMobileObject::Accelerate(float target, float dt) const {
    const float v = m_currentSpeed;
    if (v == target) return v;
    if (GetMoveStyle() == kStyleShip) {
        if (v > target) return std::max(target, v - 60.0f * dt);
        return std::min(target, v + (IsRunning() ? 120.0f : 40.0f) * dt);
    }
    if (v > target) return std::max(target, v - 400.0f * dt);
    return std::min(target, v + (v <= 8.0f ? 300.0f : 200.0f) * dt);
}

// The distance counts from the current position on the path. A positive offset shifts the point to
// the left of the path's direction, a negative one to the right. Without a path it returns 0 and
// leaves out untouched.
int KVMobileObject::GetPointAhead(RV3Vector& out, float distance, float offset) const {
    if (!m_path) return 0;
    const float d = m_pathPosition + distance;
    m_path->PositionAtDistance(d, out);
    if (offset != 0.0f) {
        RV3Vector direction;
        m_path->SampleAtDistance(d, direction);
        out = out + Left(direction) * offset;
    }
    return 1;
}

// Keeps the path up to the given length beyond the current position; 0.1 or less removes it
// altogether.
void KVMobileObject::TruncatePathAhead(float length) {
    if (!m_path) return;
    if (length <= 0.1f) {
        ClearPath();
        return;
    }
    m_path->CutAtDistance(m_pathPosition + length);
    const float total = GetPathLength();
    const float end = m_path->GetStartDistance() + total;
    // Entries past the new end describe ground the path no longer covers. Lowering the extent with
    // them makes ExtendClearanceProfile measure again from there.
    m_clearance.remove_if([end](const ClearanceEntry& entry) { return entry.distance > end; });
    m_pathPosition = std::min(m_pathPosition, total);
    m_profileExtent = std::min(m_profileExtent, end);
}

// The profile's distances refer to this path, so it goes too. Pending searches stay; callers that
// no longer want them also call DropSearches.
void KVMobileObject::ClearPath() {
    m_path.reset();
    m_pathPosition = 0.0f;
    ClearClearanceProfile();
}

void KVMobileObject::ClearClearanceProfile() {
    m_clearance.clear();
    m_profileExtent = 0.0f;
}

// Measures the free width at each unit beyond the known extent and stores an entry when it changes
// enough. An entry's width holds until the next entry, so long even stretches cost one entry.
void KVMobileObject::ExtendClearanceProfile(const RV3PathSegment* path, float limit, float maxWidth,
                                            uint32_t regionFlags) {
    if (!path) {
        ClearClearanceProfile();
        return;
    }
    const KVNavigationHost* host = GetNavigation();
    if (!host) return;
    limit = std::min(limit, path->LengthToEnd());
    // The stretch since the last entry shapes the tolerance for the whole call: with maxWidth 10
    // it is 1.0 at gap 0 and 0.33 at gap 4.
    const float gap = m_profileExtent - (m_clearance.empty() ? 0.0f : m_clearance.back().distance);
    // Widening is noted less eagerly the longer the width has held.
    const float tolerance = std::max(0.5f, 0.1f * maxWidth) / (1.0f + 0.5f * gap);
    float last = m_clearance.empty() ? -1.0f : m_clearance.back().width;
    KVPathRegion* region = GetPathRegion();
    KVForEachPathSample(m_profileExtent + 1.0f, limit, 1.0f, [&](float d) {
        RV3Vector point;
        RV3Vector direction;
        if (!path->GetPointAtDistance(d, point) || !path->DirectionAtDistance(d, direction)) return false;
        // The region carries over from sample to sample, so a lookup is needed only when the point
        // has left it.
        if (!region || !region->Contains(point)) region = host->FindPathRegionAt(point);
        const float w = host->GetClearance(point, region, direction, maxWidth, regionFlags);
        // Narrowing is noted from 0.01 on, since missing it would promise room that is not there;
        // widening must exceed the tolerance.
        if (m_clearance.empty() || w < last - 0.01f || w > last + tolerance) {
            m_clearance.push_back({w, d});
            last = w;
        }
        m_profileExtent = d;
        return true;
    });
}

float KVMobileObject::ScoreWidth(std::list<ClearanceEntry>::const_iterator anchor, float windowStart,
                                 float windowEnd, float maxWidth, float width) const {
    const float a = windowStart;
    // Nearer stretches weigh more; a width far from the free one counts less.
    const auto stretch = [&](float x1, float x2, float free) {
        // The first 2 units of the window weigh 4/2 - 4/4 = 1, the next 4 units 4/4 - 4/8 = 0.5.
        const float weight = 4.0f / (x1 - a + 2.0f) - 4.0f / (x2 - a + 2.0f);
        const float misfit = maxWidth > 0.0f ? std::fabs(width - free) / maxWidth : 0.0f;
        return weight / (1.0f + misfit);
    };
    float sum = 0.0f;
    float p = a;
    float q = maxWidth;
    for (auto it = anchor; it != m_clearance.end(); ++it) {
        if (it->distance > a) {
            const float e = std::min(it->distance, windowEnd);
            if (e > p) sum += stretch(p, e, std::min(q, maxWidth));
        }
        p = std::max(it->distance, a);
        q = it->width;
        if (it->width < width || it->distance > windowEnd) break;
    }
    // The last stretch has no following entry to close it, so it is added here, unless the width
    // does not fit it.
    if (p < windowEnd && width <= q) sum += stretch(p, windowEnd, std::min(q, maxWidth));
    return sum;
}

// Picks a width for the ground ahead and returns false, leaving out untouched, when the current
// one should stay. A rival must score more than 1.2 times the best so far, which prevents flicker
// between near equals: in the example at ScoreWidth 1.17 does not beat 1.2, so width 4 stays. With
// a window of 14, width 2 scores 1.42 and wins.
bool KVMobileObject::ChooseWidth(float current, float maxWidth, float lookBehind, float lookAhead, float window,
                                 float& out) const {
    if (m_clearance.empty()) return false;
    const float a = m_pathPosition + lookAhead;
    const float b = a + window;
    auto lowest = m_clearance.begin();
    auto anchor = m_clearance.begin();
    float m = std::min(lowest->width, maxWidth);
    for (auto it = m_clearance.begin(); it != m_clearance.end() && it->distance <= a; ++it) {
        // Each entry before the look-behind point replaces the one before it, as the last of them
        // gives the width at that point. From there on the narrowest counts.
        if (it->distance < m_pathPosition - lookBehind) {
            m = std::min(it->width, maxWidth);
            lowest = it;
        } else if (it->width < m) {
            m = it->width;
            lowest = it;
        }
        anchor = it;
    }
    auto choice = m_clearance.end();
    const float s1 = ScoreWidth(anchor, a, b, maxWidth, m);
    float best = 0.0f;
    // The current width does not fit the ground around the object, so the narrowest is taken
    // without the 1.2 margin.
    if (current > m) {
        choice = lowest;
        best = s1;
    } else {
        const float s2 = ScoreWidth(anchor, a, b, maxWidth, current);
        if (1.2f * s2 < s1) {
            choice = lowest;
            best = s1;
        } else {
            best = s2;
        }
    }
    // Tries each further narrowing ahead; an entry no narrower than those already tried is passed
    // over.
    for (auto it = anchor; it != m_clearance.end(); ++it) {
        if (it->distance > a && it->width < m) {
            const float s = ScoreWidth(anchor, a, b, maxWidth, it->width);
            if (s > 1.2f * best) {
                best = s;
                choice = it;
            }
            m = it->width;
        }
    }
    const auto last = std::prev(m_clearance.end());
    // When the whole profile lies behind or at the object, the newest entry gives the width here,
    // which can be wider than the narrowest chosen above.
    if (last->distance <= m_pathPosition && ScoreWidth(anchor, a, b, maxWidth, last->width) > 1.2f * best)
        choice = last;
    if (choice == m_clearance.end() || choice->width == current) return false;
    out = choice->width;
    return true;
}
