#pragma once
// A building standing on the map: a plain one (the residential clusters and
// other parts of a city) or one of the kinds (farm, fort, mine, outpost,
// shrine, villa). It is an entity of its building type, a commandable
// habitation with a faction, a captor and commands, and it is raised and
// pulled down in stages, burns after damage and changes owner.
//
// The stage: 0 is ruins, a value in (0, 1) a construction site, a value in
// (k, k + 1] stage record k of the type reached up to the fraction; the type's
// number of stage records n is the whole building.
//
// The game makes the map's buildings at its map load (LoadFromMap, with the
// dummy brigades of its siege lines through KVCmdObject::LoadDummyBrigades)
// and indexes them; the scenario's "building" row keeps each map building's
// element by ID, and the check pass refuses an unknown building or a negative
// stage. Its orders and trade-route ends are in KVBuildingCommands.cpp, its
// area buffs and stage effects in KVBuildingAreaBuffs.cpp and
// KVBuildingParticles.cpp, its texts in KVBuildingTexts.cpp.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/commands/KVEntityCommandType.h"
#include "game/map/KVMapFile.h"
#include "game/cities/KVHabitation.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/xml/RV3Color.h"

class KVBrigade;
class KVEntityBuildingType;
class KVPathRegion;
class KVRenderList;
class RV3EntityMesh;
class RV3Shader;
class KVTradeRoute;
class RV3XMLTree;
class KVSavedFields;
struct KVBuildingParticleDef;
struct KVBuildingStage;
struct KVProgressInfo;

class KVEntityBuilding : public KVHabitation, public RV3EntityBase {
public:
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    using RouteRef = RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>;

    // A particle system the current stage runs, started at that whole stage.
    struct ActiveParticle {
        const KVBuildingParticleDef*   def = nullptr;  // the type's; not owned
        int32_t                        stageIndex = 0;
        std::unique_ptr<RV3EntityBase> system;
    };

    // Message kinds, which index the type's notice texts.
    enum MessageKind : int32_t {
        kMsgCaptured = 0, kMsgLost, kMsgAbandoned, kMsgConstructionStarted, kMsgConstructionCompleted,
        kMsgDismantled, kMsgDestroyed
    };
    // Message-log categories of the notices.
    static constexpr int32_t kLogCaptured = 3;
    static constexpr int32_t kLogNotice = 4;
    static constexpr int32_t kLogLoss = 5;
    // Tutorial topics a building shows.
    static constexpr int32_t kTipShrines = 9;
    static constexpr int32_t kTipMines = 10;
    static constexpr int32_t kTipForts = 11;
    // Map ids are below this; others are the play space's.
    static constexpr uint32_t kMapIdAndMask = 0xFFFF;
    static constexpr uint32_t kMapIdOrMask = 0x10000;

    // Every field at its start value, the stage the type's whole building
    // (1 without a type or without stage records). Draws three numbers from
    // the C library generator: the random phase, the effect timer and one
    // that nothing uses, so seeded runs stay comparable.
    explicit KVEntityBuilding(RV3App* app, KVEntityBuildingType* type = nullptr);
    ~KVEntityBuilding() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeBuilding || KVHabitation::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeBuilding; }
    // The command object's reset, then no route, no quest subtask, the fire
    // gone (damage age 100, both burn levels 0) and the light to be sampled.
    void Reset() override;
    // The building's tick: burning, its own buffs, light, effects, the stage
    // check, the area step every 0.05 days, then the command object's think.
    void Think() override;
    using RV3EntityBase::Think;
    RV3Vector GetPosition() const override { return m_position; }
    // The direction looking into the entrance.
    float GetHeading() const override;
    // The block radius plus 1.
    float GetFrustumRadius() const override { return GetTypeRadius() + 1.0f; }
    // (b, height, a) of the position.
    RV3Vector3D GetPosition3D(int32_t a, int32_t b) override;
    // The levels of the building's sounds while it is within hearing: 49 construction work going on,
    // the current whole stage's own sound, 50 fire, 46 the flag of a type that has one.
    float GetSoundAmount(int32_t soundClass) override;

    // The building is done with and leaves the game's index at the scene's
    // next pass over it; the removal comes with the buildings' life cycle.
    virtual bool IsFinished() const { return false; }

    // The commandable object's and the habitation's answers.
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override;
    float GetFootprintRadius() const override { return GetTypeRadius(); }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = m_position; }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }
    // The container's faction when contained, else the captor's when there
    // is one, else the own.
    int32_t GetFactionIndex() const override;
    float GetInteractionRadius() const override;
    // 0 for ruins, else at least 2 and the type's view range times the stage.
    float GetSightRadius() const override;
    int32_t GetMaxRoutes() const override { return 1; }
    std::wstring GetKindName() const override;
    // Construct work raises the stage, destruct work lowers it; other work
    // goes to the running command.
    void AddCommandProgress(float amount, KVCmdObject* actor) override;
    // Hands the building to the faction: mode 2 abandoned, 3 quietly (no
    // notice, route and stage kept), any other captured or lost. Raises
    // "Cannot capture a building that is already controlled. %d, %d" when
    // the faction holds it already.
    void Capture(int32_t faction, int32_t mode) override;

    // The building's own operations.
    // The map record (the game's reader has made the building from its class
    // and type names): name, ID, placement, entrance, flags and dummy
    // brigades. Raises when the record's region is unknown. 1.
    virtual int32_t LoadFromMap(const KVMapFile::Building& record, uint32_t version, bool flag);
    // The map record of the building as it stands (the tools write it back).
    virtual void WriteMapRecord(KVMapFile::Building& record) const;
    // The burn levels follow the damage age.
    virtual void UpdateBurning(float frameTime);
    void SetPlacement(float a, float b, float height, float heading);
    bool IsUnderConstruction() const { return m_constructionStage > 0.0f && m_constructionStage < 1.0f; }
    RV3Vector GetSupplyPoint() const { return m_position; }
    // A notice for the message log (kind: MessageKind) parsed from the type's text into the output
    // tree (a new one the caller owns when none is given), with the building's names filled in;
    // raises when the type has no text for the kind.
    virtual RV3XMLTree* MakeMessage(RV3XMLTree* output, int32_t kind, KVCmdObject* agent);

    // Construct (build) or destruct work of an agent on the stage.
    void ApplyProgress(float amount, bool build, KVCmdObject* agent);
    // The stage record the stage selects: the ruins' at 0, else the further
    // stage ceil(stage - 1) (0 up to stage 1), the last for a stage past them
    // and the ruins' for a type without further stages; null without a type.
    const KVBuildingStage* GetCurrentStage() const;
    // The largest buff range of the current stage; 0 without buffs.
    float GetStageBuffRange() const;

    // Regions and entrances.
    // The entrance from the type's offset turned by the heading, moved onto
    // the edge of the entrance region when the building stands on blocked
    // ground; its path region.
    void RecomputeEntrance();
    // The world patches and regions near the entrance.
    void BuildNearbyPatchList();
    // The exit brigade is still leaving this building; one that has left is forgotten.
    bool IsExitInUse() const;
    void SetExit(const BrigadeRef& brigade);
    const RV3Vector& GetExit() const { return m_entrancePoint; }
    // The entrance, the direction out, the exit offset (0.75) and exit index 0; 1.
    int32_t GetExitPosition(RV3Vector& position, RV3Vector& direction, float& offset, int32_t& index) const;
    RV3Vector GetApproachPoint() const {
        return RV3Vector(m_entrancePoint.x - m_position.x, m_entrancePoint.y - m_position.y);
    }
    RV3Vector GetApproachPoint(const RV3Vector&, const KVEntityCommand*, bool) const override {
        return GetApproachPoint();
    }

    // 0 before any building work.
    float GetConstructionStage() const { return m_constructionStage; }
    // Room for more units: 0 below stage 2, else the type's unit capacity (a mine's or a fort's;
    // 0 for other kinds) less the units inside, never below 0. Defined with the AI's defend goal,
    // whose defense manager and offense goals send workers and garrisons by it.
    uint32_t GetFreePlaces() const;
    std::optional<float> GetBuiltStage() const override { return m_constructionStage; }
    // Ruins are taken at once; a standing building takes its type's capture days.
    float GetCaptureWork() const override;
    // Farms and mines are always open to capture; another building once it is not yet begun or
    // its defence is gone.
    bool IsOpenToCapture() const override;
    void SetConstructionStage(float stage) { m_constructionStage = stage; }
    // The type's number of stage records.
    int32_t GetStageCount() const;

    // What the strategy map's icon reads: the building's definition (none
    // shows no icon) and the red of its icon's colour, 0 to 1.
    virtual const KVEntityBuildingType* GetBuildingType() const;
    virtual float GetMapColourValue() const { return 0.0f; }

    // Where brigades go in and come out; the radius of its definition's ground, which a brigade's
    // engagement distance is measured from (0 without a definition).
    const RV3Vector& GetEntrancePoint() const { return m_entrancePoint; }
    const RV3Vector& GetEntranceDir() const { return m_entranceDir; }
    float GetTypeRadius() const;
    KVPathRegion* GetPathRegion() const { return m_region; }
    KVPathRegion* GetHeldRegion() const override { return m_region; }
    // A building's siege dummies stand in the region at its entrance.
    KVPathRegion* GetSiegeDummyRegion() const override { return m_region; }
    const std::vector<KVPathRegion*>& GetNearbyRegions() const override { return m_nearbyRegions; }

    int32_t GetNameIndex() const { return m_nameIndex; }
    float GetHeight() const { return m_height; }
    float GetRotation() const { return m_heading; }
    float GetRandomPhase() const { return m_randomPhase; }
    float GetEffectTimer() const { return m_effectTimer; }
    // The map's two render flags: the first draws a second colour pass and is style bit 1 of what
    // the renderer gets, the second is style bit 2.
    bool HasSecondPass() const { return m_secondPass; }
    bool HasStyleBit2() const { return m_styleBit2; }
    float GetBurnLevel() const { return m_burnLevel; }
    float GetActiveBurnLevel() const { return m_activeBurnLevel; }
    void SetBurnLevels(float burn, float active) {
        m_burnLevel = burn;
        m_activeBurnLevel = active;
    }
    const RouteRef& GetTradeRoute() const { return m_tradeRoute; }
    void SetTradeRoute(const RouteRef& route) { m_tradeRoute = route; }
    KVObjectWatcher* GetBuildQuestSubTask() const { return m_buildQuestSubTask; }
    void SetBuildQuestSubTask(KVObjectWatcher* task) { m_buildQuestSubTask = task; }
    const std::vector<BrigadeRef>& GetBuffedBrigades() const { return m_buffedBrigades; }
    bool IsWorldMatrixDirty() const { return m_worldMatrixDirty; }

    // Commands and trade-route ends.
    // An entry of the panel's command list: the command's key and its availability code.
    struct CommandEntry {
        std::string key;
        int32_t     code = 0;
    };
    // Fills the entries the building offers at their places in the list (grown to hold them):
    // the camera at 0; the kinds add theirs.
    virtual void GetCommands(std::vector<CommandEntry>& list);
    // A trade route being drawn is dropped once the building is no longer selected.
    virtual void ProcessPendingCommand();
    // Deleting its route, abandoning it and handing it to the AI or back; 1 when taken.
    int32_t ExecuteCommand(KVEntityCommand* command) override;
    bool HasCommandProgress() const override;
    // The camera looks into the entrance from its present distance, as a timed move.
    void FocusCamera() override;
    // Availability codes of the building orders (0 allowed, else a command error):
    // brigades never enter through the order; building until the last stage;
    // pulling down what stands and holds no brigade.
    virtual int32_t GetEnterAvailability() const { return KVEntityCommandType::kErrUnknown; }
    virtual int32_t GetConstructAvailability() const;
    virtual int32_t GetDestructAvailability() const;
    // The command object's availability operations answer with them; supplies are neither
    // fetched from nor dropped at a plain building (the base's answer).
    int32_t CanBeEnteredBy(const std::list<Ref>&) override { return GetEnterAvailability(); }
    int32_t CanConstructDefences() override { return GetConstructAvailability(); }
    int32_t CanDismantleDefences() override { return GetDestructAvailability(); }
    // The panel's main page shows the list's first nine entries.
    void GetCommands(KVCommandPanelButtons& buttons, int32_t page) const override;
    // Whether the building offers a new route now: the player's own (or
    // every faction while debugging), built, a trade node without a route,
    // and a route end for the highlighted object when there is one.
    bool OffersTradeRoute() const;
    // A right click, with the building selected, lays its new route when it offers one.
    void GetContextCommand(KVCommandButtonInfo& command, int32_t& defaultSlot) override;
    // Whether a and b (each taken at its container when contained) are two
    // different route ends of one faction: forts, cities and trade-node buildings.
    static bool CanTradeBetween(KVCmdObject* a, KVCmdObject* b);
    // The command error a route from this building to the other gets; 0 when
    // it may be built.
    int32_t CheckTradeRoute(KVEntityBuilding& other);
    // The route node of that kind (water or land) nearest to the point that has no route yet; a
    // plain building is its own only node: itself when it is a node of that kind, else empty.
    virtual Ref FindNearestRouteNode(const RV3Vector& point, bool water);
    void FindNearestRouteNode(RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>& out, const RV3Vector& point,
                              bool naval) override;
    // The route when one of its ends or nodes has the ID.
    void GetRoute(RouteRef& out, int32_t objectId) override;
    int32_t ListRoutes(KVTradeRoute** out, int32_t max) override;

    // Texts, each a macro string of the game's table.
    // The title macro at the map name, else the type's article; raises when
    // the type has no article. Reading it sets the macro again (its text is a cache of the
    // name, not state), so readers of a const building can read it.
    RV3MacroString& GetTitle() const;
    // The title macro as the display name: the type's name (its ruins' at
    // stage 0) with the map name as "%NAME%".
    RV3MacroString& GetDisplayName();
    // The tooltip's text in the shared details macro: the ruins' description at stage 0; else the
    // description (the map name's own when the type allows it and it has one), framed with the
    // faction's name unless the fog hides the building.
    RV3MacroString& FillTooltip();
    // That text with the article of the map name (when the type lets it have one) or of the type,
    // completed with the command hints.
    RV3MacroString* GetTooltip(const KVSelectionPanel& panel, int32_t mode) override;
    // The status row of a kind (16: construction) in the slot's shared macro, and the shared details
    // text; null for a kind the building does not show.
    virtual RV3MacroString* GetStatusText(int32_t kind, int32_t slot);
    RV3MacroString* GetDetailsText(int32_t kind) override;
    // The progress line of construction and dismantling.
    void GetProgressInfo(KVProgressInfo& progress) override;
    // The hover window of a standing building; ruins (and a mine not yet dug) show none.
    void FillRolloverWindow(RV3EntityGUIWindow* sceneWindow) override;
    // The side panel while the building is the first selected: what it holds, then its portrait slot.
    void FillSidePanel(KVSelectionPanel& panel) override;
    // The portrait slot with the building's status rows.
    void FillPortraitSlot(KVSelectionPanel& panel) override;

    // Saved part: "id", the habitation's fields, "cargo", "activeburnlevel",
    // and, when not contained, "stage" and "hitpoints"; the kinds' parts
    // follow (VisitSavedKind). One list (VisitSavedFields) writes and reads them.
    void Save(RV3XMLTree& element);
    // Reads the element into the building of the game's list it names:
    // resets it, reads the fields, then (when not contained) clamps the stage
    // to the type's stage count and joins the faction and its sight.
    void Load(const RV3XMLTree& element);
    void VisitSavedFields(KVSavedFields& fields);
    // The kinds' own saved fields after the building's, both ways.
    virtual void VisitSavedKind(KVSavedFields&) {}

    // ---- Drawing (KVBuildingDrawing.cpp) ----
    // The record every mesh drawable of the building draws with (the entry's owner).
    struct DrawParams {
        KVEntityBuilding* building = nullptr;
        float   fade = 1.0f;   // 1 - 2 x the scene's blend
        float   sink = 0.0f;   // added to the height in the shader; negative sinks a layer
        int32_t firstLayer = 0;
        int32_t lastLayer = 0;
        bool    shadowPass = false;
    };
    // The record of the flag drawable.
    struct FlagParams {
        KVEntityBuilding*    building = nullptr;
        RV3EntityBase*       skeleton = nullptr;
        gfx9::D3DXMATRIX     rotation{};  // about the vertical by minus the heading
        float                fade = 1.0f;
        std::array<float, 2> bannerOffset{};
    };
    // Makes the missing mesh instances of the type for the shader (null: without caching); 1.
    // A caching error is raised again as "Error while caching building: (class type)\n...".
    int32_t CreateMeshes(RV3Shader* detail);
    // Deletes the building, low-detail and flag meshes, the skeleton, the stage effects and the
    // outline; raises while the render objects are locked. 1.
    int32_t FlushMeshes();
    void ReleaseRenderCache() override;
    // The world, inverse-heading and flag matrices, while they are marked dirty.
    void UpdateWorldMatrix();
    void GetRenderObjects(KVRenderList& list) override;
    // Draws the building (and its flag) with a shader of the caller; 0 without a building mesh.
    int32_t RenderWithShader(RV3Shader* shader);
    // The highest mesh layer the stage shows and how far the top one has risen (1 whole).
    int32_t GetStageMeshLayer(float& blend) const;
    // Writes four vertices (x, 0, z, 0, u, v) per decal of the stage and advances the cursor; 0
    // when the stage has no decals.
    int32_t GetDecalQuads(float*& cursor) const;
    // The top of the miniature's box, 7 without one; the miniature, made on first use; the top of
    // the building's (the ruins' at stage 0) box and its largest ground extent, the block radius
    // without a mesh.
    float GetMarkerHeight() const;
    // The selection ring, once: the reach of the stage's first area buff, else for farms and forts
    // a ring just inside their reach; other buildings have none.
    void BuildRangeRing() override;
    // Where a caption of the size stands for the building: over its roof beyond its centre, or
    // with atBase at its foot toward the camera. objectPoint takes its projected ground point.
    void GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow* window, bool atBase, bool clamp, const RV3Vector& size,
                         RV3Vector* objectPoint) override;
    RV3EntityBase* GetMiniatureMesh() const;
    float GetMeshTopHeight();
    float GetMeshExtent();
    RV3EntityBase* GetMeshInstance(std::size_t which) const { return m_meshInstances[which].get(); }
    RV3EntityBase* GetFlagEntity() const { return m_flagEntity.get(); }
    RV3EntityBase* GetFlagSkeleton() const { return m_flagSkeleton.get(); }
    const gfx9::D3DXMATRIX& GetWorldMatrix() const { return m_worldMatrix; }
    const gfx9::D3DXMATRIX& GetFlagMatrix() const { return m_flagMatrix; }
    const std::array<float, 3>& GetMeshExtents() const { return m_meshExtent; }
    const RV3Color& GetTerrainLight() const { return m_terrainLight; }
    static void DrawMesh(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>& params);
    static void DrawFlag(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>& params);
    // ---- end of drawing ----

private:
    // The highlight the building is drawn with: the container's for a part that is no trade node
    // or whose container is under the mouse.
    float HighlightOf() const;
    // A building read from a saved game takes its sight, its patch and its terrain light again,
    // and one that stands alone joins its faction.
    void JoinWorldAsLoaded();

public:

protected:
    // The stage's effects and area buffs, which the tick starts. The area step runs every 0.05
    // days: brigades in range of the building keep and get the current stage's buffs; a shrine
    // also gives them to itself and to nearby forts and cities.
    virtual void UpdateParticles();
    virtual void UpdateAreaBuffs();
    virtual void UpdateShrineBuffs();

    // A stage effect runs: construction and destruction while that work was done lately, siege fire
    // above its threshold, a finished stage's effects at a whole stage.
    bool ParticleHolds(const KVBuildingParticleDef& def) const;
    // The command whose progress shows: the running one when its kind shows progress, else a
    // pending one that shows pending progress and was worked on recently; null when none.
    const KVEntityCommand* GetShownCommand() const;
    // The progress line shown for a command at a fraction.
    void FillProgressLine(KVProgressInfo& progress, const KVEntityCommand& command, float shown) const;
    // The building's status macro of a slot (made on first use) and its details macro, the
    // tooltip text.
    RV3MacroString& StatusMacro(int32_t slot);
    RV3MacroString& TooltipMacro();

    // Tick steps.
    void UpdateOwnBuffs();
    void UpdateTerrainLight();
    void CheckStageRange() const;
    // Posts a notice of this building to the message log.
    void PostMessage(int32_t kind, KVCmdObject* agent, int32_t category);
    // Asks the game to show a tutorial topic.
    virtual void ShowTip(int32_t topic) const;
    bool IsPlayer(int32_t faction) const;
    bool IsContained() const { return GetContainer().IsValid(); }

    // The current stage as a slot of the type: 0 without a type, -1 the ruins, k the type's stage k.
    int32_t CurrentStageSlot(const KVEntityBuildingType* type) const;
    // The stage of a slot of the type; null for slot 0 or one the type does not have.
    static const KVBuildingStage* StageInSlot(const KVEntityBuildingType* type, int32_t slot);

    // The area step reads these of every building at once, in one cache line: the type (the
    // entity's type seen as a building's, which a cast would find by walking its class on every
    // step), the position, the construction stage, the slot of the stage it buffed with, and the
    // starts and ends of the brigades it buffs and of its nearby regions.
    alignas(64) const KVEntityBuildingType* m_buildingType = nullptr;  // not owned
    RV3Vector   m_position;
    float       m_constructionStage = 1.0f;
    // The stage whose buffs the last area step handed out (a slot, 0 for none), taken back when
    // the stage has none left.
    int32_t     m_buffStageSlot = 0;
    // In one array: the area step walks every building's, where a list's nodes put each
    // entry in a cache line of its own.
    std::vector<BrigadeRef> m_buffedBrigades;
    // The regions within reach of the entrance, which the area steps look at.
    std::vector<KVPathRegion*> m_nearbyRegions;
    int32_t     m_nameIndex = 0;
    float       m_height = 0.0f;
    float       m_heading = 0.0f;
    float       m_randomPhase = 0.0f;
    RV3Vector   m_entrancePoint;
    RV3Vector   m_entranceDir{1.0f, 0.0f};
    bool        m_secondPass = false;
    bool        m_styleBit2 = false;
    std::array<float, 3> m_meshExtent{1.0f, 1.0f, 1.0f};
    float       m_burnLevel = 0.0f;
    float       m_activeBurnLevel = 0.0f;
    // Building, low-detail building, ruins and scaffold meshes.
    std::array<std::unique_ptr<RV3EntityBase>, 4> m_meshInstances;
    // Drawing state made on first use, also by the readers that pick the building on the map: it
    // changes nothing of play.
    mutable std::unique_ptr<RV3EntityBase> m_miniatureMesh;
    gfx9::D3DXMATRIX m_inverseHeadingMatrix{};
    gfx9::D3DXMATRIX m_flagMatrix{};
    std::unique_ptr<RV3EntityBase> m_flagEntity;
    std::unique_ptr<RV3EntityBase> m_flagSkeleton;
    std::list<ActiveParticle> m_activeParticles;
    RouteRef    m_tradeRoute;
    RV3Color    m_terrainLight{1.0f, 1.0f, 1.0f, 1.0f};
    RV3Color    m_terrainLightTarget{1.0f, 1.0f, 1.0f, 1.0f};
    bool        m_terrainLightBlending = false;
    float       m_terrainLightTime = 0.0f;
    bool        m_worldMatrixDirty = false;
    gfx9::D3DXMATRIX m_worldMatrix{};
    float       m_effectTimer = 0.0f;
    BrigadeRef  m_exitBrigade;
    KVObjectWatcher* m_buildQuestSubTask = nullptr;  // not owned; the quest system sets it
    // The path region at the entrance (none when none holds it).
    KVPathRegion* m_region = nullptr;  // not owned
    // The world patch under the position.
    KVWorldPatch* m_patch = nullptr;  // not owned
    mutable RV3MacroString m_titleMacro;
    // The status line's macros, one per slot.
    static constexpr std::size_t kStatusSlots = 16;
    std::unique_ptr<std::array<RV3MacroString, kStatusSlots>> m_statusMacros;
};
