#pragma once
// What world objects, world patches and the kinds of commandable objects need
// of the session they live in, declared here so that the world never names
// the session's class. It is the one place that hands out the session's
// roles, each declared in a header of its own so that a caller includes only
// the role it uses: the clocks (KVWorldClock), the factions (KVWorldFactions),
// the tuning and the state of play (KVWorldRules), the ground and its regions
// (KVWorldGround), the objects by ID and name (KVWorldObjects), the lists that
// own the objects made during play (KVWorldLists), the selection
// (KVWorldSelection), the news for the player (KVWorldMessages) and the
// drawing resources (KVWorldDrawing). The session's game implements them all
// and registers itself for its application; an object the engine's entity
// manager makes from its type alone finds it by the application (Of), and
// without one (a tool's or a test's plain application) goes without.

#include <cstdint>

#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldSelection.h"

class RV3App;

class KVWorldContext : public KVWorldClock,
                       public KVWorldFactions,
                       public KVWorldRules,
                       public KVWorldGround,
                       public KVWorldObjects,
                       public KVWorldLists,
                       public KVWorldSelection,
                       public KVWorldMessages,
                       public KVWorldDrawing {
public:
    using GamePhase = KVWorldRules::GamePhase;
    using CmdObjectRef = KVWorldObjects::CmdObjectRef;
    using WorldObjectRef = KVWorldObjects::WorldObjectRef;
    using ObjectIdMap = KVWorldObjects::ObjectIdMap;
    using IdSpaceCursors = KVWorldObjects::IdSpaceCursors;
    using RegionTree = KVWorldGround::RegionTree;
    using RegionTreeIndex = KVWorldGround::RegionTreeIndex;
    using FactionRelation = KVWorldFactions::FactionRelation;
    static constexpr RegionTreeIndex kWaterRegionTree = KVWorldGround::kWaterRegionTree;
    static constexpr RegionTreeIndex kOpenRegionTree = KVWorldGround::kOpenRegionTree;
    static constexpr RegionTreeIndex kDisplayRegionTree = KVWorldGround::kDisplayRegionTree;
    static constexpr RegionTreeIndex kRegionTreeCount = KVWorldGround::kRegionTreeCount;

    // The context registered for the application; null without an
    // application or without a registered context.
    static KVWorldContext* Of(const RV3App* app);
    // The process-wide registry behind Of, one context per application: a
    // session registers itself when it is made for an application and
    // withdraws as its destruction starts. A later registration for the same
    // application replaces the earlier, and withdrawing a context that was
    // replaced leaves its successor.
    static void Register(const RV3App* app, KVWorldContext* context);
    static void Withdraw(const RV3App* app, const KVWorldContext* context);

    // The roles.
    KVWorldClock& Clock() { return *this; }
    const KVWorldClock& Clock() const { return *this; }
    KVWorldFactions& Factions() { return *this; }
    const KVWorldFactions& Factions() const { return *this; }
    KVWorldRules& Rules() { return *this; }
    const KVWorldRules& Rules() const { return *this; }
    KVWorldGround& Ground() { return *this; }
    const KVWorldGround& Ground() const { return *this; }
    KVWorldObjects& Objects() { return *this; }
    const KVWorldObjects& Objects() const { return *this; }
    KVWorldLists& Lists() { return *this; }
    const KVWorldLists& Lists() const { return *this; }
    KVWorldSelection& Selection() { return *this; }
    const KVWorldSelection& Selection() const { return *this; }
    KVWorldMessages& Messages() { return *this; }
    const KVWorldMessages& Messages() const { return *this; }
    KVWorldDrawing& Drawing() { return *this; }
    const KVWorldDrawing& Drawing() const { return *this; }

protected:
    KVWorldContext() = default;
    KVWorldContext(const KVWorldContext&) = delete;
    KVWorldContext& operator=(const KVWorldContext&) = delete;
    virtual ~KVWorldContext() = default;
};
