#pragma once
// The synthetic session as the goals that run task forces see it: faction 1 (a computer
// faction; faction 0 is the player's) with its plan manager on the session, the real path
// search, brigade kinds whose threat class and weapons a test sets and that stand in a line
// formation, and dummy leaders the game makes as real brigades of their own kinds.

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../brigades/FormationTestSupport.h"
#include "../session/SyntheticSession.h"
#include "AITestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormationBox.h"
#include "game/brigades/KVFormations.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/world/KVWorldRules.h"

namespace kvgoaltest {

using kvticktest::TickBrigade;
using POIRef = KVAIGoal::POIRef;
using Captive = KVBrigade::BrigadeCaptiveState;
using Threat = KVBrigadeType::ThreatClass;

// A brigade kind of a threat class (light melee: 1 a unit in the fixture's table) standing in lines.
struct Kind : kvticktest::TickBrigadeType {
    Kind(KVEntityFormationType* line, Threat threat = Threat::LightMelee, float melee = 1.0f)
        : TickBrigadeType(Subclass::None, melee) {
        m_definition.threatclass = threat;
        m_formations[static_cast<std::size_t>(FormationKind::Line)] = line;
    }
};

// The game's dummy leaders: real brigades of this kind, named as the game's are.
struct LeaderKind : Kind {
    LeaderKind(RV3App* app, KVEntityFormationType* line, bool water) : Kind(line), app(app) {
        SetWater(water);
        SetKey("brigade", water ? "waterdummy" : "dummy");
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<KVBrigade>(app, this); }
    RV3App* app;
};

class GoalSession : public testing::Test {
protected:
    GoalSession() {
        graph = &session.game.MakePathRegionGraph();
        session.game.SetDummyBrigadeTypes(&dummies, &waterDummies);
        std::array<float, 10> threat{};
        threat.fill(1.0f);
        threat[0] = 0.0f;
        session.game.SetBrigadeThreatTable(threat);
        session.game.SetGamePhase(KVWorldRules::GamePhase::Game);
        ships.SetWater(true);
        faction.SetIndex(1);
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        for (kvsynth::City* city : session.cities) city->SetPathRegion(session.RegionUnder(city->at));
        for (kvsynth::Fort* fort : session.forts) {
            // Its door stands inside a region, off the region edge the fort sits on.
            fort->SetPlacement(fort->at.x, fort->at.y + 0.5f, 0.0f, 0.0f);
            fort->RecomputeEntrance();
        }
    }
    ~GoalSession() override {
        faction.GetGoals().Clear();
        faction.GetTaskForces().Clear();
        plans.Clear();
    }

    TickBrigade& Brigade(Kind& kind, const RV3Vector& at, int32_t owner = 1, uint32_t units = 10) {
        TickBrigade& brigade = session.AddBrigade(kind, at, owner);
        brigade.SetUnitCount(units);
        brigade.SetMorale(1.0f);
        return brigade;
    }
    KVAIGoal::TaskForceRef Force(const std::vector<TickBrigade*>& members) {
        KVAIGoal::TaskForceRef force = faction.MakeTaskForce(L"", 0.0f, 0.0f);
        for (TickBrigade* b : members) force->AddBrigade(b, 0);
        return force;
    }
    POIRef Point(KVCmdObject& object, KVAIGoal& goal) {
        KVCmdObject::Ref ref;
        if (auto* brigade = dynamic_cast<TickBrigade*>(&object)) ref = KVCmdObject::Ref(brigade->Self());
        else object.GetTrackedSelf(ref);
        return goal.AddObjectPOI(ref, false);
    }
    void Day(float day) { session.game.SetGameDay(day); }
    // The plans the goal queued since the last look, oldest first.
    std::vector<KVAIPlan*> Queued(KVAIGoal& goal) {
        std::vector<KVAIPlan*> out;
        for (const auto& plan : goal.GetPendingPlans())
            if (plan.IsValid()) out.push_back(plan.Get());
        goal.GetPendingPlans().clear();
        return out;
    }
    static KVAISubPlan& Step(KVAIPlan& plan) { return *plan.GetSubPlans().Begin(); }
    // The scoring function's answer once the path searches it waits for have run.
    int32_t Score(KVAIPlan::ScoreFunction score, KVAIPlan* plan) {
        for (int frame = 0; frame < 400; ++frame) {
            if (const int32_t answer = score(plan); answer != 0) return answer;
            graph->Think(0.05f);
        }
        return 0;
    }

    std::unique_ptr<KVEntityFormationBoxType> lineType = kvformationtest::MakeType<KVEntityFormationBoxType>();
    Kind                                   soldiers{lineType.get()};
    Kind                                   ships{lineType.get()};
    std::deque<Kind>                       kinds;
    // Before the session: the brigades it destroys refer to these.
    LeaderKind                             dummies{nullptr, lineType.get(), false};
    LeaderKind                             waterDummies{nullptr, lineType.get(), true};
    kvsynth::SyntheticSession              session{{.patches = 4, .factions = 3, .playerFaction = 0}};
    KVAIPlanManager                        plans{&session.app};
    kvworldtest::TestFactionType           type{"athens"};
    kvworldtest::TestFaction               faction{&type};
    KVPathRegionGraph*                     graph = nullptr;

public:
    void SetUp() override {
        dummies.app = &session.app;
        waterDummies.app = &session.app;
    }
};

}  // namespace kvgoaltest
