// A combat goal's saved form as the goal that made it holds it: XML text read by the combat
// goal's loader into a goal of a faction whose task force 5 holds brigades 7001 and 7002,
// against brigades 7003 and 7004 of another faction, on the synthetic land (regions 1000 +
// 8 row + column, 2.88 a side) with its path search. Refused only with the engine's errors (or
// "Bad lexical cast." for a number that is none). A goal read must hold live brigades as its
// enemies, write a form that a second goal of a second such world reads and writes the same,
// and then plan and give orders for 60 updates without an error.

#include <cstdint>
#include <list>
#include <sstream>
#include <string>

#include "FuzzTargets.h"
#include "game/ai/AITestKinds.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/session/SyntheticSession.h"
#include "game/world/CmdObjectTestKinds.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

struct CombatWorld {
    CombatWorld() {
        session.game.MakePathRegionGraph();
        faction.SetIndex(1);
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        parent = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
        army = faction.MakeTaskForce(L"", 0.0f, 0.0f);
        army->SetId(5);
        army->AddBrigade(&Brigade({2.0f, 2.0f}, 1, 7001), 0);
        army->AddBrigade(&Brigade({5.0f, 2.0f}, 1, 7002), 0);
        Brigade({8.0f, 2.0f}, 2, 7003);
        Brigade({2.0f, 5.0f}, 2, 7004);
        army->SetGoal(parent->GetSelf());
    }
    ~CombatWorld() { faction.GetTaskForces().Clear(); }
    kvticktest::TickBrigade& Brigade(const RV3Vector& at, int32_t side, uint32_t id) {
        kvticktest::TickBrigade& brigade = session.AddBrigade(session.troops, at, side);
        brigade.SetID(id);
        brigade.SetMorale(1.0f);
        brigade.SetUnitCount(10);
        return brigade;
    }
    KVAISavedLookups Lookups() {
        return {[this](int32_t id) { return session.game.GetRegionById(id); },
                [this](uint32_t id) { return session.game.FindCmdObject(id); }, [](const std::string&) {}};
    }
    KVAIGoalCombat* NewGoal() { return new KVAIGoalCombat(&faction, parent->GetSelf()); }

    kvsynth::SyntheticSession    session{{.patches = 2, .factions = 3, .playerFaction = 0}};
    KVAIPlanManager              plans{&session.app};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    kvaitest::KindGoal*          parent = nullptr;  // the faction's
    KVAIGoal::TaskForceRef       army;
};

std::string Written(const KVAIGoalCombat& goal) {
    RV3XMLTree tree(L"combat");
    goal.Save(tree);
    std::ostringstream out;
    tree.Write(out);
    return out.str();
}

}  // namespace

int FuzzCombatGoal(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    RV3XMLTree document;
    try {
        document.LoadTextFromMemory(std::string(reinterpret_cast<const char*>(data), size).c_str());
    } catch (const RV3Exception&) {
        return 0;
    }
    CombatWorld world;
    KVAIGoalCombat* goal = world.NewGoal();
    try {
        goal->Load(document, world.Lookups());
    } catch (const RV3Exception&) {
        return 0;
    } catch (const rv3::BadLexicalCast&) {  // a number that is no number, as every saved-game reader refuses it
        return 0;
    }
    for (const KVAIGoal::POIRef& enemy : goal->GetEnemies())
        if (!enemy.IsValid() || !enemy->GetBrigade()) fuzz::Fail("a loaded enemy is no live brigade");
    if (goal->GetState() != KVAIGoalCombat::kWatch) fuzz::Fail("a loaded goal does not start by watching");
    const std::string text = Written(*goal);

    {
        CombatWorld second;
        RV3XMLTree again;
        again.LoadTextFromMemory(text.c_str());
        KVAIGoalCombat* copy = second.NewGoal();
        try {
            copy->Load(again, second.Lookups());
        } catch (const RV3Exception&) {
            fuzz::Fail("a combat goal read does not read back");
        }
        if (Written(*copy) != text) fuzz::Fail("a combat goal read back writes other text");
    }

    KVPathRegionGraph& graph = *world.session.game.GetPathRegionGraph();
    goal->ResetState();
    try {
        for (int update = 0; update < 60; ++update) {
            world.session.game.SetGameDay(0.1f * static_cast<float>(update));
            goal->Update(0.05f);
            graph.Think(0.05f);
        }
    } catch (const RV3Exception& e) {
        fuzz::Fail((std::string("a loaded combat goal raised while it fought: ") + e.what()).c_str());
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzCombatGoal(data, size); }
#endif
