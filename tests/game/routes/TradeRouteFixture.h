#pragma once
// Trade routes on a synthetic session: route nodes (land and water trade-node
// buildings of cities, a farm and a mine) on the session's square path
// regions, routes made between them by their constructor, and the real path
// search stepped frame by frame.

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "../world/SilentWorldEvents.h"
#include "../session/SyntheticSession.h"
#include "CaravanType.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/routes/KVTradeRoute.h"
#include "game/session/KVFrameStep.h"
#include "game/world/KVObjectWatcher.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvroutetest {

// A building definition that declares a trade node of that kind.
struct NodeType : KVEntityBuildingType {
    explicit NodeType(TradeNode node) : KVEntityBuildingType(nullptr, nullptr) { m_tradenode = node; }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// A route node standing at a point with its entrance there, of a kind (a
// farm, a mine, a fort) when one is given.
struct Node : kvworldtest::KindAnswers<PlainBuilding> {
    Node(RV3App* app, const KVEntityBuildingType* type, const RV3Vector& at, int kind)
        : KVWorldObject(app), kvworldtest::KindAnswers<PlainBuilding>(app, const_cast<KVEntityBuildingType*>(type)),
          at(at), kind(kind) {
        m_position = at;
        m_entrancePoint = at;
    }
    bool IsKindOf(int code) const override { return (kind != 0 && code == kind) || KVEntityBuilding::IsKindOf(code); }
    RV3Vector GetPosition() const override { return at; }
    std::wstring GetDisplayName() const override { return L"node"; }
    RV3Vector at;
    int kind;
};

// The interface's news that a test reads: captions and command errors.
struct RecordingEvents : kvtest::SilentWorldEvents {
    void AddLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t category) override {
        logCategories.push_back(category);
        logLines.push_back(std::move(markup));
    }
    void ShowTip(int32_t) override {}
    void ShowCommandCaption(const RV3MacroString& text) override { captions.push_back(text); }
    void ShowCommandError(int32_t code) override { errors.push_back(code); }
    std::vector<RV3MacroString> captions;
    std::vector<int32_t>        errors;
    std::vector<int32_t>        logCategories;
    std::vector<std::unique_ptr<RV3XMLTree>> logLines;
};

// A quest step that counts how often it is asked to look again.
struct CountingStep : KVObjectWatcher {
    void Evaluate() override { ++evaluations; }
    int evaluations = 0;
};

class TradeRouteTest : public ::testing::Test {
protected:
    // Eight patches a side (92 units), the last column sea, two factions, the player the first.
    explicit TradeRouteTest(bool display = false)
        : session({.patches = 8, .regionsPerPatch = 4, .seaColumns = 1, .cityRows = 1, .factions = 2,
                   .display = display}) {
        game.MakePathRegionGraph();
        auto events = std::make_unique<RecordingEvents>();
        this->events = events.get();
        game.SetWorldEvents(std::move(events));
        KVTuning& tuning = game.EditTuning();
        tuning.tradeRouteBuildKmPerDay = 6.0f;
        tuning.tradeRouteBlockDays = 5.0f;
        tuning.msecInDay = 1000.0f;
        tuning.daysInYear = 360.0f;
        tuning.cityCatapultRange = 4.0f;
        tuning.fortCatapultRange = 3.0f;
        tuning.wallDefenseVal = 100.0f;
        tuning.specialBrigadeTypes[KVSession::kBrigadeLandCaravan] = &landCaravans;
        tuning.specialBrigadeTypes[KVSession::kBrigadeSeaCaravan] = &seaCaravans;
    }
    ~TradeRouteTest() override {
        game.GetTradeRoutes().Clear();
        game.GetBrigades().Clear();
        KVTuning& tuning = game.EditTuning();
        tuning.specialBrigadeTypes[KVSession::kBrigadeLandCaravan] = nullptr;
        tuning.specialBrigadeTypes[KVSession::kBrigadeSeaCaravan] = nullptr;
    }

    float Shore() const { return session.RegionSide() * static_cast<float>(session.SeaColumn()); }

    kvsynth::City& AddCity(const RV3Vector& at, int32_t faction) {
        return session.AddPlace(new kvsynth::City(&session.app, at), faction);
    }
    // A node building at the point, owned by the object when one is given.
    Node& AddNode(const RV3Vector& at, int32_t faction, KVCmdObject* owner = nullptr, bool water = false,
                  int kind = 0) {
        Node& node = session.AddPlace(new Node(&session.app, water ? &waterNode : &landNode, at, kind), faction);
        if (owner) {
            KVCmdObject::Ref ref;
            owner->GetTrackedSelf(ref);
            node.SetContainerRef(ref);
        }
        return node;
    }
    // A route made by its constructor; null when it was refused, with the message.
    KVTradeRoute* Make(uint32_t start, uint32_t end, std::string* error = nullptr) {
        std::list<KVPathSearch*> none;
        try {
            return new KVTradeRoute(&session.app, start, end, none);
        } catch (const RV3Exception& e) {
            if (error) *error = e.NarrowMessage();
            return nullptr;
        }
    }
    // Advances the calendar by that many days in one frame.
    void Advance(float days) { game.StepWorld(KVFrameStep::ClockOnly(days * game.GetTuning().msecInDay)); }
    // Thinks the route, stepping the path searches, until its path is measured.
    void RunToBuilt(KVTradeRoute& route) {
        for (int frame = 0; frame < 40 && (route.GetState() == KVTradeRoute::RouteState::Initializing); ++frame) {
            route.Think();
            route.StampTime();
            game.GetPathRegionGraph()->Think(16.0f);
        }
    }
    // A land route between two nodes of the player's cities, length about the distance given.
    KVTradeRoute& LandRoute(float length, int32_t faction = 0) {
        const float y = 10.0f;
        kvsynth::City& a = AddCity(RV3Vector(5.0f, y), faction);
        kvsynth::City& b = AddCity(RV3Vector(5.0f + length, y), faction);
        Node& from = AddNode(RV3Vector(5.0f, y + 1.0f), faction, &a);
        Node& to = AddNode(RV3Vector(5.0f + length, y + 1.0f), faction, &b);
        KVTradeRoute* route = Make(from.GetID(), to.GetID());
        EXPECT_NE(route, nullptr);
        return *route;
    }
    KVTradeRoute& WaterRoute(float length, int32_t faction = 0) {
        const float x = Shore() + 3.0f;
        kvsynth::City& a = AddCity(RV3Vector(x - 6.0f, 10.0f), faction);
        kvsynth::City& b = AddCity(RV3Vector(x - 6.0f, 10.0f + length), faction);
        Node& from = AddNode(RV3Vector(x, 10.0f), faction, &a, true);
        Node& to = AddNode(RV3Vector(x, 10.0f + length), faction, &b, true);
        KVTradeRoute* route = Make(from.GetID(), to.GetID());
        EXPECT_NE(route, nullptr);
        return *route;
    }

    NodeType                  landNode{KVEntityBuildingType::TradeNode::Land};
    NodeType                  waterNode{KVEntityBuildingType::TradeNode::Water};
    kvsynth::SyntheticSession session;
    KVGame&                   game = session.game;
    CaravanType               landCaravans{&session.app};
    CaravanType               seaCaravans{&session.app};
    RecordingEvents*          events = nullptr;
};

}  // namespace kvroutetest
