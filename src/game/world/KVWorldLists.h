#pragma once
// The game's lists that own the objects made during play: units, dying
// units, brigades with their scheduler, cargo piles, camp fires, missiles,
// turrets, blood decals and trade routes.

#include <memory>

#include "game/world/KVObjectScheduler.h"
#include "rv3/core/RV3PtrList.h"

class KVBloodDecal;
class KVBrigade;
class KVEntityCargoPile;
class KVEntityMissile;
class KVEntityTerrainProp;
class KVEntityTurret;
class KVEntityUnit;
class KVTradeRoute;
class RV3Vector;

class KVWorldLists {
public:
    // Units. Gives the unit an ID from the unit space and enters it in the game's list of units,
    // which owns it from then on, and enters it among the performers of its current action; a
    // tracked reference to its entry (empty for null).
    virtual RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> AddUnit(std::unique_ptr<KVEntityUnit> unit) = 0;
    // Erases the unit's entry from the list of units, which deletes it; nothing for a unit outside it.
    virtual void EraseUnit(KVEntityUnit& unit) = 0;
    // Dying units: killed units taken out of their brigades, whose bodies lie on the map while their
    // death plays out; the list of units still owns them, and an entry reads empty once its unit is
    // gone. An empty reference is not entered.
    virtual void AddDyingUnit(const RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>& unit) = 0;
    // Brigades. Appends the brigade to the game's brigade list, which owns it from then on; the
    // reference to its entry (a brigade listed already stays listed once; empty for null).
    virtual RV3PtrListIterTypes::tracked_iterator<KVBrigade> AddBrigade(KVBrigade* brigade) = 0;
    // Erases the brigade's entry (the reference AddBrigade gave) from the brigade list, which
    // destroys it; nothing for an empty reference.
    virtual void EraseBrigade(const RV3PtrListIterTypes::tracked_iterator<KVBrigade>& entry) = 0;
    // A dummy brigade standing in for the brigade (a group's leader), of the water dummy type when
    // the brigade moves on water, of its faction and captor, in the brigade list; null when no
    // entity comes from the type.
    virtual KVBrigade* CreateDummyBrigade(KVBrigade* brigade) = 0;
    // The brigade scheduler's bins, which brigades move between as their update priority changes.
    virtual KVObjectScheduler<KVBrigade>& GetBrigadeScheduler() = 0;
    // Gives a dropped cargo pile a fresh ID and appends it to the game's list of piles, which owns it.
    virtual RV3PtrListIterTypes::tracked_iterator<KVEntityCargoPile> AddCargoPile(KVEntityCargoPile* pile) = 0;
    // A camp fire lit at the ground point for a camped brigade: a prop of a type the globals' camp-fire
    // list draws at random, fading in with a random heading, in the game's terrain props, which own it;
    // empty when the list is empty or no prop is made.
    virtual RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp> LightCampFire(const RV3Vector& at) = 0;
    // Enters a prop made during play (a spawn point's marks) in the game's terrain props, which own it
    // from then on, and in their tree, where the world scene finds what it draws; the reference to
    // its entry (empty for null).
    virtual RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp> AddTerrainProp(KVEntityTerrainProp* prop) = 0;
    // Missiles and blood decals. Gives the missile an ID from the space of missiles and enters it in
    // the game's list of missiles, which owns it from then on; a tracked reference to its entry
    // (empty for null). The shooter launches it afterwards.
    virtual RV3PtrListIterTypes::tracked_iterator<KVEntityMissile> AddMissile(
        std::unique_ptr<KVEntityMissile> missile) = 0;
    // Turrets of city towers and forts. Gives the turret an ID from the space of missiles and enters
    // it in the game's turret list, which owns it from then on and fills its list reference; that
    // reference (empty for null). RemoveTurret erases the turret of the reference, deleting it;
    // nothing for an empty reference.
    virtual RV3PtrListIterTypes::tracked_iterator<KVEntityTurret> AddTurret(std::unique_ptr<KVEntityTurret> turret) = 0;
    virtual void RemoveTurret(const RV3PtrListIterTypes::tracked_iterator<KVEntityTurret>& turret) = 0;
    // Enters a decal in the game's list of blood decals, which owns it; a tracked reference to its
    // entry (empty for null).
    virtual RV3PtrListIterTypes::tracked_iterator<KVBloodDecal> AddBloodDecal(std::unique_ptr<KVBloodDecal> decal) = 0;
    // Trade routes. Gives the route an ID from the space of play and appends it to the game's
    // list of routes, which owns it from then on and deletes it in its delete state; a tracked
    // reference to its entry (empty for null).
    virtual RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> AddTradeRoute(KVTradeRoute* route) = 0;
    // The game's list of routes, in the order they joined it.
    virtual RV3PtrList<KVTradeRoute>& GetTradeRoutes() = 0;

protected:
    ~KVWorldLists() = default;
};
