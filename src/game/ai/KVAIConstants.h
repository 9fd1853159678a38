#pragma once
// The goal kinds' tuning tables of the globals file: per kind a table of
// constants (the 24 shared ones first, then the kind's own) and a threat
// table (the threat of one unit of each of the ten threat classes), and the
// layouts they are read by ("aiconst" entries, KVAIGoal::LoadGoalConstants).
//
// A game's AI holds one set (KVAISession), zero-filled as it is made and
// refilled by each load of the globals: every goal of a kind, in every
// faction of the game, reads the same two tables and always sees the latest
// load.

#include <array>
#include <cstdint>
#include <string_view>

class RV3ConfigNode;

class KVAIConstants {
public:
    static constexpr int32_t kSharedCount = 24;
    static constexpr int32_t kThreatClassCount = 10;
    static constexpr int32_t kMaxLength = 36;

    // The shared constants' keys in index order.
    static const std::array<const char*, kSharedCount> kSharedKeys;

    // How one goal kind's "aiconst" entry is read.
    struct Layout {
        const char*        key;       // the "goaltype" value
        int32_t            goalType;  // KVAIGoal::GoalType
        int32_t            length;    // the constants table's length
        bool               shared;    // entries 0-23 are the shared constants
        bool               threat;    // the kind has a threat table
        const char* const* ownKeys;   // from entry 24 (or 0 without shared ones), in order
        int32_t            ownCount;
    };
    // Every kind with a reader, in the order the dispatch compares their keys.
    static const Layout* Layouts(int32_t& count);
    // The layout of that "goaltype" value (compared exactly); null for none.
    static const Layout* FindLayout(std::string_view key);
    // The layout of a goal type; null for a kind without tables.
    static const Layout* LayoutOf(int32_t goalType);

    // The kind's tables; null for a kind without them (its layout says how long).
    float* Constants(int32_t goalType);
    float* ThreatTable(int32_t goalType);
    const float* Constants(int32_t goalType) const { return const_cast<KVAIConstants*>(this)->Constants(goalType); }
    const float* ThreatTable(int32_t goalType) const {
        return const_cast<KVAIConstants*>(this)->ThreatTable(goalType);
    }

    // What the globals file's root gives the AI, as the game reads it: the
    // global threat table into brigadeThreat, then every "aiconst" entry in
    // file order to its kind's reader (KVAIGoal::LoadGoalConstants).
    void LoadGlobals(RV3ConfigNode& root, std::array<float, kThreatClassCount>& brigadeThreat);
    // The key of each entry of a kind's constants table, in index order.
    static const char* EntryKey(const Layout& layout, int32_t entry);

    // Every table back to zeros.
    void Clear();

    // The goal kinds there are (KVAIGoal::kGoalTypeCount, checked where both are seen).
    static constexpr int32_t kKindCount = 12;

private:
    std::array<std::array<float, kMaxLength>, kKindCount>        m_constants{};
    std::array<std::array<float, kThreatClassCount>, kKindCount> m_threat{};
};
