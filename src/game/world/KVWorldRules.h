#pragma once
// The rules of the session's game: the tuning of the globals table, the
// state of play, the player's choices and the game's own tables.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "game/world/KVTuning.h"

class KVSettings;

class KVWorldRules {
public:
    enum class GamePhase : int32_t { Intro = 0, ReadyCompanions = 1, Prelude = 2, Rurevuz = 3, Vidoduvi = 4, Game = 5 };
    // What a campaign unlocks: the brigade kinds its cities may build.
    enum Unlock : uint32_t { kUnlockCatapults, kUnlockTriremes, kUnlockPhalangites, kUnlockCount };

    // How the AI plays at one difficulty, from the globals table's "aidifficulty" rows.
    struct AIDifficulty {
        float   minDefensiveThreatRatio = 0.0f;
        float   raidThreatRatio = 0.0f;
        float   threatRaidDeterrence = 0.0f;
        int32_t maxManagedGoals = 0;
        float   managedGoalThresholdDropPerDay = 0.0f;
        float   managedGoalThreatWeight = 0.0f;
        float   playerRecruitingBias = 0.0f;
    };

    // The globals table's constants; each 0 until the table is read.
    virtual const KVTuning& GetTuning() const = 0;
    virtual GamePhase GetGamePhase() const = 0;
    // The chosen difficulty as its number (casual 0, normal 1, expert 2).
    virtual int32_t GetDifficultyLevel() const = 0;
    // The player chose the high food production of farms.
    virtual bool IsFoodProductionHigh() const = 0;
    // The user's settings; null in headless runs.
    virtual KVSettings* GetSettings() const = 0;
    // The threat of one unit of each of the ten threat classes of brigades,
    // which the AI reads from the globals table; all 0 until it does. Path
    // requests weigh the brigades in the way by it.
    virtual const std::array<float, 10>& GetBrigadeThreatTable() const = 0;
    // The globals' "managedgoalthreatweight" of the chosen difficulty.
    virtual float GetManagedGoalThreatWeight() const = 0;
    // The row of the chosen difficulty; all 0 until the table is read.
    virtual const AIDifficulty& GetAIDifficulty() const = 0;
    // The game's own text for a command error code (an index of the game's
    // string table), which replaces the loaded one; false when it has none.
    virtual bool FindCommandErrorOverride(uint32_t code, uint32_t& textIndex) const = 0;
    // The class and type of the interface entity the globals name for a tag
    // piece (KVTagBase::Piece); empty names for none.
    virtual std::pair<std::string, std::string> GetTagPartType(uint32_t piece) const = 0;
    // The campaign lets cities build that kind of brigade (Unlock).
    virtual bool CanBuild(uint32_t unlock) const = 0;
    // Names the scenario the session plays, as the campaign's entry the player starts titles it.
    virtual void SetScenarioName(const std::wstring& name) = 0;

protected:
    ~KVWorldRules() = default;
};
