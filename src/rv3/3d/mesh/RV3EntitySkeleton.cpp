#include "rv3/3d/mesh/RV3EntitySkeleton.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr int32_t kPropPlayOnce = 512;
constexpr int32_t kPropTime = 513;
constexpr int32_t kPropState = 514;
constexpr int32_t kPropNextState = 515;
constexpr int32_t kPropBlend = 516;
constexpr int32_t kPropDuration = 517;

// Blend changes up to this much keep the transforms: owners set the pose every frame.
constexpr float kBlendTolerance = 0.03f;

// A state index from a property or a caller may be negative; as unsigned it is then never in range.
bool InRange(int32_t index, std::size_t count) { return static_cast<uint32_t>(index) < count; }

float Lerp(float a, float b, float t) { return a + t * (b - a); }

// The bone's three values of a or, past a zero blend, their linear blend towards b.
void BlendTriple(const float* a, const float* b, float blend, float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = blend > 0.0f ? Lerp(a[k], b[k], blend) : a[k];
}

}  // namespace

RV3EntitySkeleton::RV3EntitySkeleton(RV3EntityBaseType* type) : RV3EntityBase(type) {}

RV3EntitySkeleton::~RV3EntitySkeleton() = default;

RV3EntitySkeletonType& RV3EntitySkeleton::SkeletonType() const {
    return *static_cast<RV3EntitySkeletonType*>(m_type);
}

int RV3EntitySkeleton::SetIntProperty(int32_t id, int32_t value) {
    switch (id) {
        case kPropPlayOnce: m_mode = kModePlayOnce; return 1;  // any value starts playing once
        case kPropState: m_state = value; break;
        case kPropNextState: m_nextState = value; break;
        default: return RV3EntityBase::SetIntProperty(id, value);
    }
    m_dirty = true;
    return 1;
}

int RV3EntitySkeleton::GetIntProperty(int32_t id, int32_t& out) {
    switch (id) {
        case kPropPlayOnce: out = m_mode == kModePlayOnce ? 1 : 0; return 1;
        case kPropState: out = m_state; return 1;
        case kPropNextState: out = m_nextState; return 1;
        default: return RV3EntityBase::GetIntProperty(id, out);
    }
}

int RV3EntitySkeleton::SetFloatProperty(int32_t id, float value) {
    switch (id) {
        case kPropTime: m_time = value; break;
        case kPropBlend: m_blend = value; break;
        default: return RV3EntityBase::SetFloatProperty(id, value);
    }
    m_dirty = true;
    return 1;
}

int RV3EntitySkeleton::GetFloatProperty(int32_t id, float& out) {
    switch (id) {
        case kPropTime: out = m_time; return 1;
        case kPropBlend: out = m_blend; return 1;
        case kPropDuration: out = StateDuration(m_state); return 1;
        default: return RV3EntityBase::GetFloatProperty(id, out);
    }
}

float RV3EntitySkeleton::StateDuration(int32_t index) const {
    const auto& states = SkeletonType().GetStates();
    return InRange(index, states.size()) ? states[static_cast<std::size_t>(index)]->duration : 0.0f;
}

int32_t RV3EntitySkeleton::FollowingState(int32_t index, int32_t stateCount) const {
    return m_mode == kModeLoop ? (index + 1) % stateCount : std::min(index + 1, stateCount - 1);
}

void RV3EntitySkeleton::Think(float frameMs) {
    const int32_t stateCount = static_cast<int32_t>(SkeletonType().GetStates().size());
    const bool playing = m_mode == kModePlayOnce || m_mode == kModeLoop;
    if (playing && stateCount > 0) {
        m_time += frameMs / 1000.0f;
        if (InRange(m_state, static_cast<std::size_t>(stateCount))) {
            for (float duration = StateDuration(m_state); duration > 0.0f && m_time > duration;
                 duration = StateDuration(m_state)) {
                m_time -= duration;
                m_state = FollowingState(m_state, stateCount);
            }
            m_nextState = FollowingState(m_state, stateCount);
            const float duration = StateDuration(m_state);
            m_blend = duration > 0.0f ? m_time / duration : 0.0f;
            // The pose stays at the blend reached when the last state became current.
            if (m_mode == kModePlayOnce && m_state == stateCount - 1) m_mode = kModeStopped;
            m_dirty = true;
        }
    }
    if (m_dirty) UpdateBoneTransforms();
}

void RV3EntitySkeleton::SetPose(int32_t state, int32_t nextState, float blend) {
    if (state == m_state && nextState == m_nextState && std::fabs(blend - m_blend) <= kBlendTolerance) return;
    m_state = state;
    m_nextState = nextState;
    m_blend = blend;
    m_dirty = true;
}

bool RV3EntitySkeleton::UpdateBoneTransforms() {
    const RV3EntitySkeletonType& type = SkeletonType();
    const int32_t numBones = type.GetNumBones();
    if (!m_boneMatrices) m_boneMatrices = std::make_unique<float[]>(static_cast<std::size_t>(numBones) * 12);
    if (!type.GetRestOffsets())
        RV3_THROW(RV3Exception,
                  std::string("Error updating bone transforms. Transform matrix and rest offsets cannot be NULL."),
                  "RV3EntitySkeleton");
    const std::size_t stateCount = type.GetStates().size();
    if (!InRange(m_state, stateCount) || !InRange(m_nextState, stateCount))
        RV3_THROW(RV3Exception,
                  FormatString("Error updating bone transforms. State1 and State2 must both be defined. "
                               "(%d, %d, Num: %d, Skeleton: %s)",
                               m_state, m_nextState, static_cast<int32_t>(stateCount), type.GetTypeName().c_str()),
                  "RV3EntitySkeleton");
    for (int32_t bone = 0; bone < numBones; ++bone)
        ComputeBone(bone, m_boneMatrices.get() + static_cast<std::size_t>(bone) * 12);
    m_dirty = false;
    return true;
}

void RV3EntitySkeleton::ComputeBone(int32_t bone, float* out) const {
    const RV3EntitySkeletonType& type = SkeletonType();
    const RV3SkeletonState& a = *type.GetStates()[static_cast<std::size_t>(m_state)];
    const RV3SkeletonState& b = *type.GetStates()[static_cast<std::size_t>(m_nextState)];
    const std::size_t i = static_cast<std::size_t>(bone);

    gfx9::D3DXMATRIX m;
    gfx9::D3DXMatrixIdentity(&m);
    if (a.quaternions && b.quaternions) {
        const float* qa = &a.quaternions[i * 4];
        const float* qb = &b.quaternions[i * 4];
        gfx9::D3DXQUATERNION q(qa[0], qa[1], qa[2], qa[3]);
        if (m_blend > 0.0f) {
            const gfx9::D3DXQUATERNION from = q;
            const gfx9::D3DXQUATERNION to(qb[0], qb[1], qb[2], qb[3]);
            gfx9::D3DXQuaternionSlerp(&q, &from, &to, m_blend);
        }
        gfx9::D3DXMatrixRotationQuaternion(&m, &q);
    }
    if (a.scalings && b.scalings) {
        float scale[3];
        BlendTriple(&a.scalings[i * 3], &b.scalings[i * 3], m_blend, scale);
        // Only the diagonal is scaled, as the animation data was authored against.
        for (int k = 0; k < 3; ++k) m(k, k) *= scale[k];
    }
    if (a.positions && b.positions) {
        float position[3];
        BlendTriple(&a.positions[i * 3], &b.positions[i * 3], m_blend, position);
        for (int k = 0; k < 3; ++k) m(3, k) = position[k];
    }
    gfx9::D3DXMATRIX posed;
    gfx9::D3DXMatrixMultiply(&posed, &type.GetRestOffsets()[i], &m);
    gfx9::D3DXMATRIX transposed;
    gfx9::D3DXMatrixTranspose(&transposed, &posed);
    std::memcpy(out, &transposed.m[0][0], 12 * sizeof(float));
}

const float* RV3EntitySkeleton::GetBoneMatrices() {
    if (m_dirty) UpdateBoneTransforms();
    return m_boneMatrices.get();
}

void RV3EntitySkeleton::SetBoneConstants(uint32_t startRegister, uint32_t firstBone, uint32_t boneCount) {
    if (m_dirty) UpdateBoneTransforms();
    // Bone ranges come from mesh files; a range past the skeleton would upload memory beyond the transforms.
    const uint64_t numBones = static_cast<uint64_t>(SkeletonType().GetNumBones());
    if (uint64_t{firstBone} + boneCount > numBones)
        RV3_THROW(RV3Exception,
                  FormatString("Error setting bone constants. Bones out of range. (First: %u, Count: %u, Num: %u, "
                               "Skeleton: %s)",
                               firstBone, boneCount, static_cast<uint32_t>(numBones),
                               SkeletonType().GetTypeName().c_str()),
                  "RV3EntitySkeleton");
    const RV3RenderHost* render = RenderHostOf(SkeletonType().GetApp());
    gfx9::Device* device = render ? render->GetDevice() : nullptr;
    if (!device) return;
    device->SetVertexShaderConstantF(startRegister, m_boneMatrices.get() + std::size_t{firstBone} * 12, 3 * boneCount);
}
