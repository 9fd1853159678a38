/*
 * Sets up combat goals whose records a test can write by hand, so that one step of the goal can be
 * run and its choices read back. Own and Foe place brigades, Army groups the former into a task
 * force under the parent goal, and Fight hands that force and the enemies to a new combat goal.
 * Agent and Enemy then reach the goal's record of a brigade through the point of interest found by
 * the brigade's ID, so they only suit brigades that the goal already knows.
 */
#pragma once
// A fight on the synthetic session with the real path search: the test faction's task force
// (faction 1) under a combat goal serving a goal of a test kind, against brigades of faction 2.
// The land is 16 by 16 regions of 2.88 (columns 0 to 11 land, 11 the shore, the sea from x =
// 34.56 on).

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <list>
#include <string>

#include "../../brigades/BrigadeTickTestSupport.h"
#include "../../session/SyntheticSession.h"
#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathRegionGraph.h"
#include "rv3/core/RV3Exception.h"

namespace kvaicombattest {

using kvticktest::TickBrigade;
using kvticktest::TickBrigadeType;
using POIRef = KVAIGoal::POIRef;
using Subclass = KVBrigadeType::Subclass;
using Captive = KVBrigade::BrigadeCaptiveState;
using Mode = KVAIGoalCombat::AgentMode;

// Gives the message of an RV3Exception, or an empty string when the call returns normally.
// Exceptions of other types pass through and fail the test.
inline std::string Raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return {};
}

class CombatTest : public testing::Test {
protected:
    static constexpr int32_t kOwn = 1, kFoe = 2;

    CombatTest() {
        session.game.MakePathRegionGraph();
        // With each class at 1, a brigade's threat follows its unit count: 10 units weigh 10,
        // which the hand-worked numbers of the tests build on.
        std::array<float, 10> table{};
        table.fill(1.0f);
        session.game.SetBrigadeThreatTable(table);
        faction.SetIndex(kOwn);
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        parent = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
        archers.SetRanged(1.0f);
        archers.SetMissileRange(10.0f);
        ships.SetWater(true);
    }
    // The body runs before the members are destroyed, so the forces let go of the brigades and the
    // parent goal while both still exist.
    ~CombatTest() override { faction.GetTaskForces().Clear(); }

    TickBrigade& Brigade(TickBrigadeType& type, const RV3Vector& at, int32_t side, uint32_t units = 10) {
        TickBrigade& brigade = session.AddBrigade(type, at, side);
        // Full morale matters: an agent without any gives up its attack on an armed enemy.
        brigade.SetMorale(1.0f);
        brigade.SetUnitCount(units);
        return brigade;
    }
    TickBrigade& Own(TickBrigadeType& type, const RV3Vector& at, uint32_t units = 10) {
        return Brigade(type, at, kOwn, units);
    }
    TickBrigade& Foe(TickBrigadeType& type, const RV3Vector& at, uint32_t units = 10) {
        return Brigade(type, at, kFoe, units);
    }
    KVAIGoal::TaskForceRef Army(std::initializer_list<TickBrigade*> brigades) {
        KVAIGoal::TaskForceRef army = faction.MakeTaskForce(L"", 0.0f, 0.0f);
        for (TickBrigade* brigade : brigades) army->AddBrigade(brigade, 0);
        army->SetGoal(parent->GetSelf());
        return army;
    }
    // Callers keep a plain pointer and do not delete it. A test that runs several fights in a loop
    // ends each with Cancel.
    KVAIGoalCombat* Fight(const KVAIGoal::TaskForceRef& army, std::initializer_list<TickBrigade*> enemies) {
        std::list<KVAIGoalCombat::BrigadeRef> refs;
        for (TickBrigade* enemy : enemies) refs.push_back(enemy->Self());
        return new KVAIGoalCombat(&faction, parent->GetSelf(), army, refs);
    }
    static POIRef PointOf(const KVAIGoal& goal, const KVCmdObject& object) { return goal.FindPOI(object.GetID()); }
    static KVAIGoalCombat::POIAgentCombatData& Agent(const KVAIGoal& goal, const KVCmdObject& object) {
        return *KVAIGoalCombat::AgentData(PointOf(goal, object), true);
    }
    static KVAIGoalCombat::POIEnemyCombatData& Enemy(const KVAIGoal& goal, const KVCmdObject& object) {
        return *KVAIGoalCombat::EnemyData(PointOf(goal, object), true);
    }
    // Lets the path searches asked for run to their ends.
    void FinishSearches() {
        // A fixed 400 steps of 0.05, 20.0 of game time, whatever is still queued by then.
        KVPathRegionGraph& graph = *session.game.GetPathRegionGraph();
        for (int frames = 0; frames < 400; ++frames) graph.Think(0.05f);
    }

    // Before the session, whose brigades go first.
    TickBrigadeType              archers{Subclass::None, 0.0f};
    TickBrigadeType              catapults{Subclass::Catapult, 1.0f};
    TickBrigadeType              generals{Subclass::General, 1.0f};
    TickBrigadeType              shields{Subclass::None, 1.0f};  // a test gives them their defence
    TickBrigadeType              sheep{Subclass::Sheep, 0.0f};
    TickBrigadeType              ships{Subclass::None, 1.0f};
    // Three factions make both kOwn and kFoe valid sides, and neither of them is the player's.
    kvsynth::SyntheticSession    session{{.patches = 4, .factions = 3, .playerFaction = 0}};
    KVAIPlanManager              plans{&session.app};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    kvaitest::KindGoal*          parent = nullptr;  // the faction's
};

}  // namespace kvaicombattest
