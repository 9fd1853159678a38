#pragma once
// Test kinds of the game's world objects beyond those the world tests
// share: cities, trade routes, raid nodes, units, dummy-making brigade
// types, a camera that records its moves and a game scene that keeps the
// captions and log lines the game posts. Objects made without an
// application keep their IDs out of the game's ID map, so a test may give
// two of them the same ID.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../world/CmdObjectTestKinds.h"
#include "game/camera/CameraLogic.h"
#include "game/cities/KVCity.h"
#include "game/hud/KVCaptionManager.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/routes/KVRaidNode.h"
#include "game/routes/KVTradeRoute.h"
#include "game/units/KVEntityUnit.h"
#include "../units/StandingMover.h"
#include "game/scenes/KVEntityGameScene.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/xml/RV3XMLTree.h"

namespace sessiontest {

struct TestCity : kvworldtest::TestKind<KVCity> {
    explicit TestCity(RV3App* app, RV3Vector at = RV3Vector()) : KVWorldObject(app), TestKind<KVCity>(app), at(at) {}
    std::wstring GetKindName() const override { return L"city"; }
    RV3Vector GetPosition() const override { return at; }
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"city"; }
    // The next brigade number, or the city's refusal when a test sets one.
    int32_t AssignBrigadeNumber(KVBrigade&) override {
        if (!numberRefusal.empty()) throw RV3Exception(numberRefusal, "test", 0);
        return nextBrigadeNumber++;
    }
    RV3Vector at;
    std::string name;
    int32_t     nextBrigadeNumber = 0;
    std::string numberRefusal;
};

struct TestRoute : kvworldtest::KindAnswers<KVTradeRoute> {
    explicit TestRoute(RV3App* app) : KVWorldObject(app), KindAnswers<KVTradeRoute>(app) {}
    bool IsWinterBlocked() const override { return winterBlocked; }
    bool IsRecentlyInterrupted() const override { return interrupted; }
    bool winterBlocked = false;
    bool interrupted = false;
    RouteState GetState() const override { return RouteState::Active; }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    KVCmdObject* GetOtherEnd(uint32_t) override { return nullptr; }
};

struct TestRaidNode : kvworldtest::KindAnswers<KVRaidNode> {
    explicit TestRaidNode(RV3App* app) : KVWorldObject(app), KindAnswers<KVRaidNode>(app) {}
};

struct TestUnit : StandingMover<KVEntityUnit> {
    explicit TestUnit(RV3App* app) : KVWorldObject(app), StandingMover<KVEntityUnit>(app) {}
};

// An object of the given type with the given ID.
template <class T, class... Args>
T* Made(uint32_t id, Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->SetID(id);
    return object;
}

// Makes the test brigade of its type, as the entity manager makes brigades.
struct DummyBrigadeType : KVBrigadeType {
    DummyBrigadeType(RV3App* app, const char* name, bool makes = true)
        : KVBrigadeType(nullptr, nullptr), app(app), makes(makes) {
        SetKey("brigade", name);
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        if (!makes) return nullptr;
        return std::make_unique<kvworldtest::TestBrigade>(app, this, kvworldtest::TestBrigade::FromType{});
    }
    RV3App* app;
    bool    makes;
};

// Records each move: point, jump, distance, heading, time scale. Its zoom
// distance is 5 ^ normalizedZoom.
struct RecordingCamera : CameraLogic {
    struct Move {
        RV3Vector point;
        bool      jump;
        float     distance, heading, timeScale;
    };
    RecordingCamera(float normalizedZoom, float angle, KVGame* game = nullptr) : CameraLogic(game, game) {
        SetNormalizedZoom(normalizedZoom);
        SetAngle(angle);
    }
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector& point, bool jump, float distance, float heading,
                float timeScale) override {
        moves.push_back({point, jump, distance, heading, timeScale});
        return true;
    }
    void LoadSettings() override {}
    void Update(float) override {}
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    int32_t GetActionCursor() const override { return kNoCursor; }
    bool IsLocked() const override { return false; }
    std::vector<Move> moves;
};

// The game scene of the tests: it keeps its tags, log lines and captions.
using RecordingCaptions = kvworldtest::RecordingCaptions;
using RecordingGameScene = kvworldtest::TestGameScene;

}  // namespace sessiontest
