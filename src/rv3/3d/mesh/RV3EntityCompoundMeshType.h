#pragma once
// The type of compound meshes (class "compoundmesh"): several meshes drawn as
// one. It answers 'CMPM', then what a mesh type answers. From the definition
// it reads the parts, one per "submesh" child in order:
//   "meshent"    the part's mesh type: two words (class and type), "class"
//                and "type" children, or an inline definition (a "class"
//                child without "type"), which the entity manager registers
//                as an anonymous type;
//   "offsetmat"  16 floats, row by row; identity when absent.
// The type caches nothing of its parts: each part's own type caches its
// resources like any mesh drawn alone.

#include <cstdint>
#include <memory>
#include <vector>

#include "rv3/3d/mesh/RV3CompoundMeshPart.h"
#include "rv3/3d/mesh/RV3EntityCompoundMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityCompoundMeshType : public RV3EntityMeshType {
public:
    // Reads the parts; inline part definitions become anonymous types.
    RV3EntityCompoundMeshType(RV3EntityHost* app, RV3ConfigNode* definition);

    // A new compound mesh of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;

    // The parts in definition order.
    const std::vector<RV3CompoundMeshPart>& GetParts() const { return m_parts; }

private:
    std::vector<RV3CompoundMeshPart> m_parts;
};

// Registered under "compoundmesh".
using RV3EntityCompoundMeshPrototype = RV3EntityTypePrototypeOf<RV3EntityCompoundMeshType>;
