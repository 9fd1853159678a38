/*
 * Drives a brigade through defeat, spawning and upkeep, then lets a test check what was reported.
 * MakeLive builds a LiveBrigade on a world's session, and its defeat overrides log each call
 * before handing it to KVBrigade, so the real effects still happen. HeardWorld installs a
 * HeardQuests in the game, whose vectors collect the kill, flanking and unit creation notices for
 * reading through the quests pointer. The free functions at the end read text and attributes out
 * of markup trees.
 */
#pragma once
// Brigades whose defeat, experience, upkeep and supply sharing are the brigade's own, in the
// orders world, and a quest manager that keeps what it hears.

#include <memory>
#include <string>
#include <vector>

#include "OrdersTestSupport.h"
#include "game/quests/KVQuestManager.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvfieldtest {

using kvorderstest::OrdersWorld;
using kvorderstest::RecordBrigade;
using kvorderstest::RecordType;

struct LiveBrigade : RecordBrigade {
    LiveBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), RecordBrigade(app, type) {}
    void OnDefeated(int32_t kind, const KVCmdObject::Ref& where) override {
        // Logged before the base runs, so a defeat that sets off another on the same brigade is
        // listed ahead of it.
        defeats.push_back(kind);
        KVBrigade::OnDefeated(kind, where);
    }
    using KVBrigade::AwardDefeatXP;
    // Declaring this override hides the base's functions of the same name; the using declaration
    // keeps any with other parameters callable.
    void AwardDefeatXP(float xp) override {
        defeatXp.push_back(xp);
        KVBrigade::AwardDefeatXP(xp);
    }
    void UpdateUnitUpkeep(float days) override { KVBrigade::UpdateUnitUpkeep(days); }
    float GetFlankingValue() const override { return KVBrigade::GetFlankingValue(); }
    // Spawned units are plain entries of the composition's type.
    void SpawnUnit(const KVBrigadeType::CompositionEntry& entry, std::vector<UnitEntry*>& out) override {
        m_units.push_back({entry.unitType, {}});
        // The count is taken from the list, not incremented: a count set to 10 over an empty list
        // becomes 1 after the first spawn.
        m_unitCount = static_cast<uint32_t>(m_units.size());
        this->SyncFacts();
        // List elements do not move, so this pointer stays valid while later spawns are added.
        out.push_back(&m_units.back());
    }
    // Appends without merging, so crediting one attacker twice leaves two entries.
    void Credit(const RecordBrigade& attacker, float weight) { m_damageContributors.push_back({attacker.Self(), weight, 0.0f}); }
    void SetSupplyTo(float amount) { SetSupplies(amount); }
    void SetRecruitProgress(float progress) { m_supply.recruitprogress = progress; }
    std::vector<int32_t> defeats;
};

struct HeardQuests : KVQuestManager {
    void NotifyDiscoverSubTasks(const std::string&) override {}
    void PostDiscoveredMessage(KVQuestObjective&, KVQuestTask*) override {}
    void PostCompleteMessage(KVQuestObjective&, KVQuestTask*) override {}
    void RebuildTracker() override {}
    void UpdateTrackerFrame(float) override {}
    void NotifyCreateRelationSubTasks(KVEntityFaction::FactionRelation&) override {}
    void FindTask(const std::wstring&, KVQuestObjective*&, KVQuestTask*&) override {}
    void FindSubTask(const std::wstring&, KVQuestObjective*&, KVQuestTask*&, KVQuestSubTask*&) override {}
    std::unique_ptr<RV3XMLTree> BuildCriticalTaskList() override { return nullptr; }
    // Keeps bare pointers, which must not be dereferenced once the brigade is destroyed.
    void NotifyKillSubTasks(KVBrigade& brigade) override { kills.push_back(&brigade); }
    void NotifyFlankingPenaltySubTasks(KVBrigade& brigade) override { flanked.push_back(&brigade); }
    void NotifyCreateUnitSubTasks(const std::string& tag, const std::string& type) override {
        created.push_back(tag + "/" + type);
    }
    std::vector<KVBrigade*>  kills, flanked;
    std::vector<std::string> created;
};

// The orders world with a quest manager that keeps what it hears.
struct HeardWorld : OrdersWorld {
    HeardWorld() {
        auto owned = std::make_unique<HeardQuests>();
        // Taken before the move, which leaves the local pointer null; the game owns the manager
        // from then on.
        quests = owned.get();
        game.SetQuestManager(std::move(owned));
    }
    HeardQuests* quests = nullptr;
};

inline LiveBrigade& MakeLive(OrdersWorld& world, KVBrigadeType& type, RV3Vector at = RV3Vector(5.0f, 8.0f),
                             uint32_t units = 10) {
    auto* brigade = new LiveBrigade(&world.session, &type);
    brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    brigade->SetUnitCount(units);
    brigade->PlaceAt(at);
    brigade->SetFogFlags(false, true);
    return *brigade;
}

// The text put into the element of that id of a log line.
inline std::wstring Filled(const RV3XMLTree& markup, const wchar_t* id) {
    const RV3XMLTree* slot = markup.FindChildById(id, true);
    // The marker tells a missing element from one that is present but empty, which gives an empty
    // string.
    if (!slot) return L"<none>";
    std::wstring text;
    // Only direct children count; text nested in an inner element is left out, unlike in AllText.
    for (const RV3XMLElement* child : slot->GetChildren())
        if (const auto* data = dynamic_cast<const RV3XMLCData*>(child)) text += data->GetString().Get();
    return text;
}

// All the text of the markup, in order.
inline std::wstring AllText(const RV3XMLTree& markup) {
    std::wstring text;
    for (const RV3XMLElement* child : markup.GetChildren()) {
        if (const auto* data = dynamic_cast<const RV3XMLCData*>(child)) text += data->GetString().Get();
        // Descends in place, so text a, an element holding c, then text d gives acd, with no
        // separators.
        if (const auto* tree = dynamic_cast<const RV3XMLTree*>(child)) text += AllText(*tree);
    }
    return text;
}

inline std::wstring Attribute(const RV3XMLTree& markup, const wchar_t* id, const wchar_t* name) {
    const RV3XMLTree* slot = markup.FindChildById(id, true);
    const auto* value = slot ? slot->FindAttribute(name) : nullptr;
    // A missing element and a missing attribute give the same marker.
    return value ? std::wstring(value->GetString().Get()) : L"<none>";
}

}  // namespace kvfieldtest
