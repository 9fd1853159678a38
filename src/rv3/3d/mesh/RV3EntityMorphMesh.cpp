/*
 * Plays a mesh through its type's stored states. Think turns elapsed time into a current state, a
 * next state and a blend; BindStreams turns those into shader weights and three sets of vertex
 * streams, which DrawGeometry then draws in one call. The property setters write the same fields
 * that Think computes, so while the mesh is animating the next Think replaces the next state and
 * the blend.
 */
#include "rv3/3d/mesh/RV3EntityMorphMesh.h"

#include <cmath>

#include "rv3/3d/mesh/RV3EntityMorphMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/resources/RV3SharedIBChunk.h"

namespace {

// Shader manager vector parameter "TweenFactor": the weights of the two bound states.
constexpr int32_t kTweenFactor = 7;

}  // namespace

RV3EntityMorphMesh::RV3EntityMorphMesh(RV3EntityBaseType* type) : RV3EntityMesh(type) {}

RV3EntityMorphMesh::~RV3EntityMorphMesh() = default;

// Null when the entity was made with a type of another kind, so each caller tests the result.
RV3EntityMorphMeshType* RV3EntityMorphMesh::MorphType() const {
    return dynamic_cast<RV3EntityMorphMeshType*>(GetType());
}

// State numbers are stored unchecked; Think and BindStreams give up when GetState answers null for
// them.
int RV3EntityMorphMesh::SetIntProperty(int32_t id, int32_t value) {
    switch (id) {
    case kPropAnimating: m_animating = value != 0; return 1;
    case kPropCurrentState: m_currentState = static_cast<uint32_t>(value); return 1;
    case kPropNextState: m_nextState = static_cast<uint32_t>(value); return 1;
    default: return 0;
    }
}

int RV3EntityMorphMesh::GetIntProperty(int32_t id, int32_t& out) {
    switch (id) {
    case kPropAnimating: out = m_animating ? 1 : 0; return 1;
    case kPropCurrentState: out = static_cast<int32_t>(m_currentState); return 1;
    case kPropNextState: out = static_cast<int32_t>(m_nextState); return 1;
    default: return 0;
    }
}

int RV3EntityMorphMesh::SetFloatProperty(int32_t id, float value) {
    switch (id) {
    case kPropStateTime: m_stateTime = value; return 1;
    case kPropBlend: m_blend = value; return 1;
    default: return 0;
    }
}

int RV3EntityMorphMesh::GetFloatProperty(int32_t id, float& out) {
    switch (id) {
    case kPropStateTime: out = m_stateTime; return 1;
    case kPropBlend: out = m_blend; return 1;
    // Answers 1 with a duration of 0 when the type or the state is missing.
    case kPropStateDuration: {
        const RV3EntityMorphMeshType* type = MorphType();
        const RV3MorphState* state = type != nullptr ? type->GetState(m_currentState) : nullptr;
        out = state != nullptr ? state->duration : 0.0f;
        return 1;
    }
    default: return 0;
    }
}

// With states of 0.5 and 1.0 seconds, a clock of 0.4 in state 0 and a frame of 300 ms, the clock
// reaches 0.7, state 0 is left with 0.2 over, and the blend becomes 0.2 / 1.0 = 0.2 toward state 0
// again.
void RV3EntityMorphMesh::Think(float frameMs) {
    const RV3EntityMorphMeshType* type = MorphType();
    if (!m_animating || type == nullptr || type->GetStateCount() == 0) return;
    m_stateTime += frameMs / 1000.0f;
    const uint32_t count = type->GetStateCount();
    const RV3MorphState* state = type->GetState(m_currentState);
    if (state == nullptr) return;

    // A state is left only while its duration is positive and behind the clock.
    // Once a whole cycle has passed, the rest of the clock is taken modulo the
    // cycle: durations far below the clock would otherwise not shrink it in
    // float arithmetic, and the loop would never end.
    uint32_t stepsInCycle = 0;
    double cycle = 0.0;
    // A state without a positive duration is never left, and a clock exactly equal to the duration
    // stays for a blend of 1.
    while (state->duration > 0.0f && state->duration < m_stateTime) {
        m_stateTime -= state->duration;
        cycle += state->duration;
        m_currentState = (m_currentState + 1) % count;
        state = type->GetState(m_currentState);
        if (state == nullptr) break;
        // After count steps the walk is back at the state where the cycle began, so whole cycles
        // can be removed without changing the state. With 0.5 and 1.0 seconds and a clock of
        // 100.7, one cycle leaves 99.2, and modulo 1.5 that is 0.2.
        if (++stepsInCycle == count) {
            m_stateTime = static_cast<float>(std::fmod(static_cast<double>(m_stateTime), cycle));
            stepsInCycle = 0;
            cycle = 0.0;
        }
    }
    // With a single state the next one is the state itself.
    m_nextState = (m_currentState + 1) % count;
    m_blend = (state != nullptr && state->duration > 0.0f) ? m_stateTime / state->duration : 0.0f;
}

int RV3EntityMorphMesh::BindStreams(RV3Shader* shader) {
    RV3EntityMorphMeshType* type = MorphType();
    if (type == nullptr || shader == nullptr) return 0;
    const RV3MorphState* from = type->GetState(m_currentState);
    const RV3MorphState* to = type->GetState(m_nextState);
    if (from == nullptr || to == nullptr) return 0;

    RV3ShaderManager* manager = type->GetRenderHost() != nullptr ? type->GetRenderHost()->GetShaderManager() : nullptr;
    if (manager != nullptr) {
        // The two weights add up to 1: a blend of 0.25 gives 0.75 of the current state and 0.25 of
        // the next.
        const float weights[4] = {1.0f - m_blend, m_blend, 0.0f, 0.0f};
        manager->SetVectorParam(kTweenFactor, weights);
    }
    // Only the indexed formats need an index buffer; the others bind without one.
    if (type->primitiveFormat == RV3EntityMeshType::kIndexedTriList ||
        type->primitiveFormat == RV3EntityMeshType::kIndexedLineList) {
        if (type->GetIndexChunk() == nullptr || !type->GetIndexChunk()->SetIndices()) return 0;
    }
    // The three results are combined only at the end, so a failed binding does not keep the others
    // from being tried.
    const bool fromBound = shader->SetStreamSources(from->caches, RV3Shader::kMorphFrom) == 1;
    const bool toBound = shader->SetStreamSources(to->caches, RV3Shader::kMorphTo) == 1;
    const bool commonBound = shader->SetStreamSources(type->GetCommonCaches(), RV3Shader::kPlainStreams) == 1;
    return fromBound && toBound && commonBound ? 1 : 0;
}

// Needs neither shader nor pass, because BindStreams has already set the streams.
int RV3EntityMorphMesh::DrawGeometry(RV3Shader*, int32_t) {
    RV3EntityMorphMeshType* type = MorphType();
    if (type == nullptr) return 0;
    return DrawPrimitives(static_cast<uint32_t>(type->GetFaceCount()), static_cast<uint32_t>(type->GetVertexCount()),
                          type->GetIndexChunk(), 0);
}
