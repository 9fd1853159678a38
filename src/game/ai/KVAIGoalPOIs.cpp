// The goal's points of interest: made for objects and positions, filed by
// object, followed as objects move, and dropped when nothing keeps them.
#include <cstdint>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

// Points of interest enter through AddObjectPOI or AddPositionPOI, which look for a match first
// and hand a new one to InsertPOI. InsertPOI files it in the owning list m_pois, in the flat table
// m_poiObjects and, when it has an object, in m_objectIndex, and these three must stay in step.
// The two dropping passes therefore take a point out of the index before erasing it from the list,
// and NotePOIDeleted empties its table slot. GetPOIObjects closes the emptied slots the next time
// the table is asked for.
KVWorldContext* KVAIGoal::GetWorld() const { return m_ai->GetWorld(); }

KVAIGoal::POIRef KVAIGoal::FindPOI(uint32_t objectId) const {
    const auto found = m_objectIndex.find(objectId);
    return found == m_objectIndex.end() ? POIRef() : found->second;
}

KVAIGoal::POIRef KVAIGoal::FindPOIById(uint32_t id) const {
    for (auto it = const_cast<RV3PtrList<KVAIPointOfInterest>&>(m_pois).Begin(); it.IsValid(); ++it)
        if (it->id == id) return it;
    return {};
}

// An object that is already indexed gets its existing point back unchanged: isVolatile is ignored
// and the callback is not run. An invalid object or one without a region throws before anything is
// filed.
KVAIGoal::POIRef KVAIGoal::AddObjectPOI(const CmdObjectRef& object, bool isVolatile, POICallback callback,
                                        uintptr_t userValue) {
    if (!object.IsValid() || !object.Get())
        RV3_THROW(RV3Exception, "Object is invalid when creating object POI.", "KVAIGoal");
    if (POIRef known = FindPOI(object->GetID()); known.IsValid()) return known;
    KVPathRegion* region = KVAIPointOfInterest::RegionOf(*object);
    const RV3Vector at = KVAIPointOfInterest::ExitPointOf(*object);
    if (!region) {
        const RV3Vector position = object->GetPosition();
        RV3_THROW(RV3Exception,
                  FormatString("Error adding object POI, region cannot be NULL. (%d, %.2f, %.2f)",
                               static_cast<int32_t>(object->GetID()), static_cast<double>(position.x),
                               static_cast<double>(position.y)),
                  "KVAIGoal");
    }
    const POIRef poi = InsertPOI(new KVAIPointOfInterest(this, object, at, region, isVolatile), true);
    if (callback) callback(userValue, poi);
    return poi;
}

KVAIGoal::POIRef KVAIGoal::AddPositionPOI(const RV3Vector& point, KVPathRegion* region, bool isVolatile,
                                          POICallback callback, uintptr_t userValue) {
    if (!region)
        RV3_THROW(RV3Exception,
                  FormatString("Error adding POI, region cannot be NULL. (%.2f, %.2f)", static_cast<double>(point.x),
                               static_cast<double>(point.y)),
                  "KVAIGoal");
    for (POIRef it = m_pois.Begin(); it.IsValid(); ++it) {
        // The limit is a squared distance, so points less than half a unit apart in the same
        // region share one entry. An offset of (0.3, 0.3) gives 0.18 and is reused, while (0.5, 0)
        // gives exactly 0.25 and makes a new point.
        if (it->HasObject() || it->region != region || !(it->position.DistanceSquared(point) < 0.25f)) continue;
        // Reuse can turn a volatile point into a lasting one but never the reverse, so an earlier
        // caller's lasting point cannot become prunable here.
        if (!isVolatile) it->isVolatile = false;
        return it;
    }
    const POIRef poi = InsertPOI(new KVAIPointOfInterest(this, CmdObjectRef(), point, region, isVolatile), true);
    if (callback) callback(userValue, poi);
    return poi;
}

// Takes ownership of poi. With newId false the point keeps the id it came with, which is reserved
// with the faction.
KVAIGoal::POIRef KVAIGoal::InsertPOI(KVAIPointOfInterest* poi, bool newId) {
    if (newId) {
        poi->id = m_faction->NewId();
    } else {
        try {
            m_faction->ReserveId(poi->id);
        } catch (...) {
            // The list does not own the point yet, so it has to be freed here before the exception
            // goes on.
            delete poi;
            throw;
        }
    }
    poi->goal = this;
    const POIRef link(m_pois.PushBack(poi));
    NotePOIFiled();
    poi->self = link;
    // The slot is the index of the entry pushed next: with four entries in the table the new point
    // gets slot 4. It must be set before NotePOIObject, which finds the entry through it.
    poi->objectSlot = static_cast<uint32_t>(m_poiObjects.size());
    m_poiObjects.push_back({nullptr, nullptr, poi});
    NotePOIObject(*poi);
    if (poi->HasObject()) {
        const KVWorldContext* world = GetWorld();
        m_lastObjectPOITime = world ? world->Clock().GetGameDay() : m_lastObjectPOITime;
        const uint32_t objectId = poi->object->GetID();
        // A second point for the same object is taken out of the list again before the throw. The
        // indexed flag is set only after success, so the refused point is never marked as holder
        // of the entry.
        if (!m_objectIndex.emplace(objectId, link).second) {
            m_pois.Erase(link);
            RV3_THROW(RV3Exception, "Error inserting object POI index. Object ID is already indexed.", "KVAIGoal");
        }
        poi->indexedId = objectId;
        poi->indexed = true;
    }
    return link;
}

// Copies the object and brigade as plain pointers into the table, so it has to run again whenever
// the point's object changes.
void KVAIGoal::NotePOIObject(KVAIPointOfInterest& poi) {
    if (poi.objectSlot == KVAIPointOfInterest::kNoSlot) return;
    POIObject& entry = m_poiObjects[poi.objectSlot];
    entry.object = poi.HasObject() ? poi.object.Get() : nullptr;
    entry.brigade = entry.object ? entry.object->ToBrigade() : nullptr;
}

void KVAIGoal::NotePOIDeleted(KVAIPointOfInterest* poi) {
    NotePOIFiled();
    if (poi == m_walkPOI) m_walkPOI = nullptr;
    if (poi->objectSlot == KVAIPointOfInterest::kNoSlot) return;
    // Worked out before the slot number is overwritten with kNoSlot below.
    const bool last = poi->objectSlot + 1 == m_poiObjects.size();
    m_poiObjects[poi->objectSlot] = POIObject{};
    poi->objectSlot = KVAIPointOfInterest::kNoSlot;
    // An entry in the middle stays empty until the next walk closes the gaps in one pass.
    if (last) m_poiObjects.pop_back();
    else m_poiObjectGaps = true;
}

const std::vector<KVAIGoal::POIObject>& KVAIGoal::GetPOIObjects() {
    if (!m_poiObjectGaps) return m_poiObjects;
    std::size_t kept = 0;
    // The write position never passes the read position, so no unread entry is overwritten. From
    // A, empty, C the result is A, C, and the point of C is told its new slot 1.
    for (const POIObject& entry : m_poiObjects) {
        if (!entry.poi) continue;
        entry.poi->objectSlot = static_cast<uint32_t>(kept);
        m_poiObjects[kept++] = entry;
    }
    m_poiObjects.resize(kept);
    m_poiObjectGaps = false;
    return m_poiObjects;
}

void KVAIGoal::ConsiderObject(KVCmdObject* object) {
    if (!object || FindPOI(object->GetID()).IsValid() || !IsValidTarget(object)) return;
    CmdObjectRef ref;
    object->GetTrackedSelf(ref);
    AddObjectPOI(ref, false);
}

void KVAIGoal::PruneVolatilePOIs() {
    for (POIRef it = m_pois.Begin(); it.IsValid();) {
        if (it->isVolatile && it->useCount <= 0) {
            it->RemoveFromIndex(*this);
            // Erase returns the following element, so only the branch that keeps a point advances
            // by itself.
            it = m_pois.Erase(it);
        } else {
            it->PruneRoutes();
            ++it;
        }
    }
}

// Unlike PruneVolatilePOIs this ignores volatility and use count and leaves the decision to
// KeepPOI.
void KVAIGoal::DropUnkeptPOIs() {
    for (POIRef it = m_pois.Begin(); it.IsValid();) {
        if (!KeepPOI(it)) {
            it->RemoveFromIndex(*this);
            it = m_pois.Erase(it);
        } else {
            ++it;
        }
    }
}

void KVAIGoal::RefreshPOIPositions() {
    for (POIRef it = m_pois.Begin(); it.IsValid(); ++it) it->RefreshFromObject();
}

// Reports a change when an object point was filed, or a listed brigade changed, strictly later
// than the given day.
bool KVAIGoal::HasPOIChangesSince(float time) const {
    if (time < m_lastObjectPOITime) return true;
    for (auto it = const_cast<RV3PtrList<KVAIPointOfInterest>&>(m_pois).Begin(); it.IsValid(); ++it) {
        const KVBrigade* brigade = it->GetBrigade();
        if (brigade && brigade->GetChangeTime() > time) return true;
    }
    return false;
}
