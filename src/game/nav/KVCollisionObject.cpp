/*
 * Edits an object's attractors by key: adding does not overwrite and the setters do not add, so a
 * caller adds a key once and changes it afterwards.
 */
#include "game/nav/KVCollisionObject.h"

void KVCollisionObject::AddAttractor(int32_t key, const RV3Vector& point, float innerRadius, float outerRadius) {
    attractors.try_emplace(key, KVCollisionAttractor{key, point, innerRadius, outerRadius});
}

void KVCollisionObject::SetAttractorPoint(int32_t key, const RV3Vector& point) {
    const auto found = attractors.find(key);
    if (found != attractors.end()) found->second.point = point;
}

void KVCollisionObject::SetAttractor(int32_t key, const RV3Vector& point, float innerRadius, float outerRadius) {
    const auto found = attractors.find(key);
    if (found == attractors.end()) return;
    found->second.point = point;
    // The relaxation divides by outerRadius - innerRadius, so the two radii have to differ.
    found->second.innerRadius = innerRadius;
    found->second.outerRadius = outerRadius;
}
