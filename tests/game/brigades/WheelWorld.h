#pragma once
// A small world for the interface's orders: the navigation map (its chain of regions of every
// flag kind at z 2-3, and a rough sea at x 8-9 beside it), three factions (0 the player, 1 rivals,
// 2 a third side), brigades of the record kind, and cities and buildings of test kinds whose
// availability and siege answers a test sets. Selection and highlight go through the game's own.

#include <cmath>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "../cities/PlainBuilding.h"
#include "../session/NavigationFixture.h"
#include "RecordBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityFarm.h"
#include "game/commands/KVEntityCommand.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTarget.h"

namespace kvwheeltest {

using kvbrigadetest::RecordBrigade;
using kvbrigadetest::RecordType;
using Subclass = KVBrigadeType::Subclass;
using Captive = KVBrigade::BrigadeCaptiveState;
using Status = KVEntityFaction::FactionRelation::Status;
using Codes = KVContextOrderCodes;

// What the besieged place answers of its siege lines.
struct SiegeAnswers {
    int32_t    besiegers = -1;  // the besieging faction; -1 none
    KVBrigade* leader = nullptr;
    bool       rowTakes = true;
};

// A city whose walls, settlers and coast the test sets; the availability operations answer as a
// city's do.
struct WheelCity : kvworldtest::KindAnswers<KVCity> {
    explicit WheelCity(RV3App* app) : KVWorldObject(app), kvworldtest::KindAnswers<KVCity>(app) {}
    const std::string& GetName() const override { return name; }
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 0; }
    std::wstring GetKindName() const override { return L"city"; }
    std::wstring GetDisplayName() const override { return L"city"; }
    RV3Vector GetPosition() const override { return at; }
    int32_t CanBeEnteredBy(const std::list<Ref>&) override { return 0; }
    int32_t CanConstructDefences() override { return m_walls < 1.0f ? 0 : 25; }
    int32_t CanDismantleDefences() override { return m_walls > 0.0f ? 0 : 26; }
    int32_t CanMoveSupplyRange() override { return 0; }
    int32_t CanDropCargo() override { return 0; }
    int32_t GetSiegeFactionIndex(int32_t fallback) const override { return siege.besiegers < 0 ? fallback : siege.besiegers; }
    KVBrigade* FindSiegeBrigade(int32_t side) override { return side == 0 ? siege.leader : nullptr; }
    bool CanSiegeRowTake(const std::vector<KVBrigade*>&, KVBrigade*) const override { return siege.rowTakes; }
    void SetNatives(float natives) { m_nativePopulation = natives; }

    std::string  name = "delos";
    RV3Vector    at{0.5f, 2.5f};
    SiegeAnswers siege;
};

struct SiteType : KVEntityBuildingType {
    SiteType() : KVEntityBuildingType(nullptr, nullptr) {}
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// A fort, villa, mine, shrine or outpost by its kind code, at a stage; the availability operations
// answer as that kind's do (complete at 1, a mine at 2).
struct WheelSite : kvworldtest::KindAnswers<PlainBuilding> {
    WheelSite(RV3App* app, const KVEntityBuildingType* type, int kind)
        : KVWorldObject(app), kvworldtest::KindAnswers<PlainBuilding>(app, nullptr), type(type), kind(kind) {}
    bool IsKindOf(int code) const override { return code == kind || PlainBuilding::IsKindOf(code); }
    const KVEntityBuildingType* GetBuildingType() const override { return type; }
    std::wstring GetKindName() const override { return L"site"; }
    RV3Vector GetPosition() const override { return RV3Vector(0.5f, 2.5f); }
    float Complete() const { return kind == kTypeMine ? 2.0f : 1.0f; }
    float Stage() const { return GetConstructionStage(); }
    int32_t CanBeEnteredBy(const std::list<Ref>& brigades) override {
        if (kind == kTypeFort) return Stage() >= 1.0f ? 0 : 35;
        if (kind != kTypeMine) return 64;
        for (const Ref& entry : brigades) {
            const auto* b = dynamic_cast<const KVBrigade*>(entry.Get());
            if (b && !b->IsDummy() && !b->IsOfSubclass(Subclass::Worker) && b->GetCaptiveState() != Captive::Slave) return 64;
        }
        return Stage() >= 2.0f ? 0 : 35;
    }
    int32_t CanConstructDefences() override { return Stage() < Complete() ? 0 : 25; }
    int32_t CanDismantleDefences() override { return Stage() > 0.0f ? 0 : 26; }
    int32_t CanMoveSupplyRange() override { return kind == kTypeFort ? (Stage() >= 1.0f ? 0 : 35) : 7; }
    int32_t CanDropCargo() override { return CanMoveSupplyRange(); }
    int32_t GetSiegeFactionIndex(int32_t fallback) const override { return siege.besiegers < 0 ? fallback : siege.besiegers; }
    KVBrigade* FindSiegeBrigade(int32_t side) override { return side == 0 ? siege.leader : nullptr; }
    bool CanSiegeRowTake(const std::vector<KVBrigade*>&, KVBrigade*) const override { return siege.rowTakes; }

    const KVEntityBuildingType* type;
    int                         kind;
    SiegeAnswers                siege;
};

// The farm is built: only its place and the answers of a building's kind are the test's.
struct WheelFarm : kvworldtest::KindAnswers<KVEntityFarm> {
    explicit WheelFarm(RV3App* app) : KVWorldObject(app), kvworldtest::KindAnswers<KVEntityFarm>(app) {}
    RV3Vector GetPosition() const override { return RV3Vector(0.5f, 2.5f); }
};

// The buff and command types outlive the brigades and buildings that hold them.
struct WheelTypes : kvbrigadetest::RecordTypes {
    kvworldtest::TestBuffType locked{KVEntityBuff::kLockedInCombat, 0.0f};
    SiteType                  site;
};

struct WheelWorld : WheelTypes, kvtest::NavigationWorld {
    KVPathRegion* roughSea = nullptr;

    WheelWorld() {
        session.AddFaction("player");
        session.AddFaction("rivals");
        session.AddFaction("thirds");
        game.GetFactionTable().SetPlayerFactionIndex(0);
        game.GetFactionRelation(0, 1).status = Status::Hostile;
        game.GetFactionRelation(0, 2).status = Status::Hostile;
        game.GetFactionRelation(1, 2).status = Status::Hostile;
        game.SetGamePhase(KVGame::GamePhase::Game);
        game.DefineSchedulerBins();
        roughSea = &AddRegion(500, 0x42, Square(8.0f, 2.0f, 9.0f, 3.0f), *game.GetWorldPatch(0, 0));
    }
    ~WheelWorld() {
        game.GetSelection().Reset();
        game.GetBuildings().Clear();
        game.GetCities().Clear();
    }

    RecordType& Type(Subclass subclass, float melee, float missile = 0.0f) {
        RecordType& type = NewType(subclass, melee);
        type.SetRangedAttack(missile);
        return type;
    }
    RecordType& Ships() {
        RecordType& type = Type(Subclass::Trireme, 1.0f);
        type.SetFlag("waterunit", true);
        type.SetFlag("carrytroops", true);
        return type;
    }
    // A brigade of the faction standing at the point, in the region there.
    RecordBrigade& Make(KVBrigadeType& type, int32_t faction = 0, RV3Vector at = RV3Vector(0.5f, 2.5f), uint32_t units = 10) {
        auto* brigade = new RecordBrigade(&session, &type);  // the game's brigade list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetOwnFaction(faction);
        brigade->SetUnitCount(units);
        brigade->SetMorale(1.0f);
        brigade->PlaceAt(at);
        brigade->SetRegionForTest(game.FindPathRegionAt(at));
        return *brigade;
    }
    WheelCity& City(int32_t faction) {
        auto* city = new WheelCity(&session);
        city->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        city->SetOwnFaction(faction);
        game.GetCities().Insert(city);
        return *city;
    }
    WheelSite& Site(int kind, int32_t faction, float stage) {
        auto* site = new WheelSite(&session, &this->site, kind);
        site->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        site->SetOwnFaction(faction);
        site->SetConstructionStage(stage);
        game.GetBuildings().Insert(site);
        return *site;
    }
    WheelFarm& Farm(int32_t faction) {
        auto* farm = new WheelFarm(&session);
        farm->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        farm->SetOwnFaction(faction);
        game.GetBuildings().Insert(farm);
        return *farm;
    }
    // A running command of the kind, for an object that carries it out.
    void Run(KVCmdObject& object, int32_t kind) {
        commandTypes.push_back(std::make_unique<kvworldtest::TestCommandType>(kind, "work"));
        object.SetRunningCommand(new KVEntityCommand(commandTypes.back().get()));
    }

    void Select(std::initializer_list<RecordBrigade*> brigades) {
        std::list<KVCmdObject::Ref> candidates;
        for (RecordBrigade* brigade : brigades) candidates.push_back(brigade->Ref());
        game.GetSelection().SetSelection(candidates, false, false);
    }
    void Highlight(const KVCmdObject::Ref& object) { game.GetSelection().Highlight(object, false); }
    void Highlight(KVWorldObject& object) { Highlight(object.GetListRef()); }
    void ClearHighlight() { game.GetSelection().ClearHighlighted(0); }
    // Runs the clock on to that day of the year.
    void GoToDayOfYear(float day) {
        const float year = game.GetTuning().daysInYear;
        float ahead = std::fmod(day - std::fmod(game.GetGameDay(), year) + year, year);
        game.StepWorld(KVFrameStep::ClockOnly(ahead * game.GetTuning().msecInDay));
    }
};

// One offer: the command definition and its error code.
struct Slot {
    std::string name;
    int32_t     code = 0;
    bool operator==(const Slot&) const = default;
};
using Wheel = std::array<Slot, 8>;

struct WheelAnswer {
    Wheel   slots;
    int32_t defaultSlot = 0;
};

inline WheelAnswer AskWheel(WheelWorld& world, const Codes& codes, RV3Vector point = RV3Vector(0.5f, 2.5f)) {
    KVContextWheelSlots slots;
    WheelAnswer answer;
    answer.defaultSlot = -1;
    KVBrigade::GetContextCommands(&world.session, world.game, codes, slots, answer.defaultSlot, point);
    for (size_t i = 0; i < slots.size(); ++i) answer.slots[i] = {slots[i].name, slots[i].errorCode};
    return answer;
}

inline std::ostream& operator<<(std::ostream& out, const Slot& slot) {
    return out << "(" << (slot.name.empty() ? "-" : slot.name) << " " << slot.code << ")";
}

}  // namespace kvwheeltest
