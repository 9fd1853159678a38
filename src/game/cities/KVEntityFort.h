#pragma once
// A fort: a building that holds a garrison of brigades and a food store, defends itself with one
// turret on its wall, and owns two trade-node buildings (one for land, one for water routes)
// through which trade routes reach it. Its definition (class "fort", code Fort) adds, each key
// keeping its default when absent:
//   "unitcapacity"                  int                40
//   "tradenode1ent", "tradenode2ent" entity references the land and water node buildings
//   "turretent"                     entity reference   the turret (none: the fort has no turret)
//   "turretpos"                     three floats       the turret's place (x, up, z) in the model
// and always has eight portrait slots, whatever "numportraits" says.

#include <array>
#include <cstdint>
#include <list>
#include <memory>

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityTurret.h"

class RV3EntityManager;

class KVEntityFortType : public KVEntityBuildingType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("Fort");
    static constexpr int32_t kPortraitSlots = 8;

    KVEntityFortType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityFortType() override;

    bool IsA(uint32_t classId) const override { return classId == kClassId || KVEntityBuildingType::IsA(classId); }
    std::unique_ptr<RV3EntityBase> CreateInstance() override;

    // Once the entity files have loaded: raises "Turret entity not found: %s, %s" for the first fort
    // type whose "turretent" names a turret type the manager lacks, so that no fort of it is made
    // only to fail on every tick.
    static void CheckTurretEntities(const RV3EntityManager& entities);

    int32_t GetUnitCapacity() const { return m_unitCapacity; }
    const std::array<RV3EntityTypeKey, 2>& GetTradeNodeEntities() const { return m_tradeNodeEntities; }
    const RV3EntityTypeKey& GetTurretEntity() const { return m_turretEntity; }
    const std::array<float, 3>& GetTurretPos() const { return m_turretPos; }

private:
    int32_t                         m_unitCapacity = 40;
    std::array<RV3EntityTypeKey, 2> m_tradeNodeEntities;
    RV3EntityTypeKey                m_turretEntity;
    std::array<float, 3>            m_turretPos{};
};

class KVEntityFort : public KVEntityBuilding {
public:
    using BuildingRef = RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>;

    // Panel rows of the fort.
    static constexpr int32_t kRowConstruction = 16;
    static constexpr int32_t kRowHitPoints = 28;
    static constexpr int32_t kRowUnits = 29;
    // The gauge's style.
    static constexpr int32_t kHitPointBar = 10;
    // Below this much food the fort counts as out of supply.
    static constexpr float kFoodFloor = 0.45f;

    explicit KVEntityFort(RV3App* app, KVEntityFortType* type = nullptr);
    ~KVEntityFort() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeFort || KVEntityBuilding::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeFort; }
    // The building's reset, then no volley yet and stockpile level 0.
    void Reset() override;
    // The habitation's siege work and the garrison's volley, the building's tick, the trade nodes,
    // upkeep, food cap and the "nosupply" buff, the turret and the sight the garrison gives.
    void Think() override;
    using RV3EntityBase::Think;
    // Under attack while its turret had a target within the last two days.
    bool IsUnderAttack() const override;

    // The habitation's and command object's answers.
    float GetSupplyCapacity() const override;
    float GetSightRadius() const override { return m_sightRadius; }
    std::wstring GetKindName() const override;
    uint32_t GetMaxGarrison() const override;
    float GetMaxHitPoints() const override;
    float GetGarrisonFill() const override;
    float GetFiringRate() const override;
    // The turret when it is live and ready to shoot, else null.
    KVEntityTurret* GetTurret() const override;
    int32_t GetMaxRoutes() const override { return 2; }
    bool BelongsToFaction(int32_t faction) const override { return KVCmdObject::BelongsToFaction(faction); }
    // The command object's, then food moves from the object into the store up to its capacity and
    // the garrison is counted again.
    void AddContained(const Ref& object) override;
    // The command object's, then the garrison is counted again.
    void RemoveContained(uint32_t id) override;
    // Unless quietly (mode 3), every node's route is cut; then the building's capture.
    void Capture(int32_t faction, int32_t mode) override;
    // The node whose live route has an end or node of that ID.
    void GetRoute(RouteRef& out, int32_t objectId) override;
    int32_t ListRoutes(KVTradeRoute** out, int32_t max) override;
    // The unrouted node of that kind (water or land) whose entrance lies nearest to the point;
    // none while unfinished.
    Ref FindNearestRouteNode(const RV3Vector& point, bool water) override;

    // Commands and panels.
    void GetCommands(std::vector<CommandEntry>& list) override;
    // Construction is the building's: ruins and a rising fort take it until the last stage
    // stands, or no fort could ever be built up. Pulling down is the building's too: the first
    // blow leaves the fort short of whole, and refusing an unfinished fort there would end every
    // pulling down at its first blow.
    int32_t GetEnterAvailability() const override { return UnfinishedOr(KVEntityCommandType::kErrNone); }
    int32_t GetPanelEntry(int32_t index) const override;
    int32_t GetPanelEntryCount() const override { return m_constructionStage == 0.0f ? 0 : 2; }
    int32_t GetPortraitCount() const override { return m_constructionStage < 1.0f ? 1 : 2; }
    // Hit points (kind 28) over the maximum, held within 0 to 1.
    float GetStatGauge(int32_t kind, int32_t& barCell) const override;
    RV3MacroString* GetStatusText(int32_t kind, int32_t slot) override;
    RV3MacroString* GetDetailsText(int32_t kind) override;

    // The saved "supplylevel" after the building's fields.
    void VisitSavedKind(KVSavedFields& fields) override;
    // The building's record; maps before version 31 raise "Legacy file format is no longer valid.".
    // The map's two node records are applied by the map load through SetTradeNode.
    int32_t LoadFromMap(const KVMapFile::Building& record, uint32_t version, bool flag) override;

    // The node building of the index (0 land, 1 water), made and listed by the map load, placed at
    // the offset from the fort with that height and heading, built, and standing in the fort's region.
    void SetTradeNode(int32_t index, const BuildingRef& node, float dx, float dz, float heading, float height);
    const std::array<BuildingRef, 2>& GetTradeNodes() const { return m_tradeNodes; }
    const KVEntityTurret::TurretRef& GetTurretRef() const { return m_turret; }
    // Makes, places, raises and supplies the turret, or takes it away when the fort is unfinished
    // or empty; immediate sets its height at once.
    void UpdateTurret(bool immediate);
    float GetLastVolleyTime() const { return m_lastVolleyTime; }

    const KVEntityFortType* GetFortType() const;

private:
    int32_t UnfinishedOr(int32_t code) const {
        return m_constructionStage < 1.0f ? KVEntityCommandType::kErrUnfinished : code;
    }
    void UpdateTradeNodes();
    void UpdateSupply(float dt);
    void UpdateSight();
    void RemoveTurret();
    void CreateTurret();
    float GetStageHitPoints() const;

    float                     m_lastVolleyTime = 0.0f;
    float                     m_lastTurretTargetDay = 0.0f;
    float                     m_sightRadius = 0.0f;
    std::array<BuildingRef, 2> m_tradeNodes;
    std::list<Ref>            m_panelBrigades;
    KVEntityTurret::TurretRef m_turret;
};
