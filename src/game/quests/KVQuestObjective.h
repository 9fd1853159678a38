#pragma once
// A quest objective: a goal of the campaign made of tasks. Map regions list
// the objectives that their discovery starts. The world marks it by a pillar
// at its position, which the world scene draws while it is in view and tests
// against the cursor; the objective's definition, tasks, scripts and the
// pillar's meshes come with the quests.

#include "rv3/core/RV3Vector.h"

class KVRenderList;
namespace gfx9 {
struct D3DXMATRIX;
}

class KVQuestObjective {
public:
    virtual ~KVQuestObjective();

    // Whether the objective has been discovered (its saved discover state is not 0).
    virtual bool IsDiscovered() const = 0;
    // Starts the objective unless it is discovered already.
    virtual void Start() = 0;

    // Adds the pillar's meshes to the frame's render lists; the world scene calls it for each
    // objective whose pillar is in view.
    virtual void DrawPillar(KVRenderList& list) = 0;
    // Whether the cursor (clip space) lies on the pillar's screen box: the box spans the
    // position moved back along the camera's ground direction d and to both sides along its
    // perpendicular (-d.y, d.x), 1.6 each, from the ground to height 15, all bounds inclusive.
    // On a hit depth is the mean screen depth of its bottom and top. An objective at (0, 0) is
    // never hit.
    bool HitTestPillar(const RV3Vector& clip, const RV3Vector& direction, const RV3Vector& side,
                       const gfx9::D3DXMATRIX& viewProjection, float& depth) const;

    RV3Vector position;       // map point ("pos")
    bool      visible = false;  // its pillar was drawn this frame
};
