#pragma once
// The synthetic session with the game's own factions: faction 0 the player's, factions 1 and 2
// computer factions run by the AI, each with a defense manager read from a scenario document.

#include <gtest/gtest.h>

#include <string>

#include "../../session/SyntheticSession.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIFactionThink.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAISession.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGameScenario.h"
#include "game/world/KVWorldRules.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvdefensetest {

inline RV3XMLTree ParseDocument(const std::string& text) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory(text);
    return tree;
}

class DefenseManagerSession : public testing::Test {
protected:
    // The land of 4 patches a side unless the test asks for another.
    static kvsynth::Spec StandardLand() {
        return {.patches = 4, .cityRows = 3, .factions = 3, .playerFaction = 0, .realFactions = true};
    }
    explicit DefenseManagerSession(const kvsynth::Spec& spec = StandardLand()) : session(spec) {
        std::array<float, 10> threat{};
        threat.fill(1.0f);
        threat[0] = 0.0f;
        session.game.SetBrigadeThreatTable(threat);
        session.game.SetGamePhase(KVWorldRules::GamePhase::Game);
        for (int32_t index = 1; index <= 2; ++index) {
            KVEntityFaction* faction = Faction(index);
            faction->SetPlanManager(&plans);
            session.game.GetAISession().Join(*faction);
        }
        for (kvsynth::City* city : session.cities) city->SetPathRegion(session.RegionUnder(city->at));
        Read("<scenario><aigoal goaltype='defensemanager' faction='faction1'/>"
             "<aigoal goaltype='defensemanager' faction='faction2'/></scenario>");
    }
    ~DefenseManagerSession() override {
        for (KVEntityFaction* faction : session.game.GetFactions())
            if (faction) faction->GetGoals().Clear();
        plans.Clear();
    }

    void Read(const std::string& text) { MakeScenarioSerializer(session.game).ReadXML(ParseDocument(text)); }
    KVEntityFaction* Faction(int32_t index) { return session.game.GetFactionTable().GetFactions().at(index); }
    KVAIGoalDefenseManager& Manager(int32_t index) {
        return *dynamic_cast<KVAIGoalDefenseManager*>(Faction(index)->GetDefenseManager().Get());
    }
    KVCmdObject::Ref Tracked(KVCmdObject& object) {
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        return ref;
    }
    // The manager's point for the object, with its record.
    KVAIGoal::POIRef Target(KVAIGoalDefenseManager& manager, KVCmdObject& object) {
        manager.GetTargetData(Tracked(object));
        return manager.FindPOI(object.GetID());
    }

    kvsynth::SyntheticSession session;
    KVAIPlanManager           plans{&session.app};
};

}  // namespace kvdefensetest
