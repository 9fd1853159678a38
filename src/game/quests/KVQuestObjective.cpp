/*
 * Counts an objective's finished tasks and tests the cursor against the screen box of its pillar,
 * changing nothing in the objective.
 */
#include "game/quests/KVQuestObjective.h"

#include <algorithm>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/entities/RV3EntityBase.h"

// Defaulted here, not in the header, because deleting fireParticles needs the complete
// RV3EntityBase, which the header only forward-declares.
KVQuestObjective::~KVQuestObjective() = default;

uint32_t KVQuestObjective::CountCompletedTasks() const {
    return static_cast<uint32_t>(
        std::count_if(tasks.begin(), tasks.end(), [](const std::unique_ptr<KVQuestTask>& task) { return task->IsComplete(); }));
}

bool KVQuestObjective::HitTestPillar(const RV3Vector& clip, const RV3Vector& direction, const RV3Vector& side,
                                     const gfx9::D3DXMATRIX& viewProjection, float& depth) const {
    constexpr float kHalfWidth = 1.6f;
    constexpr float kPillarHeight = 15.0f;
    // The exact origin is also the place that reading a definition starts from. Each miss leaves
    // depth untouched.
    if (position.x == 0.0f && position.y == 0.0f) return false;
    const RV3Vector f(direction.x * kHalfWidth, direction.y * kHalfWidth), r(side.x * kHalfWidth, side.y * kHalfWidth);
    // Map point (u, v) at height h is the world point (v, h, u).
    const auto corner = [&](float alongF, float alongR, float height) {
        const float u = position.x + alongF * f.x + alongR * r.x, v = position.y + alongF * f.y + alongR * r.y;
        const gfx9::D3DXVECTOR3 world(v, height, u);
        gfx9::D3DXVECTOR3 screen;
        gfx9::D3DXVec3TransformCoord(&screen, &world, &viewProjection);
        return screen;
    };
    const gfx9::D3DXVECTOR3 points[4] = {corner(-1.0f, 1.0f, 0.0f), corner(-1.0f, -1.0f, 0.0f),
                                         corner(1.0f, -1.0f, kPillarHeight), corner(1.0f, 1.0f, kPillarHeight)};
    float left = points[0].x, right = points[0].x;
    // The sides come from all four corners, as any of them may be outermost; the height below
    // needs just one ground and one raised corner, ordered by min and max because either may have
    // the larger y.
    for (const auto& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    const float bottom = std::min(points[0].y, points[2].y), top = std::max(points[0].y, points[2].y);
    if (clip.x < left || clip.x > right || clip.y < bottom || clip.y > top) return false;
    depth = (points[0].z + points[2].z) * 0.5f;
    return true;
}
