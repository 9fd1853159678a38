#pragma once
// A city of the map: a habitation with its building parts, walls and gates,
// garrison, population and home brigades. The game makes the cities at its
// map load through its city maker (this class unless a test sets another,
// KVGame::SetCityMaker; a map with cities in a game without one is refused),
// each with its parts (trade nodes join the game's buildings, the others its
// city parts), its path region and its dummy brigades. When the map is
// finished each city finds its nearby world patches and its sight, caches its
// entrances (CacheEntrances: towers, wall pieces, arcs, gate exits) and joins
// its named map region.
//
// The entrance and exit questions, the nearest wall point and the wall path
// are in KVCity.cpp; the wall loft, towers, dust and the turrets that follow
// the wall level in KVCityWalls.cpp; the other concerns in the KVCity*.cpp
// files beside it.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/map/KVMapFile.h"
#include "game/cities/KVHabitation.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"

class KVBrigade;
class KVBrigadeType;
class KVEntityBuilding;
class KVEntityCommand;
class KVEntityTurret;
class KVMapRegion;
class KVRenderList;
class RV3EntityMesh;
class RV3MacroString;
class RV3Shader;
class RV3ShaderParam;
struct KVProgressInfo;
class KVWorldPatch;
class RV3XMLTree;
class KVSavedFields;
class KVPathRegion;
class KVWorldContext;
class RV3EntityBase;
class RV3EntityLoftMesh;
class RV3SoundHandle3D;

class KVCity : public KVHabitation {
public:
    // The record's start values; draws two numbers from the C library
    // generator, the rebel threshold's before the drawing rotation's.
    explicit KVCity(RV3App* app);
    ~KVCity() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeCity || KVHabitation::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeCity; }
    // The name scripts and plates find the city by: its script name.
    virtual const std::string& GetName() const { return GetScriptTag(); }
    // The most units the city holds (its panel's "%MAXUNITS%"); a city of 9
    // or more shows the large icon on the strategy map.
    virtual uint32_t GetMaxUnitCount() const { return 0; }

    // Home brigades and the city's ground, which brigades changing home and measuring their
    // distance to it read.
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    // The brigades whose home the city is, in the order they made it so.
    std::list<BrigadeRef>& GetHomeBrigades() { return m_homeBrigades; }
    const std::list<BrigadeRef>& GetHomeBrigades() const { return m_homeBrigades; }
    // The city touches water: ships may call it home.
    bool IsCoastal() const { return m_coastal; }
    void SetCoastal(bool coastal) { m_coastal = coastal; }
    // The map region the city's ground covers; null when the map gave it none.
    const KVMapRegion* GetMapRegion() const { return m_mapRegion; }
    void SetMapRegion(const KVMapRegion* region) { m_mapRegion = region; }
    // The lowest number free among the city's brigades of the brigade's type, 0 when all 15 are
    // taken; raises when the type uses no numbers or a home brigade holds a number past 14.
    virtual int32_t AssignBrigadeNumber(KVBrigade& brigade);

    // Recruits and supply, as brigades use them.
    // Adds recruits, never above ten for each native ("availablerecruits" against "totnatpop").
    void AddRecruits(float amount);
    // How well the city supplies a point: 1 at the city, falling linearly to 0.1 at 900 away and beyond.
    float GetSupplyReach(const RV3Vector& point) const;
    float GetAvailableRecruits() const { return m_availableRecruits; }
    float GetNativePopulation() const { return m_nativePopulation; }
    // Recruits the city may hold: ten for each native.
    float GetRecruitCapacity() const { return 10.0f * m_nativePopulation; }
    // Wall completion, 0 none to 1 whole; work on the walls starts them at a trace.
    float GetWalls() const { return m_walls; }
    void SetWalls(float walls) { m_walls = walls; }
    // Migrants settle while the natives are fewer than the population the city can hold ("maxpop").
    bool CanTakeSettlers() const { return m_nativePopulation < static_cast<float>(m_maxPopulation); }

    // ---- The city's record, its map form, geometry and walls ----
    using BuildingRef = RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>;
    using TurretRef = RV3PtrListIterTypes::tracked_iterator<KVEntityTurret>;
    using EntityRef = KVMapFile::EntityRef;
    // A corner of the wall ring, as an offset from the centre.
    struct OutlinePoint {
        float dx = 0.0f;
        float dz = 0.0f;
        float height = 0.0f;  // the ground under the wall
        bool  gate = false;
    };
    // A way through a gate: where a brigade stands outside it and which way it faces.
    struct Exit {
        RV3Vector  position;
        RV3Vector  direction;
        BrigadeRef brigade;  // the brigade leaving by it; empty when none
    };
    static constexpr float kGateExitWidth = 1.25f;

    // The map record, without its building parts and dummy brigades, which
    // the game makes and hands over (AddBuildingPart, LoadDummyBrigades):
    // names, ID, place, region, flags, the wall's meshes and ring; then the
    // radius. Raises "Name string doesn't exist for city: %s" for a name key
    // without a name text.
    void LoadFromMap(const KVMapFile::City& record, uint32_t version);
    // A building part the game made for the city's record: it joins
    // `buildings`, and one that is no trade node adds its stage count to the
    // residential capacity.
    void AddBuildingPart(KVEntityBuilding& part, const BuildingRef& ref);

    // Geometry.
    // The largest distance of a corner from the centre.
    void ComputeRadius();
    // The world patches' regions around the city, for what it sees near it;
    // without a path region only a debugger line.
    void BuildNearbyRegionList();
    // Inside the city's path region, or without one inside the ring moved
    // outward by the margin.
    bool ContainsPoint(const RV3Vector& point, float margin) const;
    // The way in or out nearest the point: over the region's edges for
    // water, an unwalled city or when forced, else through the gates'
    // exits. False when there is none (the outputs keep what they held).
    bool FindEntrancePoint(const RV3Vector& point, RV3Vector& position, RV3Vector& direction, int32_t& exitIndex,
                           bool water, bool forceEdges) const;
    // The entrance point for the side, as an offset from the centre.
    RV3Vector GetApproachPoint(const RV3Vector& point, bool water) const;
    RV3Vector GetApproachPoint(const RV3Vector& from, const KVEntityCommand*, bool water) const override {
        return GetApproachPoint(from, water);
    }
    // The exit toward the target; raises "Could not find exit for city ..." when none.
    ExitPosition GetExitPosition(const RV3Vector& toward, bool water) override;
    // The brigade given the exit is still leaving by it; one that has left is forgotten.
    bool IsExitInUse(int32_t index);
    void SetExit(int32_t gate, const BrigadeRef& brigade) override;
    // The wall point a besieger at the point stands at: (x, z, height).
    RV3Vector3D GetNearestWallPoint(const RV3Vector& point) const;
    // The wall ring as one line segment per edge, appended to the loft's path.
    void BuildWallPath(RV3EntityLoftMesh& loft) const;
    RV3Vector GetPosition() const override { return m_position; }
    RV3Vector GetPosition2D() const { return m_position; }
    // The way the first gate looks out; positive infinity without a gate.
    float GetHeading() const override;
    // The city's radius and 2 more.
    float GetFrustumRadius() const override { return m_radius + 2.0f; }
    // The centre 2.0 above the ground, in the engine's axis order.
    RV3Vector3D GetPosition3D(int32_t a, int32_t b) override;
    int PositionSound(RV3SoundHandle3D& sound) override;
    float GetRadius() const { return m_radius; }
    // A route may start at each building part.
    int32_t GetMaxRoutes() const override { return static_cast<int32_t>(m_buildings.size()); }

    // Walls.
    // Tower places, wall pieces, turret arcs, gate directions and exits
    // from the ring; the game calls it once the map and its regions are read.
    void CacheEntrances();
    // The drawables of the wall and towers at the current wall level.
    int32_t BuildRenderCaches(int32_t detail);
    // The wall loft, towers, dust and turrets follow `walls`; with loading
    // the turrets stand at full height at once.
    void SetWallLevel(bool loading);
    // Takes every turret out of the game and empties the slots.
    void RemoveTurrets();

    const std::vector<OutlinePoint>& GetOutline() const { return m_outline; }
    void SetOutline(std::vector<OutlinePoint> outline) { m_outline = std::move(outline); }
    const std::vector<Exit>& GetExits() const { return m_exits; }
    const std::vector<gfx9::D3DXMATRIX>& GetTowerTransforms() const { return m_towerTransforms; }
    const std::vector<float>& GetTowerArcs() const { return m_towerArcs; }
    const std::vector<RV3Vector>& GetGateDirections() const { return m_gateDirections; }
    const std::vector<gfx9::D3DXMATRIX>& GetWallPieceTransforms() const { return m_wallPieceTransforms; }
    const std::vector<TurretRef>& GetTurrets() const { return m_turrets; }
    const std::list<BuildingRef>& GetBuildingParts() const { return m_buildings; }
    uint32_t GetResidentialCapacity() const { return m_residentialCapacity; }
    KVPathRegion* GetPathRegion() const { return m_region; }
    KVPathRegion* GetHeldRegion() const override { return m_region; }
    KVPathRegion* GetSiegeDummyRegion() const override { return m_region; }
    void SetPathRegion(KVPathRegion* region) { m_region = region; }
    const std::vector<KVPathRegion*>& GetNearbyRegions() const override { return m_nearbyRegions; }
    int32_t GetNameIndex() const { return m_nameIndex; }
    uint32_t GetMapId() const { return m_mapId; }
    // The map's two render flags: the first draws a second colour pass and is style bit 1 of what
    // the renderer gets, the second is style bit 2.
    bool HasSecondPass() const { return m_secondPass; }
    bool HasStyleBit2() const { return m_styleBit2; }
    const EntityRef& GetWallMesh() const { return m_wallMesh; }
    const std::array<EntityRef, 2>& GetTowerMeshes() const { return m_towerMeshes; }
    RV3EntityLoftMesh* GetWallLoft() const { return m_wallLoft.get(); }
    RV3EntityLoftMesh* GetWallLoftBuilding() const { return m_wallLoftBuilding.get(); }
    float GetWallStepFraction() const { return m_wallStepFraction; }
    const std::vector<std::unique_ptr<RV3EntityBase>>& GetTowerObjects() const { return m_towerObjects; }
    RV3EntityBase* GetActiveTowerObject() const { return m_activeTowerObject.get(); }
    RV3EntityBase* GetActiveTowerDust() const { return m_activeTowerDust.get(); }
    RV3EntityBase* GetWallDust() const { return m_wallDust.get(); }
    uint32_t GetActiveTowerIndex() const { return m_activeTowerIndex; }
    float GetActiveTowerProgress() const { return m_activeTowerProgress; }
    bool IsCached() const { return m_cached; }

private:
    void CacheGateExit(const RV3Vector& gate, const RV3Vector& inward, const KVWorldContext* world);
    bool EnsureWallLoft(std::unique_ptr<RV3EntityLoftMesh>& loft);
    void UpdateTowers(std::size_t built);
    void UpdateTurretSlots(bool loading);
    TurretRef MakeTurret(std::size_t corner);
    static bool IsOfType(const RV3EntityBase& entity, const EntityRef& ref);

public:
    // ---- end of the record, map form, geometry and walls ----

    // --- Supply, unrest, home brigades, capture (KVCitySupply/Unrest/Think/HomeBrigades/Capture.cpp) ---
    using CityRef     = RV3PtrListIterTypes::tracked_iterator<KVCity>;
    static constexpr uint32_t kFlagAIControl = 1;
    static constexpr uint32_t kFlagRebelling = 4;
    static constexpr uint32_t kFlagDontRebel = 8;
    static constexpr uint32_t kFlagCapital   = 16;
    // Capture kinds: by force, by rebellion, handed to faction 0, silent.
    enum CaptureKind : int32_t { kCaptureForce = 0, kCaptureRebellion = 1, kCaptureAbandon = 2, kCaptureSilent = 3 };
    // Home brigades of one type are numbered 0 to 14.
    static constexpr int32_t kBrigadeNumbers = 15;
    // Supplies at or below this count as none: no garrison, the least firing rate.
    static constexpr float kOutOfSupply = 0.45f;

    // The per-tick update, in its fixed order of steps.
    void Think() override;
    void Reset() override;
    void SetPosition(const RV3Vector& position) { m_position = position; }

    // Supply capacity: a positive multiple of 50 the garrison capacity sets.
    float GetSupplyCapacity() const override;
    float GetSightRadius() const override;
    // Units the city can garrison: a multiple of 5 from its natives.
    uint32_t GetGarrisonCapacity() const;
    uint32_t GetMaxGarrison() const override { return GetGarrisonCapacity(); }
    // The ready turret whose last shot lies furthest back, the first of equals; null when none is ready.
    KVEntityTurret* GetTurret() const override;
    float GetMaxHitPoints() const override;
    // Tower volleys per day.
    float GetFiringRate() const override;
    float GetWallDefense() const;
    int32_t GetDailyIncome() const;
    // Burns supplies for the upkeep, caps them and keeps the out-of-supply buff.
    void UpdateSupply(float elapsed);
    // Recruits per day: the recruitment level's rate per native, raised by the natives' faction
    // type's bias and, in the player's hands, by the difficulty's.
    float GetRecruitRate() const;
    void UpdateRecruits(float days);
    // Residents shown on the building parts; 0 without house slots or room for anybody.
    float GetResidentCount() const;
    // Sets the stage of every building part from the resident count.
    void DistributeResidents();
    void UpdateBurning(float days);

    // Garrison a captor needs to keep the city calm, walled or not: a multiple of 5.
    uint32_t ComputeRequiredGarrison(bool walled) const;
    uint32_t GetRequiredGarrison() const;
    // The summed threat of the brigades stationed in the city, against the global threat table.
    float GetGarrisonThreat() const;
    // The unrest text (a game text) and its rich-text colour.
    void GetUnrestStatus(std::wstring& text, std::wstring& colour) const;
    // How strongly the player's brigades around would threaten the city, 0 to 1.
    void UpdateSiegeBalance();
    // The balance from the two sides' totals: supplies, daily use and threat of each, the attackers'
    // siege damage per day and the city's hit points; 0 when the attackers pose no threat.
    static float ComputeSiegeBalance(float defenderSupplies, float defenderUse, float defenderThreat,
                                     float attackerSupplies, float attackerUse, float attackerThreat,
                                     float siegeDamage, float hitPoints);
    bool IsUnderAttack() const override;
    // Unrest of a captured city grows while its garrison falls short; at the threshold it rebels.
    void UpdateRebellion(float days);

    // Flags and supplies as the saved game reaches them.
    bool GetDontRebel() const { return (GetFlags() & kFlagDontRebel) != 0; }
    void SetDontRebel(bool on) { SetFlag(kFlagDontRebel, on); }
    bool GetRebelling() const { return (GetFlags() & kFlagRebelling) != 0; }
    void SetRebelling(bool on) { SetFlag(kFlagRebelling, on); }
    bool IsCapital() const { return (GetFlags() & kFlagCapital) != 0; }
    // Makes the city its own faction's capital, or stops it being one.
    void SetCapital(bool capital);

    // The saved form (KVCitySaved.cpp): the habitation's part, then "walls", "wallsdefensemult",
    // "maxpop", "totnatpop", "availablerecruits", "burnlevel", "activeburnlevel", "hitpoints",
    // "dontrebel", "rebelling", "capital", "unrest", "supplies" and "supplylevel". Reading resets
    // the city first; it joins its faction and its sight, holds the walls to 1 and, after the
    // capital flag, shows its residents and rebuilds its walls for the level read.
    // One list (VisitSavedFields) writes and reads them.
    void Save(RV3XMLTree& element);
    void Load(const RV3XMLTree& element);
    void VisitSavedFields(KVSavedFields& fields);

    // Home brigades.
    void AddBrigade(const BrigadeRef& brigade);
    void RemoveHomeBrigade(uint32_t brigadeId);
    // A brigade of the faction's list, or of the captor's past it; null when the entity manager makes none.
    KVBrigade* CreateBrigade(uint32_t typeIndex);
    // Recruits the home brigades still need, less the progress they have made.
    float GetRecruitDemand() const;
    // A migrant brigade becomes a native: the contents count after it.
    uint32_t SettleMigrants(KVBrigade& migrant);
    void GetContainedBrigades(std::list<Ref>& out) const override;
    // An entering object hands over what supplies the city has room for.
    void AddContained(const Ref& object) override;

    // Capture and commands.
    // The command panel's pages and their nine buttons: the command's key, its availability code
    // and, on the build page, the brigade type index its command carries (-1 none).
    static constexpr int32_t kMainPage    = 1;
    static constexpr int32_t kBuildPage   = 4;
    static constexpr size_t  kButtonSlots = 9;
    struct CommandButton {
        std::string key;
        int32_t     code      = 0;
        int32_t     typeIndex = -1;
    };
    // Fills the page's buttons for the selection: its primary brigade (null when none) and how
    // many objects it holds. Other pages offer nothing.
    void GetCommands(int32_t page, const KVBrigade* primary, uint32_t selected, std::vector<CommandButton>& buttons) const;
    // The panel asks in the commandable object's form: the selection is the world's, its primary
    // brigade the first selected object when that is a brigade; a build button carries its type
    // index as the command's brigade index.
    void GetCommands(KVCommandPanelButtons& buttons, int32_t page) const override;
    void Capture(int32_t faction, int32_t kind) override;
    int32_t ExecuteCommand(KVEntityCommand* command) override;
    void AddCommandProgress(float amount, KVCmdObject* actor) override;
    // Builds or ruins the walls by a step of work.
    void AdvanceWallWork(float days, bool building, KVCmdObject* actor);

    uint32_t GetMaxPopulation() const { return m_maxPopulation; }
    void SetMaxPopulation(uint32_t population) { m_maxPopulation = population; }
    void SetNativePopulation(float population) { m_nativePopulation = population; }
    void SetAvailableRecruits(float recruits) { m_availableRecruits = recruits; }
    float GetWallsDefenseMult() const { return m_wallsDefenseMult; }
    void SetWallsDefenseMult(float mult) { m_wallsDefenseMult = mult; }
    uint32_t GetGarrisonCount() const { return m_garrison; }
    void SetGarrisonCount(uint32_t count) { m_garrison = count; }
    float GetUnrest() const { return m_unrest; }
    void SetUnrest(float unrest) { m_unrest = unrest; }
    float GetRebelThreshold() const { return m_rebelThreshold; }
    void SetRebelThreshold(float threshold) { m_rebelThreshold = threshold; }
    float GetSiegeBalance() const { return m_siegeBalance; }
    float GetNextSiegeCheck() const { return m_nextSiegeCheck; }
    void SetNextSiegeCheck(float day) { m_nextSiegeCheck = day; }
    float GetLastTurretTargetTime() const { return m_lastTurretTargetTime; }
    void SetLastTurretTargetTime(float day) { m_lastTurretTargetTime = day; }
    float GetBurnLevel() const { return m_burnLevel; }
    float GetActiveBurnLevel() const { return m_activeBurnLevel; }
    void SetBurnLevels(float burn, float active) { m_burnLevel = burn; m_activeBurnLevel = active; }
    void SetResidentialCapacity(uint32_t capacity) { m_residentialCapacity = capacity; }
    float GetUpkeepNow() const { return m_upkeep; }
    float GetSupplierTotal() const { return m_supplierTotal; }
    // The city's building parts, and the world patches near it, which sieges are counted over.
    std::list<BuildingRef>& GetBuildings() { return m_buildings; }
    std::vector<KVWorldPatch*>& GetNearbyPatches() { return m_nearbyPatches; }
    // The brigades the side panel shows, rebuilt on demand.
    const std::list<BrigadeRef>& GetPanelBrigades() const { return m_panelBrigades; }
    // Lists the contained brigades (GetContainedBrigades) into the side panel's list and out.
    void RebuildPanelBrigades(std::list<Ref>& listed);
    // Turns the shown selection panel's portrait row to the page that holds the brigade; nothing
    // while no scene shows a panel.
    void ScrollToBrigade(uint32_t brigadeId);
    // Its portrait row lists the brigades inside and its own abroad.
    void FillSidePanel(KVSelectionPanel& panel) override;
    KVObjectWatcher*& WallQuestTask() { return m_wallQuestTask; }

protected:
    // A game text as a message to fill; a kind may record what it posts.
    virtual std::unique_ptr<RV3XMLTree> MakeMessage(uint32_t text) const;
    // Fills a message's macro element with text (nothing when the message has no such element).
    static void FillElement(RV3XMLTree& message, const wchar_t* id, const std::wstring& text);
    void FillGotoAnchor(RV3XMLTree& message) const;
    // A text of the game's table.
    static std::wstring GameText(uint32_t index);
    void PostMessage(std::unique_ptr<RV3XMLTree> message, int32_t category) const;

private:
    void SetFlag(uint32_t flag, bool on) { SetFlags(on ? GetFlags() | flag : GetFlags() & ~flag); }
    // The type of the own faction's list at that index, or of the captor's past it; null when none.
    KVBrigadeType* FindBuildType(uint32_t typeIndex) const;
    void PostCaptureMessage(int32_t oldFaction, int32_t newFaction, int32_t kind) const;
    void WarnHomeless(int32_t kind) const;
    void ReleaseTradeRoutes();
    void PostBuildMessage(const KVBrigade& brigade) const;
    void FillMainPage(const KVBrigade* brigade, uint32_t selected, std::vector<CommandButton>& buttons) const;
    void FillBuildPage(std::vector<CommandButton>& buttons) const;

    float                      m_upkeep          = 0.0f;
    float                      m_supplyShortfall = 0.0f;
    float                      m_supplierTotal   = 0.0f;
    std::vector<KVWorldPatch*> m_nearbyPatches;  // the game's
    KVObjectWatcher*           m_wallQuestTask = nullptr;  // not owned
    // --- end of supply, unrest, home brigades, capture ---

public:
    // --- The panel's stat codes, icons and gauges, order availability and trade-route ends
    //     (KVCityInterface.cpp) ---
    // Gauge styles of the city's bars.
    static constexpr int32_t kHitPointGauge = 10, kSiegeGauge = 11, kRecruitGauge = 12;
    // Entries 0-9: hit points, garrison, unrest, siege balance, recruits, natives, then the four
    // supply stats; the panel shows the first six.
    int32_t GetPanelEntry(int32_t index) const override;
    int32_t GetPanelEntryCount() const override { return 6; }
    int32_t GetStatIcon(int32_t kind) const override;
    // Recruits against ten for each native, the siege balance, and hit points against the
    // maximum; a city without walls (no maximum) shows no hit-point gauge and 0.
    float GetStatGauge(int32_t kind, int32_t& barCell) const override;
    // Hit points, siege balance, recruits and supplies.
    uint32_t GetStatRows(std::array<RolloverBar, kRolloverBarCount>& entries) const override;
    // Walls may be built until they are whole, and pulled down while any stand.
    int32_t CanConstructDefences() override;
    int32_t CanDismantleDefences() override;
    // Brigades may go in, move into its supply range and unload into it whatever it holds: the
    // orders' own codes (the side, the brigade's kind and cargo) decide.
    int32_t CanBeEnteredBy(const std::list<Ref>& brigades) override;
    int32_t CanMoveSupplyRange() override;
    int32_t CanDropCargo() override;
    // A trade route being drawn is dropped once the city is no longer selected.
    void ProcessPendingCommand();
    // The building part with no route yet, a node of the kind (water or land), whose entrance lies
    // nearest to the point; the first of equals. Empty when none.
    void FindNearestRouteNode(RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>& out, const RV3Vector& point,
                              bool naval) override;
    // The route of a part that has an end or node of that object ID.
    void GetRoute(RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>& out, int32_t objectId) override;
    // The parts' routes in their order, at most max.
    int32_t ListRoutes(KVTradeRoute** out, int32_t max) override;
    std::wstring GetKindName() const override;
    // The player's city (any city while the player controls all) offers "createtraderoute" on a
    // right click, unless the object under the mouse is not a route end it may trade with.
    void GetContextCommand(KVCommandButtonInfo& command, int32_t& defaultSlot) override;
    // The selection ring, once: a full circle just inside the city's reach.
    void BuildRangeRing() override;
    // Where a caption of the size stands for the city: over its walls (the highest projected
    // outline point) in the close view, else beside its miniature; atBase puts it below the
    // lowest. objectPoint takes the mean projected point.
    void GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow* window, bool atBase, bool clamp, const RV3Vector& size,
                         RV3Vector* objectPoint) override;
    // The sound loops' levels while the city is discovered: 49 wall work in progress, 50 fire.
    float GetConditionValue(int code) override;
    // How much of an object sound class the city makes: the levels of those two loops for the
    // classes "construction" (49) and "buildingfire" (50), nothing of any other class.
    float GetSoundAmount(int32_t soundClass) override;
    // Writes the ground-decal quads of every part that is no trade node through the cursor; how
    // many quads it wrote.
    int32_t WriteGroundDecals(float*& cursor) const;
    // Drops the drawables of the parts, the towers and gates and the wall lofts (their geometry
    // first); the caches are built again when the city comes back into close view. 1.
    int32_t ReleaseRenderCaches();
    // --- end of the panel's values and trade-route ends ---

    // --- The city as a whole object: texts and drawing (KVCityTexts.cpp, KVCityDrawing.cpp) ---
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 7; }
    float GetFootprintRadius() const override { return m_radius; }
    // How far beyond its radius the city reaches brigades and piles: its selection ring.
    float GetInteractionRadius() const override { return 10.0f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = m_position; }
    float GetSpeed() const override { return 0.0f; }
    // Damage taken within that many days.
    bool IsInCombat(float within) const override { return within > GetDamageAge(); }
    // Text 3598 with the city's name.
    std::wstring GetDisplayName() const override;
    // The tooltip: name and description only while the fog hides the city, else its figures.
    RV3MacroString& FillTooltip();
    // That text with the city's own article when its name has one (else the cities' article),
    // completed with the command hints.
    RV3MacroString* GetTooltip(const KVSelectionPanel& panel, int32_t mode) override;
    // Rows 18 (recruits), 19 (population), 20 (intimidation), 21 (unrest), 28 (hit points) and 29
    // (garrison); the habitation's for the others.
    RV3MacroString* GetStatText(int32_t kind, int32_t row) override;
    RV3MacroString* GetDetailsText(int32_t kind) override;
    // Wall building and ruining show the share of the wall piece done.
    void GetProgressInfo(KVProgressInfo& progress) override;
    // The walls, towers, turrets, scaffolds and parts in close view; the miniature, contents and
    // cargo markers in the strategic view.
    void GetRenderObjects(KVRenderList& list) override;
    // The strategy-map miniature of the scene's two: the walled one once the walls are whole.
    RV3EntityMesh* GetMiniatureModel(const KVRenderList& list) const;
    // The record a drawable of the walls, towers and turrets draws with (the entry's owner): the
    // object matrix (none for the loft, which carries its own), the fade and the sink; a skinned
    // one names its skeleton.
    struct PartDraw {
        KVCity*              city = nullptr;
        bool                 hasMatrix = false;
        gfx9::D3DXMATRIX     matrix{};
        float                fade = 1.0f;
        float                sink = 0.0f;
        RV3EntityBase*       skeleton = nullptr;
        std::array<float, 2> offset{};
    };
    static void DrawMeshPart(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>& params);
    static void DrawSkinnedPart(void* owner, RV3EntityMesh* mesh, RV3Shader* shader,
                                const std::array<float, 3>& params);
    // Builds the caches in close view and hands the city's view to the parts, which release theirs.
    void ReleaseRenderCache() override;
    // How many cargo markers stand for an amount of cargo.
    static uint32_t CargoMarkerCount(float amount);
    // What the city is worth to its native faction, 0 to 1 (KVEntityFaction::GetCityValue); 0
    // without that faction.
    virtual float GetNativeValue() const;

private:
    // A captured city that may rise: captured from somebody, not kept calm by "dontrebel" and
    // not held by an ally.
    bool CanRebel() const;
    // The terrain light, highlight and burning the wall and tower drawables share.
    void SetPartConstants(std::vector<std::unique_ptr<RV3ShaderParam>>& globals) const;

public:
    // --- end of the whole object ---

private:
    std::list<BrigadeRef> m_homeBrigades;
    bool                  m_coastal = true;
    const KVMapRegion*    m_mapRegion = nullptr;  // the game's

protected:
    float m_availableRecruits = 50.0f;  // "availablerecruits"
    float m_nativePopulation  = 5.0f;   // "totnatpop"
    float m_walls             = 0.0f;   // "walls"

    // ---- The city's record (fields in the order of the map and saved forms' owner) ----
    bool        m_cached = false;
    bool        m_secondPass = false;
    bool        m_styleBit2 = false;
    uint32_t    m_mapId = 0;
    int32_t     m_nameIndex = 0;
    uint32_t    m_maxPopulation = 5;          // "maxpop"
    float       m_unrest = 0.0f;              // "unrest"
    float       m_rebelThreshold = 0.0f;
    float       m_wallsDefenseMult = 1.0f;    // "wallsdefensemult"
    float       m_lastVolleyTime = 0.0f;
    float       m_lastTurretTargetTime = 0.0f;
    float       m_burnLevel = 0.0f;           // "burnlevel"
    float       m_activeBurnLevel = 0.0f;     // "activeburnlevel"
    std::list<BrigadeRef>  m_panelBrigades;
    RV3Vector              m_position;
    std::list<BuildingRef> m_buildings;
    uint32_t    m_residentialCapacity = 0;
    float       m_shownResidents = 0.0f;
    float       m_targetResidents = 0.0f;
    std::vector<OutlinePoint> m_outline;
    EntityRef   m_wallMesh{"loftmesh", "WallWhiteTall"};
    std::unique_ptr<RV3EntityLoftMesh> m_wallLoft;
    std::unique_ptr<RV3EntityLoftMesh> m_wallLoftBuilding;
    float       m_wallStepFraction = 1.0f;
    std::vector<gfx9::D3DXMATRIX> m_towerTransforms;
    std::vector<gfx9::D3DXMATRIX> m_towerRotations;
    std::vector<float>            m_towerArcs;
    std::vector<RV3Vector>        m_gateDirections;
    std::vector<Exit>             m_exits;
    std::vector<gfx9::D3DXMATRIX> m_wallPieceTransforms;
    std::vector<gfx9::D3DXMATRIX> m_wallPieceRotations;
    std::array<EntityRef, 2>      m_towerMeshes{EntityRef{"objectmesh", "WallTower02"},
                                                EntityRef{"objectmesh", "Gate01"}};
    std::vector<std::unique_ptr<RV3EntityBase>> m_towerObjects;
    std::unique_ptr<RV3EntityBase> m_activeTowerObject;
    uint32_t    m_activeTowerIndex = 0;
    float       m_activeTowerProgress = 1.0f;
    std::unique_ptr<RV3EntityBase> m_activeTowerDust;
    std::unique_ptr<RV3EntityBase> m_wallDust;
    std::string m_turretClass = "turret";
    std::string m_turretType = "smalltowerturret";
    std::vector<TurretRef> m_turrets;
    float       m_radius = 0.0f;
    float       m_siegeBalance = 0.0f;
    float       m_nextSiegeCheck = 0.0f;
    gfx9::D3DXMATRIX m_randomRotation;
    gfx9::D3DXMATRIX m_randomRotationInverse;
    KVPathRegion*              m_region = nullptr;  // the game's
    std::vector<KVPathRegion*> m_nearbyRegions;
    // ---- end of the city's record ----
};
