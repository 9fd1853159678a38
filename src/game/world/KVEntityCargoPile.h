#pragma once
// A heap of supplies or ore lying on the map (or carried by a brigade, or
// kept by a building): a commandable object and an entity of the class
// "cargopile". It loses goods by the day on the ground, burns while alight
// (brigades set it on fire and put the fire out through their commands),
// shows its amount as a stack of items that grow and shrink one at a time,
// and ends when it is empty if its type says so. Its drawing lives in
// KVEntityCargoPileGraphics.cpp.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/world/KVCmdObject.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/types/RV3MacroString.h"

class KVEntityCargoPileType;
class KVPathRegion;
struct KVProgressInfo;
class RV3EntityGUIWindow;
class RV3EntityMesh;
class RV3EntityObjectMesh;
class RV3Shader;

class KVEntityCargoPile : public KVCmdObject, public RV3EntityBase {
public:
    enum class State : int32_t { Idle = 0, Appearing = 1, Vanishing = 2, ItemAdded = 3, ItemRemoved = 4, Dead = 5 };

    // An entry of the panel's command list: the command's key and its flag word.
    struct CommandEntry {
        std::string key;
        int32_t     flags = 0;
    };
    // The flag word of a command shown but not available.
    static constexpr int32_t kCommandUnavailable = 64;

    KVEntityCargoPile(KVEntityCargoPileType* type, RV3App* app);
    // Leaves the path region that lists it; its meshes and particles go with it.
    ~KVEntityCargoPile() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeCargoPile || KVCmdObject::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeCargoPile; }

    KVEntityCargoPileType* GetCargoPileType() const;
    // Takes up to the wanted amount; what was taken. A selected pile redraws
    // its amount.
    float TakeAmount(float wanted);
    float GetAmount() const { return m_amount; }
    // The amount a creator gives the pile (or a reset empties it to).
    void SetAmount(float amount) { m_amount = amount; }
    State GetState() const { return m_state; }
    void SetState(State state) { m_state = state; }
    // The type's cargo type (a pile read from elsewhere may answer one no brigade carries).
    virtual int32_t GetCargoType() const;
    bool IsStacked() const { return m_stacked; }
    void SetStacked(bool stacked) { m_stacked = stacked; }
    // The map point it lies at, which brigades measure their reach to.
    RV3Vector GetPosition() const override { return RV3Vector(m_position[0], m_position[1]); }
    // Where a pile that is dropped lies: its map point and ground height.
    void SetPlacement(const RV3Vector& point, float height) {
        m_position = {point.x, point.y};
        m_height = height;
        m_matrixStale = true;
    }
    float GetHeight() const { return m_height; }
    void SetHeading(float heading) {
        m_heading = heading;
        m_matrixStale = true;
    }
    float GetFire() const { return m_fire; }
    void SetFire(float fire) { m_fire = fire; }
    float GetItemScale() const { return m_itemScale; }
    uint32_t GetShownItems() const { return m_shownItems; }
    // The path region whose object list holds the pile; the pile leaves it as it ends.
    KVPathRegion* GetPathRegion() const { return m_pathRegion; }
    void SetPathRegion(KVPathRegion* region) { m_pathRegion = region; }

    // The first candidate that is a safe place for a new pile: in a usable
    // land region, and no pile of the game's index closer than the square
    // root of 0.1. Else the fallback; with none, raises "Could not find safe
    // pos for cargo pile and no default pos was given.".
    static RV3Vector FindSafePosition(KVWorldContext& game, const std::vector<RV3Vector>& candidates,
                                      const RV3Vector* fallback);

    // Per-update rules: the matrix and the mesh, the command object's work,
    // daily loss and cooling on the ground, burning, particles, the stack.
    void Think() override;

    // Commands: the camera always, dropping it and selecting the carrier
    // while a brigade carries it.
    void GetCommands(std::vector<CommandEntry>& list);
    // "dropcargo" hands a drop command of its cargo type to the carrier; 1
    // when taken.
    int32_t ExecuteCommand(KVEntityCommand* command) override;
    bool IsIdle() const override { return true; }
    // A pile that destroys itself when empty leaves its reset container; any other stays, emptied.
    bool LeavesOnContainerReset() override;
    // Fire: "destroycargo" lights the pile, "extinguishcargo" puts it out.
    void UpdateCommand() override;
    void AddCommandProgress(float amount, KVCmdObject* actor) override;
    bool HasCommandProgress() const override;
    // The progress line of burning and extinguishing.
    void GetProgressInfo(KVProgressInfo& progress) override;

    // Texts, macro strings of the game's table.
    // The type's article name.
    RV3MacroString& GetDisplayName();
    // The pile's tooltip: title, amount and the article's description.
    RV3MacroString& GetTooltip();
    // The same tooltip where any commandable object's is asked for; a pile shows no command hints.
    RV3MacroString* GetTooltip(const KVSelectionPanel& panel, int32_t mode) override;
    // A pile shows no rollover icons: the window's "RolloverIcons" group is emptied. Defined
    // with the pile's presenter (present/KVCargoPilePresenter.cpp); nothing in the world calls it.
    void FillRolloverWindow(RV3EntityGUIWindow& window);
    // Where a box of the size stands for the pile: below its base point, or over it a unit higher,
    // moved along the camera's ground direction; objectPoint gets the pile's own point.
    void GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow* window, bool atBase, bool clamp, const RV3Vector& size,
                         RV3Vector* objectPoint) override;
    // The side panel (its contents' portraits, then its portrait slot) and the portrait slot
    // (with an empty set of status rows), which the presentation fills (KVCargoPilePresenter).
    void FillSidePanel(KVSelectionPanel& panel) override;
    void FillPortraitSlot(KVSelectionPanel& panel) override;

    uint32_t GetPortraitIndex() const override;
    float GetFootprintRadius() const override { return 1.5f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = GetPosition(); }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }
    bool BelongsToFaction(int32_t) const override { return true; }
    float GetSightRadius() const override { return 0.0f; }
    bool IsPointInSight(const RV3Vector&) const override { return false; }
    const std::string& GetTypeKey() const override;

    // Drawing (KVEntityCargoPileGraphics.cpp).
    // Rebuilds the world matrix when stale: turned about the vertical by the
    // heading, at (q, height, p).
    void UpdateWorldMatrix();
    const std::array<float, 16>& GetWorldMatrix() const { return m_worldMatrix; }
    // Makes the item mesh from the type's "meshent" when there is none, and
    // readies its drawing for the shader when one is given; 1.
    int EnsureMesh(RV3Shader* shader);
    // Deletes the item mesh and every fire and smoke system; 1.
    int ReleaseMesh();
    // Keeps the mesh only while in view on the ground.
    void ReleaseRenderCache() override;
    // The stack's draw calls: full items, and the one growing in or shrinking out.
    void GetRenderObjects(KVRenderList& list) override;
    // The render callback: params are the range {scale, first, last}.
    static void DrawItems(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>& range);
    // Fire systems in proportion to the fire, one smoke column above half fire, none out of view.
    void UpdateParticles();
    RV3EntityObjectMesh* GetItemMesh() const { return m_itemMesh.get(); }
    const std::vector<std::unique_ptr<RV3EntityMesh>>& GetFireSystems() const { return m_fireSystems; }
    const std::vector<std::unique_ptr<RV3EntityMesh>>& GetSmokeSystems() const { return m_smokeSystems; }

protected:
    // Shown items follow the amount, one per step.
    void StepState(float seconds);

    std::array<float, 2>                        m_position{};
    float                                       m_height      = 0.0f;
    float                                       m_heading     = 0.0f;
    std::array<float, 16>                       m_worldMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool                                        m_matrixStale = true;
    float                                       m_itemScale   = 1.0f;
    State                                       m_state       = State::Idle;
    float                                       m_amount      = 0.0f;
    uint32_t                                    m_shownItems  = 0;
    std::unique_ptr<RV3EntityObjectMesh>        m_itemMesh;
    bool                                        m_stacked     = false;
    float                                       m_fire        = 0.0f;
    std::vector<std::unique_ptr<RV3EntityMesh>> m_fireSystems;
    std::vector<std::unique_ptr<RV3EntityMesh>> m_smokeSystems;
    KVPathRegion*                               m_pathRegion = nullptr;  // not owned
    RV3MacroString                              m_titleText;
    RV3MacroString                              m_tooltipText;
};
