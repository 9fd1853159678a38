#pragma once
// A quest objective: a goal of the campaign made of tasks. Map regions list
// the objectives that their discovery starts. The world marks it by a pillar
// at its position, which the world scene draws while it is in view and tests
// against the cursor; the objective's definition, tasks, scripts and the
// pillar's meshes come with the quests. The quest log lists the started
// objectives by the entries they build and describes the selected one.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/quests/KVQuestTask.h"
#include "rv3/core/RV3Vector.h"

class KVRenderList;
class RV3XMLTree;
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
    // Every task is complete; stores the completed share in the saved state.
    virtual bool IsComplete() = 0;
    // The number of its tasks that are complete.
    uint32_t CountCompletedTasks() const;
    // The objective's entry in the quest log's list; the caller owns it. Every
    // anchor of it carries "obj" (the objective's name); a task's anchors add
    // "task" (the task's name), the expand control "expand" and a task's
    // tracking control "tracker". The objective's line is the anchor whose
    // "id" is its name, a task's line the one whose "id" is the task's name.
    virtual std::unique_ptr<RV3XMLTree> BuildListEntry() = 0;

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

    std::wstring name;             // compared exactly
    int32_t   title = 0;           // game text indexes
    int32_t   description = 0;
    bool      hasCriticalTask = false;  // any of its tasks is critical
    bool      expanded = false;    // the quest log shows its tasks
    RV3Vector position;            // map point ("pos")
    bool      visible = false;     // its pillar was drawn this frame
    std::vector<std::unique_ptr<KVQuestTask>> tasks;  // owned, in definition order
    std::map<std::wstring, KVQuestTask*> tasksByName;  // not owned
};
