#pragma once
// A missile definition (entity class "missile", code MISL): the mesh drawn for the flying missile
// and the sounds of its impacts. Keys, each optional:
//   "mesh"                 entity reference of the mesh (resolved when the first missile is made)
//   "impactgroundsound"    sound group played when the missile sticks in the ground
//   "impactbuildingsound"  sound group played at a siege impact
//   "deflectunitsound"     sound group kept for the shooter; the missile plays none
// Sound groups resolve through the sound names the sound designer installs; a name it does not
// know leaves the key unset.

#include <cstdint>
#include <memory>

#include "base/RV3FourCC.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityTypeKey.h"

class KVSoundGroup;

class KVEntityMissileType : public RV3EntityBaseType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("MISL");

    KVEntityMissileType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityMissileType() override;

    // A new missile of this type in the type's application.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override { return classId == kClassId || RV3EntityBaseType::IsA(classId); }

    // The mesh type of the "mesh" reference, looked up (as any class) on the first call; null when
    // the reference names nothing.
    RV3EntityBaseType* ResolveMesh();

    RV3EntityTypeKey   mesh;
    RV3EntityBaseType* meshType = nullptr;  // the entity manager's
    KVSoundGroup*      impactGroundSound = nullptr;    // the sound designer's
    KVSoundGroup*      impactBuildingSound = nullptr;  // the sound designer's
    KVSoundGroup*      deflectUnitSound = nullptr;     // the sound designer's

private:
    void ReadKeys(RV3ConfigNode& definition);

    bool m_meshResolved = false;
};
