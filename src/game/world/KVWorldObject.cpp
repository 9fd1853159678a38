#include "game/world/KVWorldObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3SoundHandle3D.h"

namespace {

// The next candidate of an ID space: a count through the AND-mask bits with
// bit 1 as the lowest digit and bit 0 as the highest, whose carry out of the
// highest digit comes back in at the lowest. The OR-mask bits never change;
// an empty AND mask has no other value.
uint32_t NextIdCandidate(uint32_t id, uint32_t andMask) {
    if (andMask == 0) return id;
    // Two rounds always suffice: the first can only clear bits.
    for (int visit = 0; visit < 64; ++visit) {
        const uint32_t bit = 1u << ((visit + 1) % 32);
        if ((andMask & bit) == 0) continue;
        if ((id & bit) == 0) return id | bit;
        id &= ~bit;
    }
    return id;
}

// How many values a space holds: 2 to the number of AND-mask bits.
uint64_t IdSpaceSize(uint32_t andMask) {
    int bits = 0;
    for (uint32_t mask = andMask; mask != 0; mask &= mask - 1) ++bits;
    return uint64_t{1} << bits;
}

}  // namespace

KVWorldObject::KVWorldObject(RV3App* app) : m_app(app), m_world(&KVWorldContext::LinkOf(app)) { ResetWorldObject(); }

KVWorldObject::~KVWorldObject() { ReleaseID(); }

void KVWorldObject::Reset() { ResetWorldObject(); }

// The constructor calls this, not the virtual Reset: derived parts do not
// exist yet.
void KVWorldObject::ResetWorldObject() {
    ClearDrawState();
    m_flags = 0;
    m_clockStamp = 0.0;
    m_calendarStamp = 0.0f;
    StampTime();
}

bool KVWorldObject::IsKindOf(int code) const { return code == kTypeAny; }

int KVWorldObject::GetObjectType() const { return kTypeAny; }

RV3PtrListIterTypes::tracked_iterator<KVWorldObject> KVWorldObject::GetTracked() {
    KVWorldContext* game = GetWorld();
    if (!game) return {};
    return game->Objects().TrackWorldObject(this);
}

void KVWorldObject::Think() {}

void KVWorldObject::UpdateVisuals() {}

bool KVWorldObject::IsUnderAttack() const { return false; }

bool KVWorldObject::IsMoving() const { return false; }

bool KVWorldObject::IsTargetMoving() const { return false; }

RV3Vector KVWorldObject::GetPosition() const { return RV3Vector(0.0f, 0.0f); }

float KVWorldObject::GetHeading() const { return std::numeric_limits<float>::infinity(); }

RV3VRect KVWorldObject::GetBounds() const {
    const RV3Vector position = GetPosition();
    return RV3VRect{position.x - 0.1f, position.y - 0.1f, position.x + 0.1f, position.y + 0.1f};
}

// The bounds are taken as a square around the position, so the test is a
// circle through its corners.
float KVWorldObject::GetFrustumRadius() const {
    const RV3VRect bounds = GetBounds();
    const float    half = 0.5f * std::max(bounds.right - bounds.left, bounds.bottom - bounds.top);
    return half * std::sqrt(2.0f);
}

bool KVWorldObject::IsOutsideFrustum(const RV3Vector3D* planes, uint32_t count) const {
    const RV3Vector position = GetPosition();
    const float     radius = GetFrustumRadius();
    for (uint32_t i = 0; i < count; ++i) {
        const RV3Vector3D& plane = planes[i];
        if (plane.x * position.x + plane.y * position.y + plane.z < -radius) return true;
    }
    return false;
}

void KVWorldObject::GetRenderObjects(KVRenderList&) {}

void KVWorldObject::ReleaseRenderCache() {}

float KVWorldObject::GetConditionValue(int) { return 0.0f; }

KVWorldObject* KVWorldObject::GetStrikeTarget(int32_t, int32_t) { return this; }

RV3Vector3D KVWorldObject::GetPosition3D(int32_t, int32_t) { return RV3Vector3D(); }

int KVWorldObject::PositionSound(RV3SoundHandle3D&) { return 1; }

float KVWorldObject::GetSoundAmount(int32_t) { return 0.0f; }
KVWorldObject* KVWorldObject::GetSoundEmitter(int32_t, KVSoundGroup*) { return this; }
RV3Vector3D KVWorldObject::GetSoundPosition(int32_t, KVSoundGroup*) { return RV3Vector3D(); }

void KVWorldObject::ReleaseID() {
    KVWorldContext* game = GetWorld();
    if (!game || m_id == 0) return;
    auto& ids = game->Objects().GetObjectIds();
    const auto entry = ids.find(m_id);
    if (entry != ids.end() && entry->second == this) ids.erase(entry);
}

// After a refusal the object holds no ID: its entry has already gone.
void KVWorldObject::SetID(uint32_t id) {
    if (id == m_id) return;
    ReleaseID();
    KVWorldContext* game = GetWorld();
    if (game && game->Objects().GetObjectIds().contains(id)) {
        m_id = 0;
        RV3_THROW(RV3Exception, "Conflicting IDs: " + std::to_string(id), "KVWorldObject");
    }
    m_id = id;
    if (game && id != 0) game->Objects().GetObjectIds()[id] = this;
}

// The walk starts after the last ID the space handed out, not at a value
// taken from the object's address, so that runs and saved games repeat.
void KVWorldObject::AllocateID(uint32_t andMask, uint32_t orMask) {
    if ((andMask & orMask) != 0) RV3_THROW(RV3Exception, "AND mask and OR mask overlap.", "KVWorldObject");
    ReleaseID();
    KVWorldContext* game = GetWorld();

    uint32_t candidate = orMask;
    if (game) {
        const auto& cursors = game->Objects().GetIdSpaceCursors();
        const auto  last = cursors.find({andMask, orMask});
        if (last != cursors.end()) candidate = NextIdCandidate(last->second, andMask);
    }
    const uint32_t start = candidate;
    const uint64_t spaceSize = IdSpaceSize(andMask);
    uint64_t       tried = 1;
    for (;;) {
        const bool taken = game && game->Objects().GetObjectIds().contains(candidate);
        if (!taken && candidate != m_id && candidate != 0) break;
        candidate = NextIdCandidate(candidate, andMask);
        if (candidate == start || tried == spaceSize) {
            m_id = 0;
            RV3_THROW(RV3Exception, "Ran out of ID space!", "KVWorldObject");
        }
        ++tried;
    }
    m_id = candidate;
    if (game) {
        game->Objects().GetObjectIds()[candidate] = this;
        game->Objects().GetIdSpaceCursors()[{andMask, orMask}] = candidate;
    }
}

void KVWorldObject::StampTime() {
    KVWorldContext* game = GetWorld();
    if (!game) return;
    m_clockStamp = game->Clock().GetRealClock();
    m_calendarStamp = game->Clock().GetCalendarClock();
}

float KVWorldObject::GetAge() const {
    KVWorldContext* game = GetWorld();
    if (!game) return 0.0f;
    return static_cast<float>(game->Clock().GetRealClock() - m_clockStamp);
}

float KVWorldObject::GetFrameAge() const {
    KVWorldContext* game = GetWorld();
    if (!game) return 0.0f;
    return game->Clock().GetCalendarClock() - m_calendarStamp;
}

void KVWorldObject::ClearDrawState() {
    m_detailLevel = 0;
    m_drawState = 0;
    m_nearState = 0;
}

bool KVWorldObject::IsDrawn(int detail) const {
    return (m_drawState == 1 || m_drawState == 2) && (detail == kAnyDetail || detail == m_detailLevel);
}

// The render cache hears of the change after the marks hold the new level:
// what it keeps or builds depends on them.
void KVWorldObject::MarkDrawn(int detail) {
    const bool changed = m_drawState == 0 || m_detailLevel != detail;
    m_detailLevel = detail;
    m_drawState = 2;
    if (changed) ReleaseRenderCache();
}

void KVWorldObject::AgeDrawMark() {
    if (m_drawState == 1 || m_drawState == 2) m_drawState = 1;
}

void KVWorldObject::DropStaleDrawMark() {
    if (m_drawState != 1) return;
    m_detailLevel = 0;
    m_drawState = 0;
    ReleaseRenderCache();
}

void KVWorldObject::AgeNearMark() {
    if (m_nearState == 1 || m_nearState == 2) m_nearState = 1;
}

void KVWorldObject::MarkNear() {
    const bool entered = m_nearState == 0;
    m_nearState = 2;
    if (entered) OnNearChanged();
}

void KVWorldObject::DropStaleNearMark() {
    if (m_nearState != 1) return;
    m_nearState = 0;
    OnNearChanged();
}

void KVWorldObject::OnNearChanged() {}
