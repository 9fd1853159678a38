#pragma once
// The scenario map with what the pending orders act on: rival brigades, a city, buildings, a
// farm and cargo piles of both kinds, commands with a reach, and the world events a test reads.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "../cities/PlainBuilding.h"
#include "BrigadeScenarioWorld.h"
#include "game/cities/KVEntityFarm.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/world/KVTuning.h"

namespace kvorderscenario {

using kvscenariotest::RecordBrigade;
using kvscenariotest::RecordType;
using kvscenariotest::ScenarioWorld;

inline const RV3Vector kField(5.0f, 20.0f);  // on the map's south bank
constexpr float kAnywhere = 1e6f;            // a reach that takes in the whole map

// A command definition whose orders count as in range within that distance.
struct ReachType : kvworldtest::TestCommandType {
    ReachType(int32_t kind, const std::string& name, float reach) : TestCommandType(kind, name) {
        m_minTargetDistance = reach;
    }
};

// Cargo piles of the two kinds; the type is read from markup as the game reads it.
struct PileKind {
    explicit PileKind(int32_t cargoType)
        : definition(std::string("<cargotype>") + (cargoType == KVCmdObject::kCargoOre ? "ore" : "supplies") +
                     "</cargotype>"),
          type(definition.Node()) {}
    kvworldtest::PileDefinition definition;
    kvworldtest::TestPileType   type;
};

// The commands targets start by name, and the bag pile a drop lays down.
struct OrderRegistry : kvorderstest::CampRegistry {
    OrderRegistry() {
        using Type = KVEntityCommandType;
        for (const int32_t kind : {Type::kExecute, Type::kBurnCrops, Type::kExtinguishCrops, Type::kDestroyCargo,
                                   Type::kExtinguishCargo, Type::kSiege})
            extra[Type::GetCommandName(kind)] = std::make_unique<kvworldtest::TestCommandType>(kind, Type::GetCommandName(kind));
        extra["siege"] = std::make_unique<kvworldtest::TestCommandType>(Type::kSiege, "siege");
        extra["surrender"] = std::make_unique<kvworldtest::TestCommandType>(Type::kSurrender, "surrender");
    }
    std::unique_ptr<RV3EntityBase> CreateEntity(const std::string& className, const std::string& typeName,
                                                uint32_t classId) override {
        if (className == "cargopile") {
            if (!bagPiles) return nullptr;
            made.push_back(typeName);
            return std::make_unique<kvworldtest::TestPile>(&bags.type, app, 0.0f);
        }
        if (auto found = extra.find(typeName); found != extra.end()) {
            found->second->AddInstance();
            return found->second->CreateInstance();
        }
        return CampRegistry::CreateEntity(className, typeName, classId);
    }
    RV3App*                  app = nullptr;
    bool                     bagPiles = true;
    PileKind                 bags{KVCmdObject::kCargoSupplies};
    std::vector<std::string> made;
    std::map<std::string, std::unique_ptr<kvworldtest::TestCommandType>> extra;
};

// World events that keep the objects the player was told were attacked.
struct AttackEvents : kvorderstest::OrderEvents {
    void UnitAttacked(KVCmdObject& object) override { attacked.push_back(&object); }
    std::vector<KVCmdObject*> attacked;
};

// A building of the map whose availability for work and entry a test sets.
struct OrderBuilding : kvworldtest::TestKind<PlainBuilding> {
    OrderBuilding(RV3App* app, float stage) : KVWorldObject(app), TestKind<PlainBuilding>(app) {
        m_constructionStage = stage;
    }
    std::wstring GetKindName() const override { return L"building"; }
    bool IsKindOf(int code) const override {
        return (outpost && code == kTypeOutpost) || KVEntityBuilding::IsKindOf(code);
    }
    int32_t GetConstructAvailability() const override { return available; }
    int32_t GetDestructAvailability() const override { return available; }
    int32_t CanBeEnteredBy(const std::list<Ref>&) override { return entry; }
    RV3Vector GetPosition() const override { return at; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = at; }
    float GetStage() const { return m_constructionStage; }
    void Capture(int32_t faction, int32_t mode) override {
        TestKind<PlainBuilding>::Capture(faction, mode);
        SetOwnFaction(faction);
    }
    RV3Vector at;
    bool      outpost = false;
    int32_t   available = 0;
    int32_t   entry = 0;
};

// A farm of the map, where brigades sent to it walk.
struct OrderFarm : kvworldtest::KindAnswers<KVEntityFarm> {
    explicit OrderFarm(RV3App* app) : KVWorldObject(app), KindAnswers<KVEntityFarm>(app) {}
    std::wstring GetKindName() const override { return L"farm"; }
    RV3XMLTree* MakeMessage(RV3XMLTree* output, int32_t, KVCmdObject*) override { return output; }
    RV3Vector GetPosition() const override { return at; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = at; }
    RV3Vector at;
};

// A cargo pile brigades sent to it walk to.
struct PlacedPile : kvworldtest::TestPile {
    PlacedPile(KVEntityCargoPileType* type, RV3App* app, float amount) : KVWorldObject(app), TestPile(type, app, amount) {}
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = GetPosition(); }
};

// A city whose entry the test sets.
struct EntryCity : kvorderstest::OrdersCity {
    explicit EntryCity(RV3App* app) : KVWorldObject(app), OrdersCity(app) {}
    int32_t CanBeEnteredBy(const std::list<Ref>&) override { return entry; }
    void SetMaxPopulation(uint32_t max) { m_maxPopulation = max; }
    int32_t entry = 0;
};

// Outlives the world, whose brigades and objects hold commands and piles of these types.
struct OrderRegistryHolder {
    OrderRegistry orders;
    std::vector<std::unique_ptr<ReachType>> reaches;
    PileKind supplies{KVCmdObject::kCargoSupplies};
    PileKind ore{KVCmdObject::kCargoOre};
};

struct OrderWorld : OrderRegistryHolder, ScenarioWorld {
    static constexpr int32_t kPlayer = 0, kRivals = 1;

    OrderWorld() {
        orders.app = &session;
        session.SetEntityManager(&orders);
        auto owned = std::make_unique<AttackEvents>();
        attacks = owned.get();
        game.SetWorldEvents(std::move(owned));
        KVTuning tuning = game.GetTuning();
        tuning.cargoTransferRate = 10.0f;
        game.SetTuning(tuning);
    }

    // An order of the kind at the object, in range within the reach; the brigade holds it.
    KVEntityCommand& Order(KVBrigade& brigade, int32_t kind, KVCmdObject* target, float reach = 1.0f) {
        reaches.push_back(std::make_unique<ReachType>(kind, KVEntityCommandType::GetCommandName(kind), reach));
        auto command = std::make_unique<KVEntityCommand>(reaches.back().get());
        if (target) command->SetTarget(KVTarget(RefOf(*target)));
        KVEntityCommand* held = command.release();
        brigade.SetPendingCommand(held);
        return *held;
    }
    // The order as the player gives it, through the brigade's ExecuteCommand, which keeps a copy.
    void Send(KVBrigade& brigade, int32_t kind, KVCmdObject& target, float reach = 1.0f) {
        reaches.push_back(std::make_unique<ReachType>(kind, KVEntityCommandType::GetCommandName(kind), reach));
        KVEntityCommand command(reaches.back().get());
        command.SetTarget(KVTarget(RefOf(target)));
        brigade.ExecuteCommand(&command);
    }
    RecordBrigade& Brigade(KVBrigadeType& type, const RV3Vector& at, int32_t faction = kPlayer, uint32_t units = 10) {
        RecordBrigade& brigade = Make(type, at, units);
        brigade.SetOwnFaction(faction);
        brigade.SetRegionForTest(game.FindPathRegionAt(at));
        return brigade;
    }
    template <class Kind, class... Args>
    Kind& Object(const RV3Vector& at, int32_t faction, Args... args) {
        return Register(*new Kind(&session, args...), at, faction);
    }
    kvworldtest::TestPile& Pile(PileKind& kind, const RV3Vector& at, float amount) {
        auto& pile = Register(*new PlacedPile(&kind.type, &session, amount), at, -1);
        pile.SetPlacement(at, 0.0f);
        return pile;
    }
    // The world owns the object; the game finds it by its ID.
    template <class Kind>
    Kind& Register(Kind& made, const RV3Vector& at, int32_t faction) {
        made.AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        made.SetOwnFaction(faction);
        if constexpr (requires { made.at; }) made.at = at;
        game.RegisterCmdObject(KVGame::CmdObjectRef(objects.PushBack(&made)));
        return made;
    }
    // One frame of the game's clock over that much of the calendar, the rest of the world held
    // still: each brigade, stamped before the clock moves, updates its orders where the
    // scheduler's bins would run.
    void UpdateOrdersAlone(const std::vector<KVBrigade*>& brigades, float days) {
        kvtest::StepHooks hooks;
        hooks.beforeClock = [&] {
            for (KVBrigade* brigade : brigades) brigade->StampTime();
        };
        hooks.atBrigades = [&] {
            for (KVBrigade* brigade : brigades) brigade->UpdateOrders();
        };
        kvtest::Run(game, 1, days * game.GetTuning().msecInDay, &hooks, KVFrameStep::kClock);
    }
    static int32_t PendingKind(const KVBrigade& brigade) {
        return brigade.GetPendingCommand() ? brigade.GetPendingCommand()->GetCommandKind() : -1;
    }
    static float Work(const KVCmdObject& target) {
        const KVEntityCommand* running = target.GetRunningCommand();
        return running ? running->GetFloatVariable(KVEntityCommandType::kWorkDone) : -1.0f;
    }

    AttackEvents* attacks = nullptr;  // the game's
};

}  // namespace kvorderscenario
