#pragma once
// A morph mesh: an instance of a morph mesh type with its own clock. Think
// walks the type's states in order, wrapping from the last to the first, and
// computes how far the current state has blended toward the next; drawing
// binds the two states to the shader's morph stream pairs and hands the
// weights to the vertex shader as "TweenFactor".
//
// Properties: 512 animating (int; any non-zero value sets it), 513 time in
// the state (float, seconds), 514 current state (int), 515 next state (int),
// 516 blend (float), 517 the current state's duration (float, read only).

#include <cstdint>

#include "rv3/3d/mesh/RV3EntityMesh.h"

class RV3EntityMorphMeshType;

class RV3EntityMorphMesh : public RV3EntityMesh {
public:
    static constexpr int32_t kPropAnimating = 512;
    static constexpr int32_t kPropStateTime = 513;
    static constexpr int32_t kPropCurrentState = 514;
    static constexpr int32_t kPropNextState = 515;
    static constexpr int32_t kPropBlend = 516;
    static constexpr int32_t kPropStateDuration = 517;

    // Keeps the type, which must outlive the entity; state 0, time 0, animating.
    explicit RV3EntityMorphMesh(RV3EntityBaseType* type);
    ~RV3EntityMorphMesh() override;

    int SetIntProperty(int32_t id, int32_t value) override;
    int SetFloatProperty(int32_t id, float value) override;
    int GetIntProperty(int32_t id, int32_t& out) override;
    int GetFloatProperty(int32_t id, float& out) override;

    // Advances the clock by frameMs milliseconds through the states while animating.
    void Think(float frameMs) override;
    // Sets "TweenFactor" and binds the current state, the next state and the
    // shared caches; 1, or 0 when a state or a binding is missing.
    int BindStreams(RV3Shader* shader) override;
    // One draw of the type's faces.
    int DrawGeometry(RV3Shader* shader, int32_t pass) override;

    bool IsAnimating() const { return m_animating; }
    float GetStateTime() const { return m_stateTime; }
    uint32_t GetCurrentState() const { return m_currentState; }
    uint32_t GetNextState() const { return m_nextState; }
    float GetBlend() const { return m_blend; }

private:
    RV3EntityMorphMeshType* MorphType() const;

    bool     m_animating = true;
    float    m_stateTime = 0.0f;  // seconds into the current state
    uint32_t m_currentState = 0;
    uint32_t m_nextState = 0;
    float    m_blend = 0.0f;
};
