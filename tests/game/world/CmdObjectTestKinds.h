#pragma once
// Test kinds of the actors that stand on a session (brigades, buildings,
// habitations, factions) and of their collaborators (quests, captions, the
// game scene), and a small world that owns objects and lets a game find them
// by ID. The kinds that need the world alone are in core/WorldTestKinds.h.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/WorldTestKinds.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "../../support/BrigadeTypeMarkup.h"
#include "../brigades/OrderAnswers.h"
#include "../units/BrigadeUnitAnswers.h"
#include "rv3/2d/RV3LineSegment.h"
#include "../units/StandingMover.h"
#include "game/cities/KVEntityBuilding.h"
#include "../cities/PlainBuilding.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/hud/KVCaptionManager.h"
#include "game/quests/KVQuestManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVInterfaceEvents.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/cities/KVHabitation.h"
#include "game/world/KVTagBase.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/types/RV3MacroString.h"

namespace kvworldtest {

// A faction definition of that name and interface colour.
struct TestFactionType : KVEntityFactionType {
    explicit TestFactionType(const std::string& name, RV3Color colour = RV3Color())
        : KVEntityFactionType(nullptr, nullptr) {
        SetKey("faction", name);
        m_guiColour = colour;
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// A faction whose totals a test sets and whose holdings recounts and
// meetings it counts.
struct TestFaction : KVEntityFaction {
    using KVEntityFaction::KVEntityFaction;
    void RecalculateHoldings() override { ++recounts; }
    void Meet() override {
        ++meetings;
        m_discovered = true;
    }
    void Think(float frameMs) override { thinks.push_back(frameMs); }
    bool IsDefenseTarget(uint32_t objectId) const override { return aiTargets.count(objectId) != 0; }
    void SetTotals(int32_t income, int32_t expenses) {
        m_income = income;
        m_expenses = expenses;
    }
    void SetOverextension(float overextension) { m_overextension = overextension; }
    Budget& Ledger() { return m_budget; }
    void SetPopulation(uint32_t own, uint32_t held) {
        m_ownCityPopulation = own;
        m_heldCityPopulation = held;
    }
    void RecountTotals() override { ++totalsRecounts; }
    void AddObject(const KVCmdObject::Ref& object) override { added.push_back(object.IsValid() ? object->GetID() : 0); }
    void RemoveObject(const KVCmdObject::Ref& object) override {
        removed.push_back(object.IsValid() ? object->GetID() : 0);
    }
    int32_t CanBuildBrigade(const KVBrigadeType&, KVCity&) override { return buildError; }
    int totalsRecounts = 0;
    std::vector<uint32_t> added;
    std::vector<uint32_t> removed;
    int32_t buildError = 0;
    int recounts = 0;
    int meetings = 0;
    std::set<uint32_t> aiTargets;  // the objects its defence goal means to hold
    std::vector<float> thinks;
};

// A quest system that hears everything and does nothing; tests override what
// they watch.
struct TestQuestManager : KVQuestManager {
    std::unique_ptr<RV3XMLTree> BuildCriticalTaskList() override { return nullptr; }
    void NotifyDiscoverSubTasks(const std::string&) override {}
    void PostDiscoveredMessage(KVQuestObjective&, KVQuestTask*) override {}
    void PostCompleteMessage(KVQuestObjective&, KVQuestTask*) override {}
    void RebuildTracker() override {}
    void UpdateTrackerFrame(float) override {}
    void NotifyCreateRelationSubTasks(KVEntityFaction::FactionRelation&) override {}
    void FindSubTask(const std::wstring&, KVQuestObjective*&, KVQuestTask*&, KVQuestSubTask*&) override {}
    void FindTask(const std::wstring&, KVQuestObjective*& objective, KVQuestTask*& task) override {
        objective = nullptr;
        task = nullptr;
    }
};

// Keeps each caption queued with its display time.
struct RecordingCaptions : KVCaptionManager {
    void QueueCaption(const RV3XMLTree& text, float displayTime) override { captions.emplace_back(text, displayTime); }
    std::vector<std::pair<RV3XMLTree, float>> captions;
};

// A game scene whose object tags are plain tags it keeps, in the order made,
// with the objects they were made for, and which keeps the log lines and
// captions it is given.
struct TestGameScene : KVEntityGameScene {
    TestGameScene() : KVEntityGameScene(nullptr) {}
    explicit TestGameScene(RV3EntityBaseType* type) : KVEntityGameScene(type) {}
    // The scene's caption line, which records.
    RecordingCaptions& InstallCaptions() {
        auto captions = std::make_unique<RecordingCaptions>();
        RecordingCaptions& held = *captions;
        SetCaptionManager(std::move(captions));
        return held;
    }
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddObjectTag(const KVCmdObject::Ref& object) override {
        taggedIds.push_back(object.IsValid() ? object->GetID() : 0);
        return RV3PtrListIterTypes::tracked_iterator<KVTagBase>(tags.PushBack(new KVTagBase(0, nullptr)));
    }
    void AddFloatingTag(const RV3MacroString& text, const RV3Vector3D& position, const RV3Vector3D& velocity) override {
        floatingTags.emplace_back(text, position);
        floatingVelocities.push_back(velocity);
    }
    void AddLogMessage(MessageLogItem item) override { log.push_back(std::move(item)); }
    void UpdateBoundary() override { ++boundaryUpdates; }
    // The default order's hint of the selection, a text of the game's table; -1 for none.
    bool FormatContextCommandHint(RV3MacroString& line) const override {
        if (contextHint == -1) return false;
        line.SetStringRef(contextHint, static_cast<int32_t>(kLanguageKV));
        return true;
    }
    int32_t                     contextHint = -1;
    void HideInfoPanels() override { ++infoPanelsHidden; }
    int                         infoPanelsHidden = 0;

    int                         boundaryUpdates = 0;
    std::vector<uint32_t>       taggedIds;
    RecordingCaptions&          captionManager = InstallCaptions();
    std::vector<MessageLogItem> log;
    std::vector<std::pair<RV3MacroString, RV3Vector3D>> floatingTags;
    std::vector<RV3Vector3D>    floatingVelocities;
};

// Ages an object by that many calendar days: it is stamped now and the
// game's clock runs on (the day with it).
inline void SetFrameAge(KVWorldObject& object, float days) {
    object.StampTime();
    static_cast<KVGame*>(object.GetWorld())->StepWorld(KVFrameStep::ClockOnly(days * static_cast<KVGame*>(object.GetWorld())->GetTuning().msecInDay));
}

// Links `to` in the direction of `from` (0 front, 1 left, 2 back, 3 right)
// and back; both must be in a game.
inline void LinkBrigades(KVBrigade& from, int32_t dir, KVBrigade& to, int32_t layer = 0) {
    from.GetGroupLinks().SetLink(dir, layer, KVBrigadeGroupLinks::TrackedRef(&to));
}

// A brigade type read from a definition of that subclass, container order and further keys, and
// a constants block of that melee attack (and the further constants). It does not swarm unless
// its keys say so, though a type read from the game's files does.
inline std::unique_ptr<KVBrigadeType> BrigadeTypeOf(KVBrigadeType::Subclass subclass, float attack,
                                                    uint32_t order = 0, const std::string& keys = {},
                                                    const std::string& constants = {}) {
    // The first key of a name is the one read, so the caller's keys stand before the defaults.
    std::string definition = keys + "<article></article><alwaysswarm>0</alwaysswarm>";
    for (const auto& entry : RV3EnumNames<KVBrigadeType::Subclass>::table)
        if (entry.value == subclass) definition += std::string("<subclass>") + entry.name + "</subclass>";
    if (order != 0) definition += "<containerorder>" + std::to_string(order) + "</containerorder>";
    const std::string melee = "<constmeleedamageperday>" + std::to_string(attack) + "</constmeleedamageperday>";
    return testsupport::ReadBrigadeType(definition, constants + melee);
}

struct TestBrigadeType : KVBrigadeType {
    TestBrigadeType(Subclass subclass, float attack, uint32_t order = 0) : KVBrigadeType(nullptr, nullptr) {
        m_subclass = subclass;
        m_meleeAttack = attack;
        m_containerOrder = order;
        // Read from a file, a type swarms unless it says otherwise; made here, only when a test asks.
        m_definition.alwaysswarm = false;
    }
    void SetAlwaysSwarms(bool on) { m_definition.alwaysswarm = on; }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

struct TestBrigade : TestKind<BrigadeUnitAnswers<StandingMover<OrderAnswers<KVBrigade>>>> {
    TestBrigade(RV3App* app, KVBrigadeType* type, uint32_t units = 10)
        : KVWorldObject(app), TestKind<BrigadeUnitAnswers<StandingMover<OrderAnswers<KVBrigade>>>>(app) {
        m_brigadeType = type;
        m_unitCount = units;
        this->SyncFacts();
    }
    // Made from its type as the game makes brigades: it joins the game's brigade list.
    struct FromType {};
    TestBrigade(RV3App* app, KVBrigadeType* type, FromType)
        : KVWorldObject(app), TestKind<BrigadeUnitAnswers<StandingMover<OrderAnswers<KVBrigade>>>>(app, type) {}
    bool IsWaterUnit() const override { return onWater; }
    void RefitFormation(bool) override {}
    void SetFormationType(FormationKind kind) override { formationKinds.push_back(kind); }
    uint32_t GetEffectiveUnitCount() const override { return m_unitCount; }
    void RecordAttacker(KVWorldObject* attacker, float day) override { attackedBy.push_back({attacker, day}); }
    // A test may stand the units in formations of its own; else the brigade's own choice answers.
    KVEntityFormation* GetFormation() const override { return current ? current : KVBrigade::GetFormation(); }
    KVEntityFormation* GetTargetFormation() const override {
        return target ? target : KVBrigade::GetTargetFormation();
    }
    void AddPressurePlate(KVPressurePlate* plate) override { plates.push_back(plate); }
    void AddDynamicPressurePlate(KVPressurePlateDynamic* plate) override { followers.push_back(plate); }
    KVPathRegion* GetPathRegion() const override { return region; }
    RV3Vector GetPosition() const override { return at; }
    void SetPathRegion(KVPathRegion* to) override { region = to; }
    float GetCarriedTroopStrength() const override { return carriedStrength; }
    void RecordTarget(KVWorldObject* target, float day) override { attacked.push_back({target, day}); }
    // Folds a brigade's supply share into the fill ratio of its capacity.
    float GetSupplyRatio(KVCmdObject* other) override { return GetSupplyCapacity() / other->GetSupplyCapacity(); }
    float GetSupplyShortfall() const override { return std::max(0.0f, GetSupplyCapacity() - GetCargo(kCargoSupplies)); }
    std::unique_ptr<RV3StaticPoly> GetFormationPolygon(int32_t, float) const override {
        auto polygon = std::make_unique<RV3StaticPoly>();
        for (const RV3Vector& corner : formation) polygon->AddPoint(corner);
        return polygon;
    }
    void SetPathSegment(const RV3PathSegment* segment) { m_pathSegment = segment; }
    // A siege's dummy that owns a siege path (a short line shared by every test brigade).
    void MakeSiegeLeader() {
        static RV3LineSegment line;
        line.SetPoints(0.0f, 0.0f, 10.0f, 0.0f);
        m_dummy = true;
        this->SyncFacts();
        m_pathSegment = &line;
    }
    void SetCaptive(BrigadeCaptiveState state) { m_captiveState = state; this->SyncFacts(); }
    // Units: an entry per unit spawned, placed nowhere (most test sessions have no ground).
    void SpawnUnit(const KVBrigadeType::CompositionEntry& entry, std::vector<UnitEntry*>& out) override {
        out.push_back(&AddUnitEntry(entry.unitType, false));
    }
    UnitRef CreateUnitEntity(KVEntityUnitType*) override { return {}; }
    void PlaceUnits() override {}
    void CreateCollisionSystem() override {}
    void RemoveUnitFromSubgroups(KVEntityUnit&) override {}
    void OnDefeated(int32_t kind, const KVCmdObject::Ref& where) override {
        defeats.push_back({kind, where.IsValid() ? where->GetID() : 0u});
    }

    std::vector<RV3Vector> formation;  // the corners of its formation's ground
    std::vector<std::pair<int32_t, uint32_t>> defeats;  // kind, and the ID of the object it fell in
    std::vector<std::pair<KVWorldObject*, float>> attackedBy;
    std::vector<std::pair<KVWorldObject*, float>> attacked;
    float      carriedStrength = 0.0f;
    int        binUpdates      = 0;
    std::vector<FormationKind> formationKinds;  // the formations it was told to take
    bool       onWater    = false;
    std::vector<KVPressurePlate*> plates;  // the plates it was told it stands on
    std::vector<KVPressurePlateDynamic*> followers;
    KVPathRegion* region = nullptr;
    RV3Vector at;
    KVEntityFormation* current = nullptr;  // not owned
    KVEntityFormation* target  = nullptr;  // not owned; raises when none
};

struct TestHabitation : TestKind<KVHabitation> {
    explicit TestHabitation(RV3App* app) : KVWorldObject(app), TestKind<KVHabitation>(app) {}
    std::wstring GetKindName() const override { return L"place"; }
    void SetSupplyTarget(float target) { m_supplyTarget = target; }
};

struct TestBuilding : TestKind<PlainBuilding> {
    TestBuilding(RV3App* app, float stage, bool mine)
        : KVWorldObject(app), TestKind<PlainBuilding>(app), mine(mine) {
        m_constructionStage = stage;
    }
    std::wstring GetKindName() const override { return L"building"; }
    bool IsKindOf(int code) const override {
        return (mine && code == kTypeMine) || KVEntityBuilding::IsKindOf(code);
    }
    bool mine;
};

// Owns the objects it is given and lets the game find them by ID.
class TestWorld {
public:
    explicit TestWorld(KVGame& game) : m_game(game) {}

    template <class T>
    T& Add(T* object, uint32_t id) {
        object->SetID(id);
        auto* link = m_objects.PushBack(object);
        m_refs[id] = KVCmdObject::Ref(link);
        m_game.RegisterCmdObject(m_refs[id]);
        return *object;
    }
    KVCmdObject::Ref Ref(uint32_t id) { return m_refs.at(id); }
    void Destroy(uint32_t id) {
        m_objects.Erase(KVCmdObject::Ref(m_refs.at(id)));
        m_refs.erase(id);
    }

private:
    KVGame&                             m_game;
    std::map<uint32_t, KVCmdObject::Ref> m_refs;
    RV3PtrList<KVCmdObject>             m_objects;
};

}  // namespace kvworldtest

// The application of the tests above (TestApp) is a session of the game's
// tests, which is made of these kinds.
#include "../session/TestSession.h"
#include "rv3/xml/RV3XMLTree.h"
