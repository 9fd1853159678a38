#pragma once
// A turret definition (entity class "turret", code TRET): the catapult set on a city's tower or a
// fort's wall. Keys, each optional:
//   "scale", "pivotoffset", "baseheight"       floats             1, 0, 0
//   "missileent"                               entity reference   the missile it shoots
//   "basemeshent", "basemeshlowent",
//   "bowmeshent", "bowmeshlowent"              entity references  the two meshes, full and low detail
//   "skeletonent"                              entity reference   the skeleton of the shot
//   "firesound", "rewindsound"                 sound groups       none when the sound designer lacks them
// The bow pivots pivotoffset x scale above the turret's base.

#include <cstdint>
#include <memory>

#include "base/RV3FourCC.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityTypeKey.h"

class KVSoundGroup;

class KVEntityTurretType : public RV3EntityBaseType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("TRET");

    KVEntityTurretType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityTurretType() override;

    // A turret of this type in the type's application; raises when one of its meshes or its
    // skeleton cannot be made.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override { return classId == kClassId || RV3EntityBaseType::IsA(classId); }

    float            scale = 1.0f;
    float            pivotOffset = 0.0f;
    float            baseHeight = 0.0f;
    RV3EntityTypeKey missileEntity;
    RV3EntityTypeKey baseMesh;
    RV3EntityTypeKey baseMeshLow;
    RV3EntityTypeKey bowMesh;
    RV3EntityTypeKey bowMeshLow;
    RV3EntityTypeKey skeletonEntity;
    KVSoundGroup*    fireSound = nullptr;    // the sound designer's
    KVSoundGroup*    rewindSound = nullptr;  // the sound designer's

private:
    void ReadKeys(RV3ConfigNode& definition);
};
