#pragma once
// The session's factions, by their index in its list, and their relations.

#include <cstdint>
#include <vector>

class KVEntityFaction;
class KVEntityFactionRelation;
class KVFactionSide;
class KVFactionTable;

class KVWorldFactions {
public:
    using FactionRelation = KVEntityFactionRelation;

    // The factions with their relations, the turn of the think and the rules the table keeps.
    virtual KVFactionTable& GetFactionTable() = 0;
    virtual const KVFactionTable& GetFactionTable() const = 0;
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
    // Faction a takes the current cost of its relation with b as the one it pays.
    virtual void AcceptTruceCost(uint32_t a, uint32_t b) = 0;
    // Recruits a native raises per day at the chosen recruitment level, and what the chosen
    // difficulty adds to that for the player's cities.
    virtual float GetRecruitmentLevel() const = 0;
    virtual float GetPlayerRecruitingBias() const = 0;

protected:
    ~KVWorldFactions() = default;
};
