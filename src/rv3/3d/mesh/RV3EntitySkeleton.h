#pragma once
// A skeleton: blends the current key pose of its type towards the next one
// and turns the blend into one 3 x 4 transform per bone (the first three rows
// of the transposed bone matrix, translation in the fourth column), ready to
// upload as vertex-shader constants, three registers per bone. It plays its
// states by itself in mode 1 (once) or 2 (loop); in mode 0 its owner sets
// the pose. The transforms are rebuilt only when something changed and only
// when they are read or uploaded.
//
// Properties: 512 int (set: play once, whatever the value; get: 1 while
// playing once), 513 float time, 514 int state, 515 int next state, 516
// float blend, 517 float duration of the current state (read only).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityBase.h"

class RV3EntitySkeletonType;

class RV3EntitySkeleton : public RV3EntityBase {
public:
    static constexpr int32_t kModeStopped = 0;
    static constexpr int32_t kModePlayOnce = 1;
    static constexpr int32_t kModeLoop = 2;

    // Keeps the type, which must be a skeleton type and outlive the entity.
    explicit RV3EntitySkeleton(RV3EntityBaseType* type);
    ~RV3EntitySkeleton() override;

    int SetIntProperty(int32_t id, int32_t value) override;
    int GetIntProperty(int32_t id, int32_t& out) override;
    int SetFloatProperty(int32_t id, float value) override;
    int GetFloatProperty(int32_t id, float& out) override;

    // Plays the states for frameMs milliseconds in modes 1 and 2, then rebuilds the transforms when dirty.
    void Think(float frameMs) override;
    // Takes the pose when a state differs or the blend moved by more than 0.03.
    void SetPose(int32_t state, int32_t nextState, float blend);
    // Rebuilds every bone transform and clears dirty: true. Raises RV3Exception
    // (dirty stays set) without rest offsets or with a state out of range.
    bool UpdateBoneTransforms();
    // numBones x 12 floats, rebuilt first when dirty.
    const float* GetBoneMatrices();
    // Uploads boneCount transforms from firstBone as float constants from
    // startRegister, rebuilt first when dirty. Raises RV3Exception for bones
    // the type does not have; does nothing without a display device.
    void SetBoneConstants(uint32_t startRegister, uint32_t firstBone, uint32_t boneCount);

    // The mode word, written without side effects (owners stop or loop the skeleton with it).
    int32_t GetMode() const { return m_mode; }
    void    SetMode(int32_t mode) { m_mode = mode; }
    float   GetTime() const { return m_time; }
    int32_t GetState() const { return m_state; }
    int32_t GetNextState() const { return m_nextState; }
    float   GetBlend() const { return m_blend; }
    // Whether the transforms must be rebuilt before use.
    bool    IsDirty() const { return m_dirty; }

private:
    RV3EntitySkeletonType& SkeletonType() const;
    // The duration of state index, or 0 when it does not exist.
    float StateDuration(int32_t index) const;
    // The state after index: the last one sticks in mode 1, mode 2 wraps.
    int32_t FollowingState(int32_t index, int32_t stateCount) const;
    void ComputeBone(int32_t bone, float* out) const;

    int32_t                  m_mode = kModePlayOnce;
    float                    m_time = 0.0f;
    int32_t                  m_state = 0;
    int32_t                  m_nextState = 0;
    float                    m_blend = 0.0f;
    bool                     m_dirty = true;
    std::unique_ptr<float[]> m_boneMatrices;  // numBones x 12
};
