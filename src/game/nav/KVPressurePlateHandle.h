#pragma once
// Where callbacks attach to a plate by its name, whether or not the plate exists yet. Unbound, the
// handle owns a placeholder plate that only collects callbacks; binding hands a clone of each to
// the real plate, deletes the placeholder and from then on refers to the manager's plate. A name
// binds once: a second plate of the name is refused.

#include "game/nav/KVPressurePlate.h"

class KVPressurePlateHandle {
public:
    // Unbound, with an empty placeholder.
    KVPressurePlateHandle();
    // A bound handle shares the plate; an unbound one gets a placeholder of its own holding a clone
    // of each of the source's callbacks, in order.
    KVPressurePlateHandle(const KVPressurePlateHandle& other);
    KVPressurePlateHandle& operator=(const KVPressurePlateHandle&) = delete;
    // Deletes the placeholder of an unbound handle.
    ~KVPressurePlateHandle();

    bool IsBound() const { return m_bound; }
    // The placeholder, or the bound plate.
    KVPressurePlate* GetPlate() const { return m_plate; }
    // Moves the callbacks to the plate (not owned) and binds to it. A bound handle raises
    // "Rebinding a pressure plate more than once.  This is probably an error in a script." before
    // anything is cloned.
    void Bind(KVPressurePlate* plate);

private:
    bool             m_bound = false;
    KVPressurePlate* m_plate;  // owned while unbound
};
