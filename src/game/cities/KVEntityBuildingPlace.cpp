// The building's place on the map: its map record, its entrance and the
// regions about it, its exit, and its saved form.

#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldFactions.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;
// Gap left between the region edge and the final entrance point, so the entrance lies past the
// edge and not on it.
constexpr float kEdgeClearance = 0.2f;
constexpr float kNearbyMargin = 10.0f;
constexpr float kExitOffset = 0.75f;

// Returns a reference, so a null type needs a string that outlives the call; the static one serves
// for that.
const std::string& TypeName(const KVEntityBuildingType* type) {
    static const std::string none;
    return type ? type->GetKey().typeName : none;
}

}  // namespace

// Returns 1 or throws, and it throws only for an entrance whose region is not found. A record
// without an entrance leaves region, entrance point and direction as they were, since nothing here
// derives them from the heading.
int32_t KVEntityBuilding::LoadFromMap(const KVMapFile::Building& record, uint32_t, bool) {
    KVWorldContext* world = GetWorld();
    if (!record.nameKey.empty()) {
        SetScriptTag(record.nameKey);
        uint32_t index = 0;
        // A key the language table lacks gives name index 0, while the script tag set above stays.
        m_nameIndex = GetLanguage(kLanguageKV).TryGetIndex(record.nameKey, index) ? static_cast<int32_t>(index) : 0;
    }
    if (record.hasId) SetID(record.objectId);
    else AllocateID(kMapIdAndMask, kMapIdOrMask);
    // The record's ground plane is x and z; z becomes the y of the 2D vector here, and
    // WriteMapRecord turns it back.
    m_position = RV3Vector(record.position.x, record.position.z);
    if (record.hasEntrance) {
        // A null world gives a null region too, so it ends in the same exception.
        m_region = world ? world->Ground().GetRegionById(static_cast<int32_t>(record.regionId)) : nullptr;
        if (!m_region)
            RV3_THROW(RV3Exception,
                      FormatString("Error loading building. Region not found: %d, %d, (%.2f, %.2f), %s",
                                   static_cast<int>(record.regionId), static_cast<int>(GetID()),
                                   static_cast<double>(m_position.x), static_cast<double>(m_position.y),
                                   TypeName(GetBuildingType()).c_str()),
                      "KVEntityBuilding");
        m_entrancePoint = RV3Vector(record.entrance.x, record.entrance.z);
        m_entranceDir = RV3Vector(record.entranceDir.x, record.entranceDir.z);
    }
    m_heading = record.heading;
    m_height = record.height;
    m_secondPass = record.renderFlag1;
    m_styleBit2 = record.renderFlag2;
    LoadDummyBrigades(record.dummyBrigades);
    // Position, heading and height were assigned directly, so a matrix built from the old values
    // must not be reused.
    m_worldMatrixDirty = true;
    return 1;
}

// Without a type, the class and type names already in the record stay untouched. Id and entrance
// are marked present each time, so LoadFromMap restores both and neither allocates an id nor skips
// the entrance.
void KVEntityBuilding::WriteMapRecord(KVMapFile::Building& record) const {
    const KVEntityBuildingType* type = GetBuildingType();
    if (type) {
        record.className = type->GetKey().className;
        record.typeName = type->GetKey().typeName;
    }
    record.nameKey = GetScriptTag();
    record.hasId = true;
    record.objectId = GetID();
    record.position = {m_position.x, m_position.y};
    record.hasEntrance = true;
    record.regionId = m_region ? static_cast<uint32_t>(m_region->GetId()) : 0;
    record.entrance = {m_entrancePoint.x, m_entrancePoint.y};
    record.entranceDir = {m_entranceDir.x, m_entranceDir.y};
    record.heading = m_heading;
    record.height = m_height;
    record.renderFlag1 = m_secondPass;
    record.renderFlag2 = m_styleBit2;
}

// Entrances.

void KVEntityBuilding::RecomputeEntrance() {
    // Works in two steps: the type's offset is turned by the heading to give a provisional
    // entrance, then that is moved to the region edge. The early returns below keep the
    // provisional one.
    const KVEntityBuildingType* type = GetBuildingType();
    const std::array<float, 2> offset = type ? type->GetEntranceOffset() : std::array<float, 2>{0.0f, 1.0f};
    // With heading 0 and the fallback offset {0, 1}, the angle is a quarter turn, cos is 0 and sin
    // is 1, so e is (-1, 0): the entrance lies one unit towards negative x.
    const float a = m_heading + kQuarterTurn;
    const RV3Vector e(std::cos(a) * offset[0] - std::sin(a) * offset[1],
                      std::sin(a) * offset[0] + std::cos(a) * offset[1]);
    const float length = std::sqrt(e.x * e.x + e.y * e.y);
    m_entrancePoint = RV3Vector(m_position.x + e.x, m_position.y + e.y);
    // A zero offset has no direction: the entrance faces the default way.
    const RV3Vector u = length > 0.0f ? RV3Vector(e.x / length, e.y / length) : RV3Vector(1.0f, 0.0f);
    m_entranceDir = u;
    KVWorldContext* world = GetWorld();
    // The region is looked up at the provisional point and is not looked up again after the point
    // moves.
    m_region = world ? world->Ground().FindPathRegionAt(m_entrancePoint) : nullptr;
    // A contained building goes on to the edge step only if its type is a trade node.
    if (IsContained() && (!type || type->GetTradeNode() == KVEntityBuildingType::TradeNode::None)) return;

    if (const KVPathRegion* ground = world ? world->Ground().FindPathRegionAt(m_position) : nullptr) {
        const uint32_t flags = ground->GetFlags();
        // Ground that has a terrain bit and is neither city nor blocked needs no edge to enter by.
        // When no region is found under the centre, the edge step still runs.
        if (!(flags & KVPathRegion::kCity) && (flags & KVPathRegion::kTerrainMask) && !(flags & KVPathRegion::kBlocked))
            return;
    }
    if (!m_region) {
        plat::DebugOutput(FormatString(
            "Could not find adjacent region to building (ID: %d, Type: %s, Entrance: %.2f, %.2f, Offset: %.2f, %.2f.)\n",
            static_cast<int>(GetID()), TypeName(type).c_str(), static_cast<double>(m_entrancePoint.x),
            static_cast<double>(m_entrancePoint.y), static_cast<double>(offset[0]), static_cast<double>(offset[1])));
        return;
    }
    RV3Vector crossing;
    // The probe starts at the centre and is one unit long whatever the offset's length, because u
    // is normalised.
    const RV3Vector tip(m_position.x + u.x, m_position.y + u.y);
    if (const KVPathRegionEdge* edge = m_region->FindCrossedEdge(m_position, tip, crossing)) {
        // With a crossing at (10.6, 10) and u = (1, 0), the entrance becomes (10.8, 10).
        m_entrancePoint = RV3Vector(crossing.x + kEdgeClearance * u.x, crossing.y + kEdgeClearance * u.y);
        // The edge's direction turned by a quarter, so the entrance faces square to the edge even
        // where the building stands at a slant: (0, -1) gives (1, 0).
        m_entranceDir = RV3Vector(-edge->direction.y, edge->direction.x);
    } else {
        plat::DebugOutput(FormatString("Building (%d, %s) entrance does not intersect region edge (%.2f, %.2f - %.2f, "
                                       "%.2f).\n",
                                       static_cast<int>(GetID()), TypeName(type).c_str(),
                                       static_cast<double>(m_position.x), static_cast<double>(m_position.y),
                                       static_cast<double>(m_entrancePoint.x), static_cast<double>(m_entrancePoint.y)));
    }
}

// Uses the entrance point, so RecomputeEntrance or a load must have set it first. A missing region
// is only reported; the query still runs around the point.
void KVEntityBuilding::BuildNearbyPatchList() {
    m_nearbyRegions.clear();
    if (!m_region)
        plat::DebugOutput(FormatString("Could not find building (%d) entrance (%.2f, %.2f) region.\n",
                                       static_cast<int>(GetID()), static_cast<double>(m_entrancePoint.x),
                                       static_cast<double>(m_entrancePoint.y)));
    QueryObjectsInSquare(GetTypeRadius() + kNearbyMargin, m_entrancePoint, m_nearbyRegions);
}

// Exits.

bool KVEntityBuilding::IsExitInUse() const {
    KVBrigade* brigade = m_exitBrigade.Get();
    if (!brigade) return false;
    if (brigade->IsExitingFrom(GetID())) return true;
    // A brigade that no longer exits from here is dropped during the query, so the next call ends
    // at the null test. This const method therefore changes the building.
    const_cast<KVEntityBuilding*>(this)->m_exitBrigade = BrigadeRef();
    return false;
}

// Replaces the holder without asking whether the exit is in use; a caller that must not displace a
// brigade checks IsExitInUse first.
void KVEntityBuilding::SetExit(const BrigadeRef& brigade) { m_exitBrigade = brigade; }

int32_t KVEntityBuilding::GetExitPosition(RV3Vector& position, RV3Vector& direction, float& offset,
                                          int32_t& index) const {
    position = m_entrancePoint;
    direction = m_entranceDir;
    offset = kExitOffset;
    index = 0;
    return 1;
}

// Saved form.

void KVEntityBuilding::Save(RV3XMLTree& element) {
    KVSavedFields fields(element);
    VisitSavedFields(fields);
}

void KVEntityBuilding::Load(const RV3XMLTree& element) {
    // Clears earlier state first, so that values the element does not carry cannot survive from
    // before.
    Reset();
    KVSavedFields fields(element);
    VisitSavedFields(fields);
}

void KVEntityBuilding::VisitSavedFields(KVSavedFields& fields) {
    // The base fields go first: JoinWorldAsLoaded below needs position and faction, and nothing
    // else in this method reads them.
    KVCmdObject::VisitSavedFields(fields);
    float cargo = GetCargo(kCargoSupplies);
    fields.Field(L"cargo", cargo, 0.0f);
    // Cargo is changed by the difference, through AddCargo: with 5 held and 30 saved, 25 is added.
    if (fields.Reading()) AddCargo(kCargoSupplies, cargo - GetCargo(kCargoSupplies));
    fields.Field(L"activeburnlevel", m_activeBurnLevel, 0.0f);
    if (!IsContained()) {
        // At least 1, and also the default, so an element without a stage loads as fully built.
        // With three stages the default is 3, and a saved 5 is cut to 3.
        const float whole = static_cast<float>(std::max(1, GetStageCount()));
        fields.Field(L"stage", m_constructionStage, whole);
        if (fields.Reading()) m_constructionStage = std::min(m_constructionStage, whole);
        fields.Field(L"hitpoints", m_hitPoints, 0.0f);
        if (fields.Reading()) JoinWorldAsLoaded();
    }
    VisitSavedKind(fields);
}

void KVEntityBuilding::JoinWorldAsLoaded() {
    UpdateSightPatches(m_position.x, m_position.y, IsPlayer(GetFactionIndex()));
    KVWorldContext* world = GetWorld();
    if (!world) return;
    uint32_t column = 0, row = 0;
    int32_t cell = 0;
    world->Ground().GetPatchCell(m_position.x, m_position.y, column, row, cell, 16);
    m_patch = world->Ground().GetWorldPatch(column, row);
    m_terrainLightTarget = SampleTerrainLight(m_position, m_patch);
    // Current light starts equal to its target with blending off, so a loaded building does not
    // fade in from another brightness.
    m_terrainLight = m_terrainLightTarget;
    m_terrainLightBlending = false;
    m_terrainLightTime = world->Clock().GetCalendarClock();
    // A building that stands alone is its faction's holding; a city's parts are the city's.
    if (KVEntityFaction* faction = world->Factions().GetFaction(GetFactionIndex())) {
        Ref self;
        GetTrackedSelf(self);
        faction->AddObject(self);
    }
}
