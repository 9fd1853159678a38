#pragma once
// The type of skeletons (class "skeleton"): the bone count, one rest offset
// matrix per bone and the key poses (states) in file order. A skeleton made
// from it blends two states into one transform per bone. It answers 'SKEL'
// and 'UNKN'.
//
// Definition keys, each read from the first child of that name:
//   animlength    1 float, kept for the type's users
//   numbones      1 integer (0 when absent or negative)
//   restoffsets   numbones x 16 floats, row-vector matrices
//   numstates     room reserved for states (else the count of state children)
//   skeletonstate one state per child, in file order:
//     duration    1 float, seconds, stored as its absolute value
//     name        creates the state's info record; only then are variant,
//                 nextname, nextvariant, looping (default true) and
//                 probabilityweight read
//     positions   numbones x 3 floats     scalings  numbones x 3 floats
//     quaternions numbones x 4 (x y z w)  matrices  numbones x 16 floats
// Each array is allocated for every bone and zero-filled before its values
// are read, so a short list leaves the remaining bones at zero; an absent key
// leaves the array null.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3EntityHost;
class RV3ConfigNode;

// What the game's unit actions read of a named state.
struct RV3SkeletonStateInfo {
    std::string name;
    std::string nextName;
    std::string variant;
    std::string nextVariant;
    bool        looping = true;
    float       probabilityWeight = 0.0f;
};

// One key pose; each array holds every bone or is null.
struct RV3SkeletonState {
    std::unique_ptr<RV3SkeletonStateInfo> info;        // only for a named state
    float                                 duration = 0.0f;
    std::unique_ptr<float[]>              positions;   // bones x 3
    std::unique_ptr<float[]>              scalings;    // bones x 3
    std::unique_ptr<float[]>              quaternions; // bones x 4
    std::unique_ptr<float[]>              matrices;    // bones x 16, not used by the pose
};

class RV3EntitySkeletonType : public RV3EntityBaseType {
public:
    // Reads the definition when there is one.
    RV3EntitySkeletonType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~RV3EntitySkeletonType() override;

    // A new skeleton of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;

    float   GetAnimLength() const { return m_animLength; }
    int32_t GetNumBones() const { return m_numBones; }
    const std::vector<std::unique_ptr<RV3SkeletonState>>& GetStates() const { return m_states; }
    // numBones matrices, or null when the definition gave none.
    const gfx9::D3DXMATRIX* GetRestOffsets() const { return m_restOffsets.get(); }

private:
    void ReadDefinition(RV3ConfigNode& definition);
    std::unique_ptr<RV3SkeletonState> ReadState(RV3ConfigNode& node) const;
    void ReadStateInfo(RV3ConfigNode& node, RV3SkeletonState& state) const;
    // The current child's values into a zero-filled array of numBones x width floats.
    std::unique_ptr<float[]> ReadBoneArray(RV3ConfigNode& node, int32_t width) const;

    float                                          m_animLength = 0.0f;
    int32_t                                        m_numBones = 0;
    std::vector<std::unique_ptr<RV3SkeletonState>> m_states;
    std::unique_ptr<gfx9::D3DXMATRIX[]>            m_restOffsets;
};

// Registered under "skeleton".
using RV3EntitySkeletonPrototype = RV3EntityTypePrototypeOf<RV3EntitySkeletonType>;
