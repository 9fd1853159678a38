#pragma once
// What world objects, world patches and the kinds of commandable objects need
// of the session they live in, declared here so that the world never names
// the session's class: the clocks, the object-ID registry and the lookups,
// the factions by index and their relations, the world patches, the tuning
// values of the globals table and the game phase. The session's game
// implements it and registers itself for its application; the world finds it
// by the application (Of), and without one (a tool's or a test's plain
// application) goes without.
// What reaches the interface (alerts, sounds, the camera, object tags) goes
// to the world-events sink it hands out.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/world/KVFrameTime.h"
#include "game/world/KVTuning.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPlateHost.h"
#include "game/world/KVObjectScheduler.h"
#include "rv3/core/RV3LooseQuadTree.h"
#include "rv3/core/RV3PtrList.h"

class KVBloodDecal;
class KVBrigade;
class KVCollisionManager;
class KVEntityCargoPile;
class KVEntityTerrainProp;
class RV3EntityMesh;
class KVCity;
class KVEntityBuilding;
class KVEntityFaction;
class KVEntityFactionRelation;
class KVFactionSide;
class KVCmdObject;
class KVEntityMissile;
class KVEntityTurret;
class KVEntityUnit;
class KVMapRegion;
class RV3EntityMesh;
class RV3StaticPoly;
class KVPathRegionGraph;
class KVPathSearch;
class KVPressurePlateManager;
class KVSettings;
class KVQuestManager;
class KVWorldEvents;
class KVWorldView;
class KVWorldObject;
class KVWorldPatch;
class KVSelectionRefresh;
class KVTradeRouteOrders;
class RV3App;
class RV3Shader;
class RV3StaticPoly;
class RV3TerrainEngine;
class RV3XMLTree;

class KVWorldContext : public KVPlateHost {
public:
    enum class GamePhase : int32_t { Intro = 0, ReadyCompanions = 1, Prelude = 2, Rurevuz = 3, Vidoduvi = 4, Game = 5 };

    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;
    using WorldObjectRef = RV3PtrListIterTypes::tracked_iterator<KVWorldObject>;
    // World objects by ID. Hashed, not sorted: a load finds every object its
    // document names here, and nothing walks the map in order.
    using ObjectIdMap = std::unordered_map<uint32_t, KVWorldObject*>;
    // The last ID each space handed out, by (AND mask, OR mask).
    using IdSpaceCursors = std::map<std::pair<uint32_t, uint32_t>, uint32_t>;
    using RegionTree = RV3LooseQuadTree<KVPathRegion>;
    // The path-region trees: regions with a water mesh (radius widened by
    // 3), regions open to movers, and every region for the world scene's display.
    enum RegionTreeIndex : uint32_t { kWaterRegionTree, kOpenRegionTree, kDisplayRegionTree, kRegionTreeCount };
    using FactionRelation = KVEntityFactionRelation;

    // The context registered for the application; null without an
    // application or without a registered context.
    static KVWorldContext* Of(const RV3App* app);
    // The process-wide registry behind Of, one context per application: a
    // session registers itself when it is made for an application and
    // withdraws as its destruction starts. A later registration for the same
    // application replaces the earlier, and withdrawing a context that was
    // replaced leaves its successor.
    static void Register(const RV3App* app, KVWorldContext* context);
    static void Withdraw(const RV3App* app, const KVWorldContext* context);

    // The clocks. The scaled game time runs at the time rate and stops while
    // paused: the calendar day and the calendar clock. The real clock and
    // frame time run with the wall clock, also while paused.
    // Days since the calendar's start, with fractions of a day.
    virtual float GetGameDay() const = 0;
    // Calendar days advanced since the session's start.
    virtual float GetCalendarClock() const = 0;
    // Real seconds since the session's start.
    virtual double GetRealClock() const = 0;
    // This frame's time: its real milliseconds, and the game time it advances
    // in milliseconds and in days (0 while paused).
    virtual const KVFrameTime& GetFrameTime() const = 0;

    // The object-ID registry; world objects enter and leave it themselves.
    virtual ObjectIdMap& GetObjectIds() = 0;
    virtual IdSpaceCursors& GetIdSpaceCursors() = 0;
    // The command object with that ID; empty when none.
    virtual CmdObjectRef FindCmdObject(uint32_t id) = 0;
    // A reference to the object from the list of its kind; empty for a kind
    // the session lists nowhere.
    virtual WorldObjectRef TrackWorldObject(KVWorldObject* object) = 0;
    // Objects showing a command preview.
    virtual std::list<CmdObjectRef>& GetPreviewList() = 0;
    // Drops the object of that ID, and every entry whose object is gone,
    // from the selection and the highlight.
    virtual void ForgetSelected(uint32_t id) = 0;
    // Makes the object the player's whole selection.
    virtual void SelectOnly(const CmdObjectRef& object) = 0;
    // The number of selected objects of the kind (an object type code, 0 any).
    virtual uint32_t CountSelected(int32_t kind) = 0;
    // The first selected object when it lives, else null.
    virtual KVCmdObject* GetFirstSelected() = 0;
    // The selection's refresh mask, which changes to the selected objects set.
    virtual KVSelectionRefresh& GetSelectionRefresh() = 0;
    virtual const KVSelectionRefresh& GetSelectionRefresh() const = 0;
    // The first live highlighted object of the kind (an object type code, 0 any); null when none.
    virtual KVCmdObject* GetFirstHighlighted(int32_t kind) = 0;
    // The player's selection in selection order; entries whose object is gone read empty.
    virtual const std::list<CmdObjectRef>& GetSelectedObjects() const = 0;

    // Factions, by their index in the session's list.
    virtual int32_t GetPlayerFactionIndex() const = 0;
    // True for the player's faction index, and for every index while debugging.
    virtual bool IsPlayerFaction(int32_t index) const = 0;
    // Null outside the list.
    virtual KVEntityFaction* GetFaction(int32_t index) const = 0;
    virtual std::vector<KVEntityFaction*>& GetFactions() = 0;
    // The faction of that index as the side a world object is on; null outside the list.
    virtual KVFactionSide* GetFactionSide(int32_t index) const = 0;
    // The record of two factions; raises "Invalid faction number (a, b)."
    // when either is not in the list.
    virtual FactionRelation& GetFactionRelation(uint32_t a, uint32_t b) = 0;
    // The first faction in index order allied with that one, written to ally when given; false
    // when it has no ally.
    virtual bool FindAllyOf(int32_t faction, int32_t* ally) = 0;
    // The relation of the two factions is an alliance; raises as GetFactionRelation does.
    virtual bool AreAllied(uint32_t a, uint32_t b) = 0;
    // Recruits a native raises per day at the chosen recruitment level, and what the chosen
    // difficulty adds to that for the player's cities.
    virtual float GetRecruitmentLevel() const = 0;
    virtual float GetPlayerRecruitingBias() const = 0;

    // Tuning and the state of play.
    // The globals table's constants; each 0 until the table is read.
    virtual const KVTuning& GetTuning() const = 0;
    virtual GamePhase GetGamePhase() const = 0;
    // The chosen difficulty as its number (casual 0, normal 1, expert 2).
    virtual int32_t GetDifficultyLevel() const = 0;
    // The player chose the high food production of farms.
    virtual bool IsFoodProductionHigh() const = 0;
    // The user's settings; null in headless runs.
    virtual KVSettings* GetSettings() const = 0;

    // The terrain and its world patches; without a terrain every point lies in no patch.
    virtual const RV3TerrainEngine* GetTerrain() const = 0;
    // The world patch at that grid cell; null when none.
    virtual KVWorldPatch* GetWorldPatch(uint32_t column, uint32_t row) const = 0;
    // Every world patch of the map, by its key (row * 65536 + column).
    virtual const std::unordered_map<uint32_t, KVWorldPatch*>& GetAllWorldPatches() const = 0;
    // The patch holding (x, z) and the index (row * n + column) of its cell in
    // an n x n division of the patch; cell coordinates are held between 0 and n.
    virtual int32_t GetPatchCell(float x, float z, uint32_t& column, uint32_t& row, int32_t& cell,
                                 uint32_t n) const = 0;
    // Queues the patch for the fog redraw and widens the redraw area by its texels.
    virtual void MarkWorldPatchDirty(KVWorldPatch& patch) = 0;
    // Queues the patch for the sight refresh.
    virtual void QueueSightPatch(KVWorldPatch& patch) = 0;
    virtual const RegionTree& GetRegionTree(RegionTreeIndex index) const = 0;
    // The path searches of movers; null until the map made it.
    virtual KVPathRegionGraph* GetPathRegionGraph() const = 0;

    // Lookups by ID, point and name, which pressure plates and scripts use (the region by ID and
    // the regions a circle reaches are the plate host's).
    // The first region of the point's world patch that holds the point; null when none.
    virtual KVPathRegion* FindPathRegionAt(const RV3Vector& point) const = 0;
    // The map region whose outline holds the point; null when none.
    virtual KVMapRegion* FindMapRegionAt(const RV3Vector& point) const = 0;
    // The player discovers the map region (see KVGame::DiscoverRegion).
    virtual void DiscoverRegion(KVMapRegion* region) = 0;
    // The first city of the game's list of that exact name; null when none.
    virtual KVCity* FindCityByName(const std::string& name) = 0;
    // The buildings and the cities of the game's quad trees whose rectangles meet the square of that
    // half size around the centre, into out (emptied first; the caller keeps its room between calls).
    virtual void QueryBuildingsInSquare(const RV3Vector& centre, float halfSize,
                                        std::vector<KVEntityBuilding*>& out) const = 0;
    virtual void QueryCitiesInSquare(const RV3Vector& centre, float halfSize, std::vector<KVCity*>& out) const = 0;
    // Cargo piles: the piles of the game's cargo-pile index by square, and
    // whether a point lies in a path region that a mover of those flags
    // may use, where a new pile may be placed.
    virtual void QueryCargoPilesInSquare(const RV3Vector& centre, float halfSize,
                                         std::vector<KVEntityCargoPile*>& out) const = 0;
    virtual bool IsGroundUsable(const RV3Vector& point, uint32_t moverFlags) const = 0;
    // The resource chip mesh of that digit (chip values 1, 2, 5 and 10 for
    // 0 to 3); null when it is missing.
    virtual RV3EntityMesh* GetResourceChipMesh(uint32_t digit) const = 0;
    // The colour of the strategy map's cargo markers; white until the game's globals give one.
    virtual std::array<float, 3> GetCargoMarkerColour() const { return {1.0f, 1.0f, 1.0f}; }
    // The first brigade of the game's list whose script tag is exactly the text; null when none.
    virtual KVBrigade* FindBrigadeByTag(const std::string& tag) = 0;

    // What the side panel lists of a brigade's group (0, 1 or 2), as the
    // interface last set it when it filled the panel; 0 before it ever did.
    // Brigades read it to tell which brigades may enter another.
    virtual int32_t GetSidePanelMode() const = 0;
    // A brigade that fills the side panel records the mode it shows.
    virtual void SetSidePanelMode(int32_t mode) = 0;
    // The world scene that draws the world this frame; null while none does.
    virtual KVWorldView* GetWorldView() const = 0;
    // The threat of one unit of each of the ten threat classes of brigades,
    // which the AI reads from the globals table; all 0 until it does. Path
    // requests weigh the brigades in the way by it.
    virtual const std::array<float, 10>& GetBrigadeThreatTable() const = 0;
    // The player's boundary; null when the scenario sets none.
    virtual const RV3StaticPoly* GetBoundary() const = 0;
    // The mesh of the bases that mark an object's contents; null until the
    // world scene makes it.
    virtual RV3EntityMesh* GetMiniatureBaseMesh() const = 0;

    // The game's pressure plates, which scripts add to.
    virtual KVPressurePlateManager& GetPressurePlateManager() = 0;
    // The game's own text for a command error code (an index of the game's
    // string table), which replaces the loaded one; false when it has none.
    virtual bool FindCommandErrorOverride(uint32_t code, uint32_t& textIndex) const = 0;

    // Faction a takes the current cost of its relation with b as the one it pays.
    virtual void AcceptTruceCost(uint32_t a, uint32_t b) = 0;

    // The class and type of the interface entity the globals name for a tag
    // piece (KVTagBase::Piece); empty names for none.
    virtual std::pair<std::string, std::string> GetTagPartType(uint32_t piece) const = 0;

    // Where the world's news for the player goes; null while nothing listens.
    virtual KVWorldEvents* GetWorldEvents() const = 0;

    // Units. Gives the unit an ID from the unit space and enters it in the game's list of units,
    // which owns it from then on, and enters it among the performers of its current action; a
    // tracked reference to its entry (empty for null).
    virtual RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> AddUnit(std::unique_ptr<KVEntityUnit> unit) = 0;
    // Erases the unit's entry from the list of units, which deletes it; nothing for a unit outside it.
    virtual void EraseUnit(KVEntityUnit& unit) = 0;
    // Dying units: killed units taken out of their brigades, whose bodies lie on the map while their
    // death plays out; the list of units still owns them, and an entry reads empty once its unit is
    // gone. An empty reference is not entered.
    virtual void AddDyingUnit(const RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>& unit) = 0;

    // Brigades. Appends the brigade to the game's brigade list, which owns it from then on; the
    // reference to its entry (a brigade listed already stays listed once; empty for null).
    virtual RV3PtrListIterTypes::tracked_iterator<KVBrigade> AddBrigade(KVBrigade* brigade) = 0;
    // Erases the brigade's entry (the reference AddBrigade gave) from the brigade list, which
    // destroys it; nothing for an empty reference.
    virtual void EraseBrigade(const RV3PtrListIterTypes::tracked_iterator<KVBrigade>& entry) = 0;
    // Gives a dropped cargo pile a fresh ID and appends it to the game's list of piles, which owns it.
    virtual RV3PtrListIterTypes::tracked_iterator<KVEntityCargoPile> AddCargoPile(KVEntityCargoPile* pile) = 0;
    // A camp fire lit at the ground point for a camped brigade: a prop of a type the globals' camp-fire
    // list draws at random, fading in with a random heading, in the game's terrain props, which own it;
    // empty when the list is empty or no prop is made.
    virtual RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp> LightCampFire(const RV3Vector& at) = 0;
    // Missiles and blood decals. Gives the missile an ID from the space of missiles and enters it in
    // the game's list of missiles, which owns it from then on; a tracked reference to its entry
    // (empty for null). The shooter launches it afterwards.
    virtual RV3PtrListIterTypes::tracked_iterator<KVEntityMissile> AddMissile(
        std::unique_ptr<KVEntityMissile> missile) = 0;
    // Turrets of city towers and forts. Gives the turret an ID from the space of missiles and enters
    // it in the game's turret list, which owns it from then on and fills its list reference; that
    // reference (empty for null). RemoveTurret erases the turret of the reference, deleting it;
    // nothing for an empty reference.
    virtual RV3PtrListIterTypes::tracked_iterator<KVEntityTurret> AddTurret(std::unique_ptr<KVEntityTurret> turret) = 0;
    virtual void RemoveTurret(const RV3PtrListIterTypes::tracked_iterator<KVEntityTurret>& turret) = 0;
    // Enters a decal in the game's list of blood decals, which owns it; a tracked reference to its
    // entry (empty for null).
    virtual RV3PtrListIterTypes::tracked_iterator<KVBloodDecal> AddBloodDecal(std::unique_ptr<KVBloodDecal> decal) = 0;
    // The brigade scheduler's bins, which brigades move between as their update priority changes.
    virtual KVObjectScheduler<KVBrigade>& GetBrigadeScheduler() = 0;
    // The terrain's interpolated height at the map point; 0 off the patches.
    virtual float GetTerrainHeight(float x, float z) const = 0;

    // Drawing. The shader buildings and terrain props ready their meshes for: "Buildings Low.shd"
    // while the city shader is set low, else "Buildings Bump.shd"; null without a shader manager
    // or when the file is nowhere.
    virtual RV3Shader* GetBuildingShader() const = 0;

    // The collision systems brigades form up in, and the quest system brigades tell of a change of
    // home; null while the session has none.
    virtual KVCollisionManager* GetCollisionManager() const = 0;
    virtual KVQuestManager* GetQuestManager() const = 0;

    // Makes a trade route between the two route nodes along the way-point
    // path searches (their references pass to it), which joins the game's
    // list of routes; the last argument is the route's build flag.
    virtual void CreateTradeRoute(uint32_t startNodeId, uint32_t endNodeId, std::list<KVPathSearch*> wayPoints,
                                  int32_t flag) = 0;
    // The creation of trade routes from commandable objects; null when the session makes none.
    virtual KVTradeRouteOrders* GetTradeRouteOrders() = 0;

    // News for the player: a tutorial topic's tip (shown once per game, and
    // not while the session has no game scene), and a line for the message
    // log with its category and flags, which it takes over (nothing without
    // a game scene).
    virtual void ShowTip(int32_t topic) = 0;
    virtual void AddLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t category, int32_t flags) = 0;

protected:
    KVWorldContext() = default;
    KVWorldContext(const KVWorldContext&) = delete;
    KVWorldContext& operator=(const KVWorldContext&) = delete;
    virtual ~KVWorldContext() = default;
};
