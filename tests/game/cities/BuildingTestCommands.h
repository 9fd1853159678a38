#pragma once
// Commands of the building tests: definitions of the application (so that their commands see the
// game's clock) with the kind, article and progress flags a test gives; a trade route that keeps
// its end IDs and its deletion mark; and a world-events sink that records camera moves.

#include <memory>
#include <string>
#include <vector>

#include "../world/SilentWorldEvents.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/core/RV3Vector.h"

namespace kvbuildingtest {

struct CommandType : KVEntityCommandType {
    CommandType(RV3EntityHost* app, int32_t kind, uint32_t article = 0, bool running = true, bool pending = false)
        : KVEntityCommandType(app, nullptr) {
        m_commandType = kind;
        m_article = article;
        m_showsRunningProgress = running;
        m_showsPendingProgress = pending;
        SetKey("command", GetCommandName(kind));
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<KVEntityCommand>(this); }
};

struct TestRoute : kvworldtest::KindAnswers<KVTradeRoute> {
    explicit TestRoute(RV3App* app) : KVWorldObject(app), KindAnswers<KVTradeRoute>(app) {}
    bool IsWinterBlocked() const override { return winterBlocked; }
    bool IsRecentlyInterrupted() const override { return interrupted; }
    bool winterBlocked = false;
    bool interrupted = false;
    RouteState GetState() const override { return RouteState::Active; }
    KVCmdObject* GetOtherEnd(uint32_t) override { return nullptr; }
    bool ReferencesObject(uint32_t id) const override {
        for (uint32_t end : ends)
            if (end == id) return true;
        return false;
    }
    void MarkForDeletion() override { marked = true; }
    std::vector<uint32_t> ends;
    bool                  marked = false;
};

struct CameraEvents : kvtest::SilentWorldEvents {
    struct Move {
        RV3Vector point;
        float     heading;
        bool      jump;
        float     timeScale;
    };
    void FocusCamera(const RV3Vector& point) override { moves.push_back({point, 0.0f, true, 1.0f}); }
    void MoveCamera(const RV3Vector& point, float heading, bool jump, float timeScale) override {
        moves.push_back({point, heading, jump, timeScale});
    }
    void AddLogMessage(std::unique_ptr<RV3XMLTree>, int32_t) override {}
    void ShowTip(int32_t) override {}
    std::vector<Move> moves;
};

}  // namespace kvbuildingtest
