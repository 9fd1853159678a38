#pragma once
// One circular object of a collision system: its relaxed position, the path
// region believed to hold it, its radius and the target points (attractors)
// that pull it, by key.

#include <cstdint>
#include <map>

#include "rv3/core/RV3Vector.h"

class KVPathRegion;

// A target point whose pull is about full outside the outer radius and fades
// to nothing inside the inner one.
struct KVCollisionAttractor {
    int32_t   key = 0;
    RV3Vector point;
    float     innerRadius = 0.0f;
    float     outerRadius = 0.0f;
};

class KVCollisionObject {
public:
    // Inserts an attractor; an existing key keeps its attractor.
    void AddAttractor(int32_t key, const RV3Vector& point, float innerRadius, float outerRadius);
    // Moves an existing attractor's point; an absent key is ignored.
    void SetAttractorPoint(int32_t key, const RV3Vector& point);
    // Sets an existing attractor's point and radii; an absent key is ignored.
    void SetAttractor(int32_t key, const RV3Vector& point, float innerRadius, float outerRadius);

    int32_t                                id = 0;
    RV3Vector                              position;
    KVPathRegion*                          region = nullptr;  // not owned
    float                                  radius = 0.0f;
    bool                                   soft = false;    // repels weakly, inside the main force sum
    bool                                   pinned = false;  // never moved by a step
    std::map<int32_t, KVCollisionAttractor> attractors;
};
