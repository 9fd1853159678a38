// A raid node's threat, its saved row and its map record.
#include "game/routes/KVRaidNode.h"

#include <algorithm>
#include <unordered_set>

#include "game/cities/KVHabitation.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Days over which the threat last seen at a node fades after its last raid.
constexpr float kThreatFadeDays = 60.0f;

}  // namespace

// The remembered threat fades in a straight line from the day of the last raid. A last threat of
// 30 seen on day 100 counts as 15 on day 130 and as 0 from day 160 on; a standing estimate of 20
// would win on day 130. The starting value of -100 for the last raid puts it outside the 60 days
// from day 0.
float KVRaidNode::GetThreat() const {
    const KVWorldContext* world = GetWorld();
    const float now = world ? world->Clock().GetGameDay() : 0.0f;
    const float fading = m_lastThreat * std::max(0.0f, kThreatFadeDays - (now - m_lastRaid)) / kThreatFadeDays;
    return std::max(m_threat, fading);
}

void KVRaidNode::Save(RV3XMLTree& element) {
    KVSavedFields fields(element);
    VisitSavedRow(fields);
}

void KVRaidNode::Load(const RV3XMLTree& element) {
    KVSavedFields fields(element);
    VisitSavedRow(fields);
}

// Save and Load both go through this list, so a field added here is written and read under the
// same name and default. The -100 of a node never raided differs from the default and is therefore
// written out. The standing threat is not kept.
void KVRaidNode::VisitSavedRow(KVSavedFields& fields) {
    fields.Field(L"lastraid", m_lastRaid, 0.0f);
    fields.Field(L"lastthreat", m_lastThreat, 0.0f);
}

namespace {

// A shore ships can land on: open ground of both land and water that no city holds.
bool IsLandingShore(const KVPathRegion* region) {
    // Both surface bits are required at once, so plain land and open water fail, and a shore
    // region that also has the city flag fails too.
    if (!region || region->IsBlocked()) return false;
    const uint32_t flags = region->GetFlags();
    return (flags & KVPathRegion::kLand) && (flags & KVPathRegion::kWater) && !(flags & KVPathRegion::kCity);
}

}  // namespace

void KVRaidNode::Load(const KVMapFile::RaidNode& record, KVWorldContext& game) {
    SetID(record.objectId);
    m_name = ToWide(record.name);
    if (record.hasLanding) {
        // Ground positions are two-dimensional: the record's z goes into the vector's y, here and
        // for the node's own place.
        m_landingPoint = RV3Vector(record.landingPoint.x, record.landingPoint.z);
        m_landingRegion = game.Ground().GetRegionById(static_cast<int32_t>(record.landingRegionId));
        // A region ID of 0 means the record names no shore, so the check is skipped for it.
        if (record.landingRegionId != 0 && !IsLandingShore(m_landingRegion))
            RV3_THROW(RV3Exception,
                      FormatString("Error loading raid landing region: %d (%.2f, %.2f)",
                                   static_cast<int>(record.landingRegionId), static_cast<double>(m_landingPoint.x),
                                   static_cast<double>(m_landingPoint.y)),
                      "KVRaidNode");
    }
    m_position = RV3Vector(record.position.x, record.position.z);
    m_region = game.Ground().GetRegionById(static_cast<int32_t>(record.regionId));
    if (!m_region)
        RV3_THROW(RV3Exception,
                  FormatString("Error loading raid node region: %d (%.2f, %.2f)", static_cast<int>(record.regionId),
                               static_cast<double>(m_position.x), static_cast<double>(m_position.y)),
                  "KVRaidNode");
    for (uint32_t id : record.targets) {
        Ref target = game.Objects().FindCmdObject(id);
        // Targets must already be registered when the node is loaded, as they are looked up by ID
        // on the spot.
        if (!target.IsValid())
            RV3_THROW(RV3Exception, FormatString("Node target not found: %d", static_cast<int>(id)), "KVRaidNode");
        m_targets.push_back(target);
    }
}

// The list is emptied first, so a second run rebuilds it instead of doubling it. The set only
// filters repeats, while the vector keeps the order: targets with regions {1, 2} and {2, 3} give
// 1, 2, 3. Targets that are gone or are not habitations add nothing.
void KVRaidNode::LinkTargets() {
    m_nearbyRegions.clear();
    std::unordered_set<const KVPathRegion*> seen;
    for (const Ref& target : m_targets) {
        const auto* place = target.IsValid() ? dynamic_cast<const KVHabitation*>(target.Get()) : nullptr;
        if (!place) continue;
        for (KVPathRegion* region : place->GetNearbyRegions())
            if (seen.insert(region).second) m_nearbyRegions.push_back(region);
    }
}
