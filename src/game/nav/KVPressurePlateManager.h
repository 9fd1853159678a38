#pragma once
// Owns the game's pressure plates and the handles through which callbacks
// attach to a plate by its name. Saved games keep the plate list as one child element per plate, in list order, named
// after the plate's class ("static", "dynamic"); the plates' elements are
// direct children of the manager's element. Reading deletes every plate
// first (ClearPlates) and skips elements of other names.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/nav/KVPressurePlate.h"
#include "game/nav/KVPressurePlateHandle.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/types/RV3BoundSerializer.h"

class KVPlateHost;
class KVPlateWalker;

class KVPressurePlateManager {
public:
    // The handle of the name (byte-wise, case-sensitive), made unbound on the first asking; it
    // lives as long as the manager.
    KVPressurePlateHandle& GetHandle(const std::string& name);
    // Appends the plate, binds its name's handle to it and sets it up in the game. A name already
    // bound refuses the plate with the rebinding error before anything is appended or cloned, and
    // the plate is deleted; a set-up error leaves the plate listed and bound.
    void AddPlate(std::unique_ptr<KVPressurePlate> plate, KVPlateHost& game);
    // Binds the handle of every plate's name to it and sets the plate up, in list order, as a
    // saved game's plates are read; a handle already bound to that very plate stays as it is.
    void InitAll(KVPlateHost& game);
    // The entry test: the brigade steps on every plate of its path region whose circle holds its
    // position (strictly inside) or that has none, and each plate it newly stands on notifies at
    // once, in the region's order. Brigades it carries are tested in its region at their own
    // positions. Dummies and caravans never step on plates. Raises "Error stepping on pressure
    // plate. Brigade does not have region defined. (%d, %s)" for a brigade in no region.
    void StepOnPlates(KVPlateWalker& brigade);
    // Deletes every plate and forgets the handles bound to them; callbacks waiting on unbound
    // handles stay.
    void ClearPlates();

    // The leave test a brigade runs on the plates it stands on (its own list, which loses every
    // plate left): a brigade in no region has left them all; it has left a plate with a circle
    // when it stands strictly outside it, and a plate without one when its region does not carry
    // the plate. A plate that still listed the brigade notifies.
    static void LeavePlates(KVPlateWalker& brigade, std::vector<KVPressurePlate*>& standing);
    static bool HasLeft(const KVPressurePlate& plate, const KVPlateWalker& brigade);

    // A brigade's saved form names the plates it stands on, one "pressureplate" element each.
    static void WriteStandingPlates(const std::vector<KVPressurePlate*>& standing, RV3XMLTree& brigadeElement);
    // Puts the brigade back on the plates its saved form names, through their names' handles,
    // telling no callback: the plates were read before the brigades.
    void ReadStandingPlates(KVPlateWalker& brigade, const RV3XMLTree& brigadeElement);

    // The plates, in the order they were added or read.
    RV3PtrList<KVPressurePlate>& Plates() { return m_plates; }
    const RV3PtrList<KVPressurePlate>& Plates() const { return m_plates; }

private:
    // Declared before the plates, so the plates go first.
    std::map<std::string, KVPressurePlateHandle> m_handles;
    RV3PtrList<KVPressurePlate>                  m_plates;
};

template <>
class RV3BoundSerializer<KVPressurePlateManager> : public RV3BoundSerializerBase<KVPressurePlateManager> {
public:
    using RV3BoundSerializerBase<KVPressurePlateManager>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in KVPressurePlateManager.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVPressurePlateManager>;
