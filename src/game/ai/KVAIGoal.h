#pragma once
// An AI goal of a faction. Declared here are its type and the goal it
// serves, which the first-raiders tip asks about, its point of interest for
// an object, which the raid-routes layer asks of the defense manager, and
// the debug operations
// the world scene's AI-actions layer calls for the goal chosen by the debug
// commands; the goal kinds, their state and their planning come with the AI.

#include <cstdint>

#include "game/world/KVDebugDraw.h"
#include "rv3/core/RV3PtrList.h"

class KVAIPointOfInterest;

class KVAIGoal {
public:
    using GoalRef = RV3PtrListIterTypes::tracked_iterator<KVAIGoal>;

    // The goal ids of the AI that others ask for by name.
    static constexpr int32_t kGoalRaid = 5;
    static constexpr int32_t kGoalDefenseManager = 6;

    virtual ~KVAIGoal() = default;

    // The goal's kind (one of the AI's goal ids).
    virtual int32_t GetGoalType() const = 0;
    // True when this goal, or a goal it serves (its parent, and that one's,
    // for as long as the links are live), is of that kind.
    bool IsGoalType(int32_t type) const;

    // The goal this one serves; empty for a goal of its own.
    GoalRef parentGoal;

    using POIRef = RV3PtrListIterTypes::tracked_iterator<KVAIPointOfInterest>;
    // The goal's point of interest for the object with that ID; empty when it keeps none.
    virtual POIRef FindPOI(uint32_t objectId) const = 0;

    // Each debug operation appends labels at *labels and segments (two
    // vertices each) at *lines, advances both cursors and both counts, and
    // stays within room: the labels and segments the layer's stores still
    // take when it is called.
    //
    // The goal's own lines; a goal that has none adds nothing.
    virtual void DrawDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                           uint32_t& segmentCount, KVDebugRoom room) {}
    // Labels (and lines) of the goal's points of interest.
    virtual void GetDebugLabels(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                                uint32_t& segmentCount, KVDebugRoom room) = 0;
    // Labels of the map regions the goal watches.
    virtual void GetDebugRegionLabels(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                                      uint32_t& segmentCount, KVDebugRoom room) = 0;
    // What the goal's plans show of themselves as a whole.
    virtual void DrawPlansDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                                uint32_t& segmentCount, KVDebugRoom room) = 0;
};
