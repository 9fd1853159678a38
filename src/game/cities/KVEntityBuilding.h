#pragma once
// A building of any kind. Declared here is its construction stage, which
// pulling it down reads; the building's behaviour comes with the cities and
// buildings.

#include <list>
#include <string>
#include <vector>

#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVHabitation.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/types/RV3MacroString.h"

class KVBrigade;
class KVEntityBuildingType;
class KVTradeRoute;
class KVWorldPatch;
class RV3XMLTree;
struct KVBuildingStage;
struct KVProgressInfo;

class KVEntityBuilding : public KVHabitation {
public:
    explicit KVEntityBuilding(RV3App* app);
    ~KVEntityBuilding() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeBuilding || KVHabitation::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeBuilding; }

    // 0 before any building work.
    float GetConstructionStage() const { return m_constructionStage; }

    // What the strategy map's icon reads: the building's definition (none
    // shows no icon) and the red of its icon's colour, 0 to 1.
    virtual const KVEntityBuildingType* GetBuildingType() const { return nullptr; }
    virtual float GetMapColourValue() const { return 0.0f; }

    // Where brigades go in and come out; the radius of its definition's ground, which a brigade's
    // engagement distance is measured from (0 without a definition).
    const RV3Vector& GetEntrancePoint() const { return m_entrancePoint; }
    float GetTypeRadius() const;

    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    using RouteRef = RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>;

    // The record's fields and queries the operations below read.
    bool IsIdle() const override { return true; }
    bool IsInCombat(float) const override { return false; }
    int32_t GetMaxRoutes() const override { return 1; }
    RV3Vector GetPosition() const override { return m_position; }
    int32_t GetNameIndex() const { return m_nameIndex; }
    float GetBurnLevel() const { return m_burnLevel; }
    float GetActiveBurnLevel() const { return m_activeBurnLevel; }
    void SetBurnLevels(float burn, float active) {
        m_burnLevel = burn;
        m_activeBurnLevel = active;
    }
    const RouteRef& GetTradeRoute() const { return m_tradeRoute; }
    void SetTradeRoute(const RouteRef& route) { m_tradeRoute = route; }
    const std::list<BrigadeRef>& GetBuffedBrigades() const { return m_buffedBrigades; }
    bool IsUnderConstruction() const { return m_constructionStage > 0.0f && m_constructionStage < 1.0f; }
    // The type's number of stage records.
    int32_t GetStageCount() const;
    // The stage record the stage selects: the ruins' at 0.
    const KVBuildingStage* GetCurrentStage() const;
    // The largest buff range of the current stage; 0 without buffs.
    float GetStageBuffRange() const;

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
    // Whether the building offers a new route now: the player's own (or
    // every faction while debugging), built, a trade node without a route,
    // and a route end for the highlighted object when there is one.
    bool OffersTradeRoute() const;
    // Whether a and b (each taken at its container when contained) are two
    // different route ends of one faction: forts, cities and trade-node buildings.
    static bool CanTradeBetween(KVCmdObject* a, KVCmdObject* b);
    // The command error a route from this building to the other gets; 0 when
    // it may be built.
    int32_t CheckTradeRoute(KVEntityBuilding& other);
    // The building is its own only route node: itself when it is a node of
    // that kind (water or land) without a route yet, else empty.
    Ref FindNearestRouteNode(bool water);
    // The route when one of its ends or nodes has the ID.
    void GetRoute(RouteRef& out, int32_t objectId) override;
    int32_t ListRoutes(KVTradeRoute** out, int32_t max) override;

    // Texts, each a macro string of the game's table.
    // The title macro at the map name, else the type's article; raises when
    // the type has no article.
    RV3MacroString& GetTitle();
    // The title macro as the display name: the type's name (its ruins' at
    // stage 0) with the map name as "%NAME%".
    RV3MacroString& GetDisplayName();
    // The status row of a kind (16: construction) in the slot's shared macro, and the shared details
    // text; null for a kind the building does not show.
    virtual RV3MacroString* GetStatusText(int32_t kind, int32_t slot);
    virtual RV3MacroString* GetDetailsText(int32_t kind);
    // The progress line of construction and dismantling.
    virtual void GetProgressInfo(KVProgressInfo& progress);
    // Notices for the message log, the texts' (kind: KVEntityBuildingType::Message), parsed from the
    // type's text into a new tree the caller owns, with the building's names filled in.
    virtual RV3XMLTree* MakeMessage(RV3XMLTree* output, int32_t kind, KVCmdObject* agent);

protected:
    // The stage's area buffs, which the tick starts every 0.05 days: brigades
    // in range of the building keep and get the current stage's buffs; a
    // shrine also gives them to itself and to nearby forts and cities.
    virtual void UpdateAreaBuffs();
    virtual void UpdateShrineBuffs();

    // The command whose progress shows: the running one when its kind shows progress, else a
    // pending one that shows pending progress and was worked on recently; null when none.
    const KVEntityCommand* GetShownCommand() const;
    // The progress line shown for a command at a fraction.
    void FillProgressLine(KVProgressInfo& progress, const KVEntityCommand& command, float shown) const;
    // The shared status macro of a slot and the shared details macro.
    static RV3MacroString& StatusMacro(int32_t slot);
    static RV3MacroString& TooltipMacro();

    float     m_constructionStage = 0.0f;
    RV3Vector m_entrancePoint;

    int32_t               m_nameIndex = 0;
    RV3Vector             m_position;
    float                 m_height = 0.0f;
    float                 m_heading = 0.0f;
    RV3Vector             m_entranceDir{1.0f, 0.0f};
    float                 m_burnLevel = 0.0f;
    float                 m_activeBurnLevel = 0.0f;
    RouteRef              m_tradeRoute;
    std::list<BrigadeRef> m_buffedBrigades;
    // The world patches whose brigades the area buffs look at.
    std::vector<KVWorldPatch*> m_nearbyPatches;  // not owned
    // The buffs the last area step handed out, taken back when the stage has none left.
    const KVBuildingStage* m_buffStage = nullptr;  // the type's
    RV3MacroString        m_titleMacro;
};
