#pragma once
// The game's factions in index order, the relation of every two of them,
// the player's index among them and the pool of generals they may take into
// play. The game composes the table; world objects reach it through
// KVWorldContext. An alliance hands over the other side's cities,
// buildings, brigades and the trade routes of the game's list.
//
// Every faction and relation operation lives here (KVFactionTable.cpp,
// KVFactionRelations.cpp) with the "playerfaction" row's read and write, so
// that the game only composes the table (KVGame::GetFactionTable) and answers
// the world context's faction calls through it; it is handed the quest
// manager and the game's trade-route list.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/factions/KVEntityFaction.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/types/RV3XMLChildIndex.h"

class KVFactionRelationWatcher;
class KVSavedFields;
class KVTradeRoute;
class KVWorldContext;
class RV3App;
class RV3XMLTree;

class KVFactionTable {
public:
    using FactionRelation = KVEntityFaction::FactionRelation;

    // Relations are bound to the world; the application's debug flag (none
    // without one) makes every faction the player's; tradeRoutes is the
    // game's list of routes.
    KVFactionTable(KVWorldContext& world, RV3App* app, RV3PtrList<KVTradeRoute>& tradeRoutes);
    KVFactionTable(const KVFactionTable&) = delete;
    KVFactionTable& operator=(const KVFactionTable&) = delete;
    ~KVFactionTable();

    // What hears of relation changes (not owned; the game hands its quests); null for none.
    void SetRelationWatcher(KVFactionRelationWatcher* watcher) { m_relationWatcher = watcher; }
    // Deletes every faction and relation.
    void Clear();
    // Whether the scenario lets factions ally.
    bool GetAllowAlliances() const { return m_allowAlliances; }
    void SetAllowAlliances(bool allow) { m_allowAlliances = allow; }

    // The faction whose turn of the think it is (KVEntityFaction::Think); it
    // passes to the next index as a faction ends its turn, wrapping to 0.
    int32_t GetTurnFactionIndex() const { return m_turnFaction; }
    void SetTurnFactionIndex(int32_t index) { m_turnFaction = index; }
    // Computer factions run no deficit (their deficit ratio stays 0); on from the start, and
    // nothing in play turns it off.
    bool IsComputerDeficitExempt() const { return m_computerDeficitExempt; }
    void SetComputerDeficitExempt(bool exempt) { m_computerDeficitExempt = exempt; }

    // Index of the player's faction in the faction list.
    int32_t GetPlayerFactionIndex() const { return m_playerFaction; }
    void SetPlayerFactionIndex(int32_t index) { m_playerFaction = index; }
    // True for the player's faction index, and for every index while the
    // application's debug flag is set.
    bool IsPlayerFaction(int32_t index) const;
    // The factions in index order, owned by the table.
    std::vector<KVEntityFaction*>& GetFactions() { return m_factions; }
    // The same list for readers; the factions themselves stay the table's to change.
    std::span<const KVEntityFaction* const> GetFactions() const { return {m_factions.data(), m_factions.size()}; }
    // The faction at an index; null outside the list.
    KVEntityFaction* GetFaction(int32_t index) const;
    // Takes the faction into the table's ownership at the next index and adds
    // its relation row. Null raises "Cannot add null faction."; the errors of
    // AddRelationRow leave the faction in the list.
    void AddFaction(KVEntityFaction* faction);
    // Appends the relation row of the faction just appended to the faction
    // list: one fresh record with each faction so far, bound to the world,
    // that faction and the new one, and the new faction's own record
    // friendly. Adding a faction ends with it.
    void AddRelationRow();
    // The record of two factions; raises "Invalid faction number (a, b)."
    // when either is not in the list.
    FactionRelation& GetFactionRelation(uint32_t a, uint32_t b);
    const FactionRelation& GetFactionRelation(uint32_t a, uint32_t b) const;
    // Whether faction a may change its relation with b to the status: 0, or
    // the command-error code that refuses it. Changes nothing.
    int32_t CheckRelationChange(uint32_t a, uint32_t b, int32_t status) const;
    // Sets the relation back to hostile, ending its cost, violations and
    // cost change; unless the reason is 1, 3 or 4, a's hostility towards b
    // (and a fifth as much towards every other faction but the first) rises.
    void BreakRelation(uint32_t a, uint32_t b, int32_t reason);
    // Makes a the paying faction at its truce cost, the cost no longer fixed;
    // raises "Error setting primary relation faction. (A, B, a)" when a is
    // neither side, after the cost is set.
    void ApplyTruce(uint32_t a, uint32_t b);
    // Makes primary the paying side of its alliance with other at primary's
    // truce cost, then hands the other faction's cities, buildings, brigades
    // and trade routes to primary, in that order (capture mode 3).
    void ApplyAlliance(uint32_t primary, uint32_t other);
    // The one change of a relation's status, made by faction a: a truce or
    // alliance left for another status is broken first (BreakRelation with
    // the reason); a becomes the paying side and the terms of the new status
    // are applied; both factions recount their holdings, the paying one
    // first, and the quests hear of the relation.
    void SetRelationStatus(uint32_t a, uint32_t b, FactionRelation::Status status, int32_t reason);
    // Sets the running cost to the current one of the paying faction and
    // lets a recount its holdings.
    void RefreshRelationCost(uint32_t a, uint32_t b);
    // Faction a offers b the status, as the diplomacy window's buttons do: nothing when the
    // change is refused; the status a and b already hold renews its cost; any other is set, and
    // an alliance made from a truce does not count as breaking the truce.
    void ProposeRelation(uint32_t a, uint32_t b, FactionRelation::Status status);
    // True when a is the junior partner of an alliance; its leader's index
    // goes to leader when given.
    bool FindAllianceLeader(uint32_t a, uint32_t* leader = nullptr);
    // The player's faction's name; empty when the player index names no faction.
    const std::string& GetPlayerFactionName() const;
    // Makes the faction of that name the player's; raises "Player faction
    // not found: <name>" when none has it.
    void SetPlayerFactionByName(const std::string& name);
    // The index of the first faction of that name, ASCII case ignored: 1
    // with the index written, or 0.
    int FindFactionIndex(const std::string& name, uint32_t& index) const;
    // The first faction of that name, ASCII case ignored; null when none.
    KVEntityFaction* FindFactionByName(const std::string& name) const;
    // Writes and reads "playerfaction": the player's faction by name.
    void WritePlayerFaction(RV3XMLTree& scenario);
    void ReadPlayerFaction(const RV3XMLChildIndex& scenario);
    void VisitPlayerFaction(KVSavedFields& fields);

    // A general the factions may take into play.
    struct PoolGeneral {
        std::string            typeName;      // a brigade type of the general subclass
        int32_t                nameText = 0;  // game text indices; 0 for none
        int32_t                tooltipText = 0;
        int32_t                pediaText = 0;
        std::array<int32_t, 4> skills{};      // initiative, logistics, heroics, engineering
    };
    // The pool by each general's identifier, "{XXXXXXXX-...}".
    using GeneralPool = std::map<std::wstring, PoolGeneral>;
    // Adds a general of the brigade type under a new identifier; raises
    // "General type not found: <name>" when no brigade type has the name and
    // "Cannot add non-general brigade to general pool. (<name>)" when it is
    // not a general's.
    void AddGeneralToPool(const std::string& typeName, int32_t nameText, int32_t tooltipText, int32_t pediaText,
                          const std::array<int32_t, 4>& skills);
    const GeneralPool& GetGeneralPool() const { return m_generalPool; }

private:
    KVWorldContext&            m_world;
    RV3App*                    m_app;  // not owned; may be null
    RV3PtrList<KVTradeRoute>&  m_tradeRoutes;
    KVFactionRelationWatcher*  m_relationWatcher = nullptr;
    int32_t                    m_playerFaction = 1;
    int32_t                    m_turnFaction = 0;
    bool                       m_computerDeficitExempt = true;
    bool                       m_allowAlliances = true;
    std::vector<KVEntityFaction*> m_factions;
    // Row i holds the records of faction i with factions 0 to i.
    std::vector<std::unique_ptr<FactionRelation[]>> m_factionRelations;
    GeneralPool                m_generalPool;
};
