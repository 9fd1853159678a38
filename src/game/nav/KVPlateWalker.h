#pragma once
// What a pressure plate needs of the brigade that steps on it or that a
// dynamic plate follows: its ID and a tracked reference to it, whether it
// steps on plates at all, where it stands (its path region, which a carrier
// lends the brigades it carries while they are tested, and its position),
// what it carries, and its own lists of the plates it stands on and of the
// plates that follow it. Brigades implement it.

#include <cstdint>
#include <string>
#include <vector>

#include "rv3/core/RV3PtrList.h"

class KVPathRegion;
class KVPressurePlate;
class KVPressurePlateDynamic;
class RV3Vector;

class KVPlateWalker {
public:
    using WalkerRef = RV3PtrListIterTypes::tracked_iterator<KVPlateWalker>;

    // The object ID: a plate lists a walker of an ID once.
    virtual uint32_t GetWalkerId() const = 0;
    // A tracked reference to the walker, which reads empty once it is destroyed.
    virtual WalkerRef GetWalkerRef() = 0;
    // The type name the plates' error texts give; empty without a type.
    virtual std::string GetWalkerTypeName() const = 0;
    // False for walkers that never step on plates (dummies, caravans).
    virtual bool StepsOnPlates() const = 0;

    virtual KVPathRegion* GetPathRegion() const = 0;
    virtual void SetPathRegion(KVPathRegion* region) = 0;
    // The map point (first, second coordinate) the plates' circles test.
    virtual void GetPosition2D(RV3Vector& out) const = 0;
    // The walkers it carries, in the order of its contents.
    virtual void GetCarriedWalkers(std::vector<WalkerRef>& out) const = 0;

    // Enters a plate it now stands on in its own list (the plate lists it already).
    virtual void AddPressurePlate(KVPressurePlate* plate) = 0;
    // Enters a dynamic plate that follows it in its list of them.
    virtual void AddDynamicPressurePlate(KVPressurePlateDynamic* plate) = 0;

protected:
    ~KVPlateWalker() = default;
};
