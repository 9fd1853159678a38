#pragma once
// The session's collision systems: every live KVCollisionSystem, stepped
// once a game frame while it relaxes and deleted once its owner releases
// it. The game owns the manager and updates it every frame.

#include <cstdint>

#include "game/nav/KVCollisionSystem.h"
#include "rv3/core/RV3PtrList.h"

class KVNavigationHost;
class KVRegionOccupant;
class RV3App;

class KVCollisionManager {
public:
    using SystemRef = RV3PtrListIterTypes::tracked_iterator<KVCollisionSystem>;

    explicit KVCollisionManager(RV3App* app = nullptr) : m_app(app) {}
    KVCollisionManager(const KVCollisionManager&) = delete;
    KVCollisionManager& operator=(const KVCollisionManager&) = delete;
    virtual ~KVCollisionManager() = default;

    // A new idle system at the end of the list.
    SystemRef CreateSystem();
    // Steps each relaxing system once (factor 1) and deletes released ones.
    virtual void Update();
    // Draws the debug brigade's system, when that brigade has a live one.
    void DrawDebug(KVDebugVertex* lines, uint32_t& lineCount, uint32_t capacity) const;

    // Region lookups and terrain heights come from the host.
    KVNavigationHost* GetHost() const { return m_host; }
    void SetHost(KVNavigationHost* host) { m_host = host; }
    RV3App* GetApp() const { return m_app; }
    RV3PtrList<KVCollisionSystem>& GetSystems() { return m_systems; }

    // The brigade whose system the world scene draws; set by a debug command of the scripts.
    static void SetDebugBrigade(const RV3PtrListIterTypes::tracked_iterator<KVRegionOccupant>& brigade) {
        DebugBrigade = brigade;
    }
    static const RV3PtrListIterTypes::tracked_iterator<KVRegionOccupant>& GetDebugBrigade() { return DebugBrigade; }

protected:
    // The brigade whose system the world scene draws ("debugbrigadeformation").
    static RV3PtrListIterTypes::tracked_iterator<KVRegionOccupant> DebugBrigade;

    // The live system a brigade keeps; brigades that keep none answer null.
    virtual KVCollisionSystem* SystemOf(KVRegionOccupant& brigade) const;

private:
    RV3App*                        m_app;             // not owned
    KVNavigationHost*              m_host = nullptr;  // not owned
    RV3PtrList<KVCollisionSystem>  m_systems;
};
