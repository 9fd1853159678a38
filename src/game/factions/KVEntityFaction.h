#pragma once
// A faction of the session. Commandable objects know a faction by its index
// in the game's faction list and write it by its type's name. It keeps the
// cities, buildings and brigades that belong to it, its daily ledger and the
// population totals its holdings recount keeps, whether the player has met it,
// and its turn of the think; the relation of two factions is one
// FactionRelation of the game's table.
//
// The think's update of the AI goals and the goals it gives idle task forces
// read the goals' kinds, so the faction reaches them through KVFactionAI, which
// the AI implements and whoever makes the faction hands it.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/factions/KVEntityFactionRelation.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/world/KVFactionSide.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldLink.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/entities/RV3EntityBase.h"

class KVAIGoal;
struct KVAIForceSelection;
class KVAIPlanManager;
class KVAISession;
class KVFactionAI;
class KVFactionTaskForce;
class KVBrigade;
class KVBrigadeType;
class KVCity;
class KVEntityBuilding;
class KVSavedFields;
class KVWorldContext;
class KVTagBase;
class RV3TextureResource;
class RV3EntityManager;
class RV3XMLTree;

class KVEntityFaction : public RV3EntityBase, public KVFactionSide {
public:
    using FactionRelation = KVEntityFactionRelation;

    using CityRef     = RV3PtrListIterTypes::tracked_iterator<KVCity>;
    using BuildingRef = RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>;
    using BrigadeRef  = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    // The faction's brigades by object ID.
    using BrigadeMap = std::unordered_map<uint32_t, BrigadeRef>;

    explicit KVEntityFaction(KVEntityFactionType* type);
    ~KVEntityFaction() override;

    KVEntityFactionType* GetType() const override { return static_cast<KVEntityFactionType*>(m_type); }

    // The faction's place in the game's faction list.
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    // The faction's name: its entity type's name.
    const std::string& GetTypeName() const override;
    // The name the player reads: the TITLE text of its type's article; a
    // faction whose article has none raises "Faction name not found: %s".
    std::wstring GetName() const;
    // The key of its type's encyclopedia article; empty without one.
    const std::string& GetArticleKey() const;

    // Gold per day the faction has whatever it holds (saved as "baseincome").
    int32_t GetBaseIncome() const { return m_baseIncome; }
    void SetBaseIncome(int32_t income) { m_baseIncome = income; }
    // Totals of the last holdings recount, each clamped to the 32-bit range.
    int32_t GetIncome() const { return m_income; }
    int32_t GetExpenses() const { return m_expenses; }
    // How far the expenses exceed the income, 0 to 1, as of the last recount.
    float GetDeficitRatio() const { return m_deficitRatio; }
    // The same recount by source, an income and an expense each, in the order of BudgetSource.
    enum BudgetSource : uint32_t {
        kBudgetBase, kBudgetCity, kBudgetMine, kBudgetWatch, kBudgetShrine, kBudgetSupply, kBudgetTruce,
        kBudgetAlliance, kBudgetNative, kBudgetAllied, kBudgetMerc, kBudgetSourceCount
    };
    using Budget = std::array<std::array<int32_t, 2>, kBudgetSourceCount>;
    const Budget& GetBudget() const { return m_budget; }
    // Natives of the cities it owns, and of the cities it holds captured.
    uint32_t GetOwnCityPopulation() const { return m_ownCityPopulation; }
    uint32_t GetHeldCityPopulation() const { return m_heldCityPopulation; }
    // Recounts the faction's cities, buildings, brigades, trade routes and
    // relations into the ledger and its totals. A city or building listed
    // here that the faction does not control, or a route whose start is gone,
    // raises and leaves the ledger partly rebuilt.
    virtual void RecalculateHoldings();
    // The faction's per-frame think: on its turn one bookkeeping phase, then
    // its AI goals, a few idle brigades and one goal-less task force.
    void Think(float frameMs) override;
    // The phase of the faction's turn, 0 to 4.
    int32_t GetThinkPhase() const { return m_thinkPhase; }
    // The next phase; after the last the turn passes to the next faction.
    void AdvanceThinkPhase();
    // The turn's phases after the holdings recount.
    void CapSupplyStock();
    void UpdateMilitaryThreat();
    void UpdateIntimidation();
    void UpdatePlayerRelation();
    // Supplies in the faction's cities and buildings, as phase 1 last summed them.
    float GetStoredSupplies() const { return m_storedSupplies; }
    // The threat of the faction's brigades as phase 2 last summed it; -1 until it has.
    float GetMilitaryThreat() const { return m_militaryThreat; }
    void SetMilitaryThreat(float threat) { m_militaryThreat = threat; }
    // The game day of the last intimidation update.
    float GetLastIntimidationDay() const { return m_lastIntimidationDay; }
    // The AI that updates the faction's goals (not owned); null: the goals stand still.
    KVFactionAI* GetAI() const { return m_ai; }
    void SetAI(KVFactionAI* ai) { m_ai = ai; }

    // How far the faction has outgrown what it can hold, 0 to 1; its brigades' morale aims lower by it.
    float GetOverextension() const { return m_overextension; }

    // What its ships' contact damage is scaled by: crush damage takes (1 - F) x 0.75 + 0.25 of its
    // full value.
    float GetDamageFactor() const { return m_damageFactor; }
    // What a ranged attack's cooldown adds half of, in days.
    float GetFiringDelay() const { return m_firingDelay; }

    // The player has met the faction (saved as "discovered").
    bool IsDiscovered() const override { return m_discovered; }
    // Whether the diplomacy list shows the faction's details; kept while the game runs, not saved.
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    // The player meets the faction: marks it met and, with a game scene, posts
    // the first-contact caption and log line. Faction 0 is never met.
    void Meet() override;
    // The faction's defence manager keeps an enabled target record for the
    // object of that ID; false while the faction has no defence manager.
    bool IsDefenseTarget(uint32_t objectId) const override;
    // The faction's name as an adjective: its article's adjective text;
    // raises "Faction adjective not found: %s" without one.
    std::wstring GetAdjective() const;
    // The interface colour of its type; (1, 1, 1, 0) without a type.
    RV3Color GetInterfaceColour() const override;

    // Above 0 while the faction cannot pay its upkeep; its brigades then show "unpaid".
    float GetUnpaidUpkeep() const { return m_unpaidUpkeep; }

    // What belongs to the faction: its cities and buildings (no two with the
    // same ID) and its brigades.
    std::list<CityRef>& GetCities() { return m_cities; }
    const std::list<CityRef>& GetCities() const { return m_cities; }
    std::list<BuildingRef>& GetBuildings() { return m_buildings; }
    BrigadeMap& GetBrigades() { return m_brigades; }
    // The brigade types its cities build, in the order of the build buttons.
    std::vector<KVBrigadeType*>& GetBrigadeTypes() { return m_brigadeTypes; }

    // --- What cities change in their faction ---
    // Recomputes the population totals over the faction's cities: those it
    // owns, and those of other factions it holds.
    virtual void RecountTotals();
    // Adds a city, brigade or building to the faction's list of its kind, or
    // takes it out (by ID; none is no error); other kinds are not kept. The
    // object's sight patches are refreshed either way.
    virtual void AddObject(const KVCmdObject::Ref& object);
    virtual void RemoveObject(const KVCmdObject::Ref& object);
    void AddCity(const CityRef& city);
    void AddBuilding(const BuildingRef& building);
    void RemoveCity(uint32_t id);
    void RemoveBuilding(uint32_t id);
    // Takes the brigade out of the brigade map; the think's cursor moves off it.
    void RemoveBrigade(uint32_t id);
    // 0 when the faction may build the type in the city, else a command-error
    // index (CanRecruit).
    virtual int32_t CanBuildBrigade(const KVBrigadeType& type, KVCity& city);
    int32_t CanRecruit(const KVBrigadeType& type, KVCity& city);
    // The brigade's daily upkeep to this faction: nothing for another
    // faction's brigade or one routing or surrendered; twice its cost when
    // held captive by a captor its type does not build for, unless held by an ally.
    int32_t GetBrigadeUpkeep(const KVBrigade& brigade) const;
    // What the city is worth to the faction, 0 to 1.
    float GetCityValue(const KVCity& city) const;

    // The banner the faction's building flags wave and its offset in the banner atlas; none (and no
    // flag drawn) until the faction's definition names one. The texture loads on first request.
    virtual RV3TextureResource* GetBannerTexture();
    virtual std::array<float, 2> GetBannerOffset() const;
    // The faction's AI goals, which it owns; deleting the list deletes them.
    RV3PtrList<KVAIGoal>& GetGoals() { return m_goals; }
    // The first goal of that goal id, or null. It reads the goals, so the AI
    // defines it (ai/KVEntityFactionGoals.cpp): the faction holds its goals
    // without knowing their type, and nothing below the AI asks for one.
    KVAIGoal* FindGoalByType(int32_t type);
    // --- The AI's share: goals, the plan manager, the id pool ---
    // Appends the goal to the goal list, which owns it from now on; the goal's
    // constructor calls it. The reference is the goal's own link.
    RV3PtrListIterTypes::tracked_iterator<KVAIGoal> AddGoal(KVAIGoal* goal);
    // The first goal with that id, or null (defined with FindGoalByType).
    KVAIGoal* FindGoalById(int32_t id);
    // The first defend goal whose defended object (its force base) lives with that ID, or null.
    KVAIGoal* FindDefendGoal(uint32_t objectId);
    // The faction's defense manager: set as its "aigoal" element is read, empty without one.
    const RV3PtrListIterTypes::tracked_iterator<KVAIGoal>& GetDefenseManager() const { return m_defenseManager; }
    void SetDefenseManager(const RV3PtrListIterTypes::tracked_iterator<KVAIGoal>& manager) {
        m_defenseManager = manager;
    }
    // The application's plan manager, which the faction's goals hand their
    // plans to; null until whoever makes the faction sets it.
    KVAIPlanManager* GetPlanManager() const { return m_planManager; }
    void SetPlanManager(KVAIPlanManager* manager) { m_planManager = manager; }
    // The game's AI, whose state the faction's goals share (not owned); null
    // until whoever makes the faction joins it to one (KVAISession::Join).
    KVAISession* GetAISession() const { return m_aiSession; }
    void SetAISession(KVAISession* session) { m_aiSession = session; }
    // Ids of task forces and AI records. NewId: the lowest id above the last
    // one handed out that is not in use. ReserveId: a loaded id, "Faction id
    // collision" when it is in use. ReleaseId: the id is free again; the last
    // id stays (saved as "maxfactionid").
    uint32_t NewId();
    void ReserveId(uint32_t id);
    void ReleaseId(uint32_t id) { m_usedIds.erase(id); }
    uint32_t GetLastId() const { return m_lastId; }
    void SetLastId(uint32_t id) { m_lastId = id; }
    // The faction's task forces, which it owns, in the order they were made.
    using TaskForceRef = RV3PtrListIterTypes::tracked_iterator<KVFactionTaskForce>;
    RV3PtrList<KVFactionTaskForce>& GetTaskForces() { return m_taskForces; }
    // A new task force with the next id, the tag and both its positions at
    // (x, y); a tag another task force of the faction has raises "Error
    // making task force. Tag already used: %s" (an empty tag never does).
    TaskForceRef MakeTaskForce(const std::wstring& tag, float x, float y);
    // The same, then the brigades join it in list order (dead references
    // skipped); defined with the AI, which the joining tells.
    TaskForceRef MakeTaskForceFromBrigades(const std::wstring& tag, const std::list<KVBrigade*>& brigades,
                                           float x, float y);
    TaskForceRef MakeTaskForceFromRefs(const std::wstring& tag, const std::list<BrigadeRef>& brigades, float x,
                                       float y);
    // A task force with the tag (empty for none) of the selection's brigades at the first one's position
    // ("Error getting reinforcement pos. Brigade list is empty or invalid." when it is dead or
    // there is none), each brigade then under its entry's role (defined with the AI).
    TaskForceRef MakeReinforcementTaskForce(const std::wstring& tag, const KVAIForceSelection& selection);
    // The first task force with exactly that tag, or with that id; empty for none.
    TaskForceRef FindTaskForce(const std::wstring& tag);
    TaskForceRef FindTaskForceById(uint32_t id);
    // The brigade joins the faction's brigade map under its ID.
    void AddBrigade(const BrigadeRef& brigade);
    // --- The saved form ("faction" elements) ---
    // Writes "enttype" (the type's name) and, when not at their defaults, "discovered",
    // "baseincome" and "maxfactionid".
    void Save(RV3XMLTree& element) const;
    // A new faction of the element's "enttype", made by the entity manager, with the element's
    // fields; raises "Entity not found: Faction(%s)" for a type the manager does not know. The
    // caller owns it.
    static KVEntityFaction* Load(RV3EntityManager* entities, const RV3XMLTree& element);
    // The fields after "enttype", one list for both ways.
    void VisitSavedFields(KVSavedFields& fields);
    // The faction's capital; a new one takes the capital flag from the city that held it.
    const CityRef& GetCapital() const { return m_capital; }
    void SetCapital(const CityRef& city);
    // The faction's king, which rides with the brigade that carries it; empty without one.
    const KVCmdObject::Ref& GetKing() const { return m_king; }
    void SetKing(const KVCmdObject::Ref& king) { m_king = king; }

protected:
    bool     m_discovered         = false;
    int32_t  m_baseIncome         = 0;
    int32_t  m_income             = 0;
    int32_t  m_expenses           = 0;
    float    m_deficitRatio       = 0.0f;
    Budget   m_budget{};
    uint32_t m_ownCityPopulation  = 0;
    uint32_t m_heldCityPopulation = 0;
    float    m_damageFactor       = 0.0f;
    float    m_firingDelay        = 0.0f;
    float    m_overextension      = 0.0f;
    float    m_unpaidUpkeep       = 0.0f;

private:
    // The game that lives for the application the faction's type was made with; null when none.
    KVWorldContext* World() const { return m_world->Get(); }
    // Steps 3 and 4 of the think: idle brigades into task forces, and one goal-less task force.
    void AssignIdleBrigades();
    void ReviewTaskForce();
    // One brigade of the map the think leaves to itself.
    bool IsPassedOver(const KVBrigade& brigade) const;

    const KVWorldLink*     m_world;  // never null
    int32_t                m_index = -1;
    int32_t                m_thinkPhase = 0;
    float                  m_storedSupplies = 0.0f;
    float                  m_militaryThreat = -1.0f;
    float                  m_lastIntimidationDay = 0.0f;
    KVFactionAI*           m_ai = nullptr;  // not owned
    RV3TextureResource*    m_bannerTexture = nullptr;
    bool                   m_bannerRequested = false;
    // The think's place in the brigade map, kept by key: an insert that rehashes the map would
    // leave an iterator dangling. Empty: at the end.
    bool                   m_brigadeCursorSet = false;
    uint32_t               m_brigadeCursor = 0;
    // The think's place in the task forces: the ID of the next one to look at; 0 from the first.
    uint32_t               m_taskForceCursor = 0;
    bool                   m_expanded = false;
    BrigadeMap             m_brigades;
    std::vector<KVBrigadeType*> m_brigadeTypes;  // not owned
    std::list<CityRef>     m_cities;
    std::list<BuildingRef> m_buildings;
    RV3PtrList<KVAIGoal>   m_goals;
    RV3PtrListIterTypes::tracked_iterator<KVAIGoal> m_defenseManager;
    KVAIPlanManager*       m_planManager = nullptr;  // not owned
    KVAISession*           m_aiSession = nullptr;    // not owned
    uint32_t               m_lastId = 0;
    std::set<uint32_t>     m_usedIds;
    // Last: a task force gives its id back to the pool as it goes.
    RV3PtrList<KVFactionTaskForce> m_taskForces;
    CityRef                m_capital;
    KVCmdObject::Ref       m_king;
};
