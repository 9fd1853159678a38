// The game's missiles, turrets and blood decals.

#include "game/session/KVGame.h"

// Takes ownership of missiles, turrets and blood decals into the game's lists and hands back
// tracked iterators; a null object gives an empty one. Missiles and turrets also take a transient
// ID before listing and keep the iterator to their own entry. Missiles leave in the think pass
// once finished, turrets by explicit removal.
RV3PtrListIterTypes::tracked_iterator<KVEntityMissile> KVGame::AddMissile(std::unique_ptr<KVEntityMissile> missile) {
    if (!missile) return {};
    KVEntityMissile& added = *missile;
    added.AllocateID(KVWorldObject::kTransientIdAndMask, KVWorldObject::kTransientIdOrMask);
    added.missileListLink = RV3PtrListIterTypes::tracked_iterator<KVEntityMissile>(m_missiles.PushBack(missile.release()));
    return added.missileListLink;
}

RV3PtrListIterTypes::tracked_iterator<KVBloodDecal> KVGame::AddBloodDecal(std::unique_ptr<KVBloodDecal> decal) {
    if (!decal) return {};
    return RV3PtrListIterTypes::tracked_iterator<KVBloodDecal>(m_bloodDecals.PushBack(decal.release()));
}

void KVGame::ThinkMissiles() {
    // Turns frame time into a share of a day: a scaled frame of 50 with msecInDay at 2000 gives
    // 0.025.
    const float dt = m_gameTime.GetScaledFrameTime() / m_tuning.msecInDay;
    for (auto it = m_missiles.Begin(); it.IsValid(); ++it) it->Think(dt);
    // Erasing waits until each missile has thought; Erase yields the next entry, so the iterator
    // advances only when nothing was removed.
    for (auto it = m_missiles.Begin(); it.IsValid();) {
        if (it->state == KVEntityMissile::kFinished) it = m_missiles.Erase(it);
        else ++it;
    }
}

RV3PtrListIterTypes::tracked_iterator<KVEntityTurret> KVGame::AddTurret(std::unique_ptr<KVEntityTurret> turret) {
    if (!turret) return {};
    KVEntityTurret& added = *turret;
    added.AllocateID(KVWorldObject::kTransientIdAndMask, KVWorldObject::kTransientIdOrMask);
    added.selfRef = RV3PtrListIterTypes::tracked_iterator<KVEntityTurret>(m_turrets.PushBack(turret.release()));
    return added.selfRef;
}

void KVGame::RemoveTurret(const RV3PtrListIterTypes::tracked_iterator<KVEntityTurret>& turret) {
    if (!turret.IsValid()) return;
    RV3PtrListIterTypes::tracked_iterator<KVEntityTurret> erased = turret;
    m_turrets.Erase(erased);
}
