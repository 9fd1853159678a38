#pragma once
// A quest objective: a goal of the campaign made of tasks. Map regions list
// the objectives that their discovery starts. The world marks it by a pillar
// at its position, which the world scene draws while it is in view and tests
// against the cursor; the objective's definition, tasks, scripts and the
// pillar's meshes come with the quests. The quest log lists the started
// objectives by the entries they build and describes the selected one.
//
// Its definition is an objective file, text XML or Fast Infoset, whose root
// (of any name) holds the fields as child elements in any order, the last of
// a repeated one counting: "name" (wide text), "title" and "description"
// (keys of the game's texts), "pos" (two numbers, or "x" and "y"),
// "scriptinit" and "scriptcompleted" (script text), any number of "task"
// elements (KVQuestTask.h) and of "discoverregion" (a map region's name).
// Other children and every attribute are passed over. A quest section names
// the file by an "ObjectiveFile" element: the path as its leading text, then
// "completemessage" (a text's key) and "awardgold", which only that element
// gives. The path is a relative name inside the game's data folders (a
// scenario or saved game comes from other players), read through the file
// manager.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/quests/KVQuestTask.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3Vector.h"

#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3Serializer.h"

class KVQuestManager;
class KVQuestObjectiveData;
class KVRenderList;
class RV3EntityBase;
class RV3EntityMesh;
class RV3Shader;
class KVWorldContext;
class KVWorldPatch;
class RV3App;
class RV3FileManager;
class RV3XMLTree;

class KVQuestObjective {
public:
    // The most tasks an objective file may hold; one holding more is refused as it is read.
    static constexpr std::size_t kMaxTasks = 1000;

    virtual ~KVQuestObjective();

    // Whether the objective has been discovered (its saved discover state is not 0).
    virtual bool IsDiscovered() const;
    // Starts the objective unless it is discovered already: its start-up, then every subtask
    // of its tasks (by task name) looks at its condition.
    virtual void Start();
    // Every task is complete; stores the completed share in the saved state. An objective
    // without tasks is complete.
    virtual bool IsComplete();
    // The start-up: selects the objective in the quest window, runs its init script and the
    // init scripts of its discovered tasks (by name).
    void RunInitScripts();
    // After one of its tasks completed: once every task is complete, runs the completed
    // script, gives the player's faction the award gold and posts the complete message.
    void CheckComplete();
    // A task of this objective made outside its file; it has no record until the next link.
    KVQuestTask* AddTask(const std::wstring& taskName, int32_t taskTitle, int32_t taskDescription,
                         int32_t taskCompleteMessage, bool isCritical);
    // The number of its tasks that are complete.
    uint32_t CountCompletedTasks() const;
    // The objective's entry in the quest log's list; the caller owns it. Every
    // anchor of it carries "obj" (the objective's name); a task's anchors add
    // "task" (the task's name), the expand control "expand" and a task's
    // tracking control "tracker". The objective's line is the anchor whose
    // "id" is its name, a task's line the one whose "id" is the task's name.
    // Collapsed, the entry is the objective's line alone; expanded, its tasks
    // follow: the open ones the player knows of, then those not discovered
    // yet, then the complete ones (KVQuestLog.cpp).
    virtual std::unique_ptr<RV3XMLTree> BuildQuestListEntry();

    // One mesh of the pillar as filed into the render list: its objective, where it stands,
    // its colour, and whether it is the shadow pass's copy (drawn in place by the shader).
    struct PillarItem {
        KVQuestObjective*    objective = nullptr;
        gfx9::D3DXMATRIX     world;
        std::array<float, 4> colour{};
        bool                 shadow = false;
    };
    // Adds the pillar's meshes to the frame's render lists (layer 23, and 25 for the shadow):
    // base, top, one segment per task lit from the bottom by the completed ones, the critical
    // marker; and, once no critical task is open, keeps its fire burning. The world scene calls
    // it for each objective whose pillar is in view; an objective without tasks draws nothing.
    virtual void DrawPillar(KVRenderList& list);
    // The draw callback of every pillar item: the shader's constants, then the mesh drawn.
    int SetPillarShaderConstants(RV3EntityMesh& mesh, RV3Shader& shader, const PillarItem& item) const;
    // Whether the cursor (clip space) lies on the pillar's screen box: the box spans the
    // position moved back along the camera's ground direction d and to both sides along its
    // perpendicular (-d.y, d.x), 1.6 each, from the ground to height 15, all bounds inclusive.
    // On a hit depth is the mean screen depth of its bottom and top. An objective at (0, 0) is
    // never hit.
    bool HitTestPillar(const RV3Vector& clip, const RV3Vector& direction, const RV3Vector& side,
                       const gfx9::D3DXMATRIX& viewProjection, float& depth) const;

    // Stores the map point and finds the world patch under it and the point's
    // cell in the patch's 8 by 8 division; no patch without a manager's
    // session or a terrain.
    void SetPosition(const RV3Vector& point);
    // Appends the definition's fields to an objective file's root in the
    // form the quest section's reader takes, as campaign authors' tools
    // write objective files back: "name", "title" unless 0, "description"
    // (empty for none), "pos", the two scripts, the tasks, the regions.
    void WriteDefinition(RV3XMLTree& file);

    // The definition, as its file and its "ObjectiveFile" element give it.
    std::wstring objectiveFile;    // the path the quest section names
    std::wstring scriptInit;       // script text, run as name + "@init"
    std::wstring scriptCompleted;  // script text, run as name + "@complete"
    std::wstring name;             // compared exactly
    int32_t   title = 0;           // game text indexes; 0: none
    int32_t   description = 0;
    int32_t   awardGold = 0;       // from the "ObjectiveFile" element
    int32_t   completeMessage = 0; // from the "ObjectiveFile" element
    bool      hasCriticalTask = false;  // any of its tasks is critical
    bool      expanded = false;    // the quest log shows its tasks
    RV3Vector position;            // map point ("pos")
    bool      visible = false;     // its pillar was drawn this frame
    std::vector<std::unique_ptr<KVQuestTask>> tasks;  // owned, in definition order
    std::vector<std::string> discoverRegions;          // map region names, in definition order

    std::map<std::wstring, KVQuestTask*> tasksByName;  // not owned
    // The application whose scripts the objective runs, as its reader was
    // given it; not owned.
    RV3App*       app = nullptr;
    KVWorldPatch* patch = nullptr;  // under the position; null: none
    int32_t       cell = 0;         // the position's cell in the patch's 8 by 8 division

    // Set when the quest manager links the quests; not owned.
    KVQuestObjectiveData* data = nullptr;     // the manager's record list owns it
    KVQuestManager*       manager = nullptr;
    bool                  initialised = false;  // its start-up has run
    // The fire on top of the pillar once no critical task is open; made on first need.
    std::unique_ptr<RV3EntityBase> fireParticles;

    // The session's roles, as its manager was handed them; null before the
    // link and for a manager without a session.
    KVWorldContext* GetWorld() const;

protected:
    // The application the objective plays in: its own, else its manager's.
    RV3App* App() const;
    // Creates the script of the text under the objective's name and the suffix; nothing for
    // an empty text or without an application.
    void CreateScript(const std::wstring& text, const std::wstring& suffix) const;

    bool m_fireRefused = false;  // the fire could not be made: asked for no more
};

// The type serializer of an objective carries the application its reader
// hands to the objective and to its tasks, and the file manager the
// objective files are read through (the application's unless one is given).
template <>
class RV3Serializer<KVQuestObjective> : public RV3SerializerBase<KVQuestObjective> {
public:
    explicit RV3Serializer(RV3App* app = nullptr, RV3FileManager* files = nullptr) : m_app(app), m_files(files) {}
    RV3App* GetApp() const { return m_app; }
    // Null when there is neither: then no objective file can be read.
    RV3FileManager* GetFiles() const;

private:
    RV3App*         m_app;    // not owned; may be null
    RV3FileManager* m_files;  // not owned; may be null
};

template <>
class RV3BoundSerializer<KVQuestObjective> : public RV3BoundSerializerBase<KVQuestObjective> {
public:
    using RV3BoundSerializerBase<KVQuestObjective>::RV3BoundSerializerBase;
    // Appends the path as text, then "completemessage" (its key) and
    // "awardgold", each only when not 0: what the reader takes from the
    // element, so a saved game keeps them.
    void WriteXML(RV3XMLTree& tree) override;
    // Fills the objective from the "ObjectiveFile" element tree and the file
    // it names. Any failure raises game text 5400, "%NAME%" the name read so
    // far and "%ERROR%" the failure's message.
    void ReadXML(const RV3XMLTree& tree) override;
    // The path an "ObjectiveFile" element names: its leading text without the
    // tabs, line breaks and spaces a hand-indented scenario puts around it;
    // empty when the element has no leading text or only those.
    static std::wstring FileName(const RV3XMLTree& tree);
};

// Compiled once, in game/quests/KVQuestObjectiveDefinition.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVQuestObjective>;
