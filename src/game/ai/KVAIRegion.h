#pragma once
// A goal's record of one path region of the map: distance is how far the
// region lies from the goal's seed regions (summed over edge midpoints). A
// record that still holds its brigade-callback registration takes it off the
// region when it is deleted.

#include <cstdint>
#include <functional>

#include "game/nav/KVPathRegion.h"
#include "rv3/core/RV3PtrList.h"

class KVSavedFields;
class RV3XMLTree;

struct KVAIRegion {
    using CallbackRef = RV3PtrListIterTypes::tracked_iterator<KVPathRegion::BrigadeCallbackInfo>;
    // Marks a record reached through no edge (a seed or a search start).
    static constexpr uint32_t kNoEdge = 0xFFFFFFFFu;

    // A null region raises "AI region cannot be NULL.".
    KVAIRegion(KVPathRegion* region, float distance, uint32_t entryEdge, KVAIRegion* parent);
    KVAIRegion(const KVAIRegion&) = delete;
    KVAIRegion& operator=(const KVAIRegion&) = delete;
    ~KVAIRegion();

    // Appends a "region" element holding the path region's "id".
    void Save(RV3XMLTree& parent) const;
    // The path region a "region" element names; one the session lacks raises
    // "Error loading KVAIRegion: Region '<id>' does not exist.".
    static KVPathRegion* ReadRegion(const RV3XMLTree& element, const std::function<KVPathRegion*(int32_t)>& find);
    // The one field of a "region" element, both ways.
    static void VisitSavedId(KVSavedFields& fields, uint32_t& id);

    // True when entryEdge names one of the region's edges.
    bool HasEntryEdge() const { return entryEdge < region->GetCount(); }

    KVPathRegion* region;
    float         distance;
    uint32_t      entryEdge;
    KVAIRegion*   parent;  // not owned
    CallbackRef   callback;
};
