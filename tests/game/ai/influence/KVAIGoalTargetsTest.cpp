/*
 * Exercises MakeTargetCommand of a raid goal. A test puts a target on the synthetic land, Order
 * wraps it in a reference, asks the goal for a command under flags that describe the attacking
 * force, and reduces the answer to a command kind or -1. One test runs a table of brigades that
 * differ in owner, morale, captivity and type; the other moves a caravan past the end of its trade
 * route. The goal belongs to the fixture's own faction, while the targets belong to factions of
 * the session.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../session/SyntheticSession.h"
#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/commands/KVEntityCommand.h"
#include "game/world/KVTarget.h"

namespace kvaitargettest {

using kvticktest::TickBrigade;
using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

// The synthetic land of 4 patches a side with three factions, the second the player's.
class AITargetCommandTest : public testing::Test {
protected:
    // The faction gets its plan manager and AI session before the goal is built on it.
    AITargetCommandTest() {
        ships.SetWater(true);
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        goal = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalRaid);
    }
    // Brigades start on the same spot, so position plays no part in the results unless a test
    // moves one.
    TickBrigade& Brigade(kvticktest::TickBrigadeType& type, int32_t owner, float morale = 1.0f) {
        TickBrigade& brigade = session.AddBrigade(type, {5.0f, 5.0f}, owner);
        brigade.SetMorale(morale);
        return brigade;
    }
    // The kind of the order given, -1 for none.
    int32_t Order(KVCmdObject& target, uint32_t flags) {
        KVCmdObject::Ref ref;
        // A TickBrigade hands out its reference through Self(); anything else, such as a fort,
        // goes through GetTrackedSelf.
        if (auto* brigade = dynamic_cast<TickBrigade*>(&target)) ref = KVCmdObject::Ref(brigade->Self());
        else target.GetTrackedSelf(ref);
        const std::unique_ptr<KVEntityCommand> command = goal->MakeTargetCommand(ref, flags);
        if (command) {
            // A command of the right kind against the wrong object must fail as well.
            EXPECT_EQ(command->GetTarget().GetObject().Get(), &target);
        }
        return command ? command->GetCommandKind() : -1;
    }

    // Before the session, whose brigades go first.
    kvticktest::TickBrigadeType      soldiers{Subclass::None, 1.0f};
    kvticktest::TickBrigadeType      ships{Subclass::Trireme, 1.0f};
    kvticktest::TickBrigadeType      sheep{Subclass::Sheep, 0.0f};
    kvticktest::TickBrigadeType      caravans{Subclass::Caravan, 0.0f};
    kvsynth::SyntheticSession        session{{.patches = 4, .factions = 3, .playerFaction = 1}};
    // Members are built in declaration order, so plans must follow session, whose app it takes,
    // and faction must follow type.
    KVAIPlanManager                  plans{&session.app};
    kvworldtest::TestFactionType     type{"athens"};
    kvworldtest::TestFaction         faction{&type};
    kvaitest::KindGoal*              goal = nullptr;
};

}  // namespace kvaitargettest

using namespace kvaitargettest;

TEST_F(AITargetCommandTest, BrigadesAreExecutedCapturedOrAttackedByTheForceThatMeetsThem) {
    constexpr int32_t kNone = -1;
    const int32_t attack = KVEntityCommandType::kAttack, execute = KVEntityCommandType::kExecute,
                  capture = KVEntityCommandType::kCapture;
    TickBrigade& fighters = Brigade(soldiers, 1);
    TickBrigade& shaken = Brigade(soldiers, 1, 0.05f);
    TickBrigade& unowned = Brigade(soldiers, 0, 0.05f);
    TickBrigade& stranger = Brigade(soldiers, 2, 0.05f);
    TickBrigade& beaten = Brigade(soldiers, 1);
    // Morale stays at the default 1.0, so captivity alone separates this brigade from fighters,
    // which draw no order.
    beaten.SetCaptive(Captive::Surrendered);
    // Has the 0.05 morale of shaken, so under kShips the two differ by type alone: the ships are
    // attacked, the land men are not.
    TickBrigade& fleet = Brigade(ships, 1, 0.05f);
    TickBrigade& flock = Brigade(sheep, 1);
    // The brigade shaken is tried four times: without flags it is attacked, and each of the three
    // flags alone turns that into no order.
    const struct {
        const char*  what;
        TickBrigade& target;
        uint32_t     flags;
        int32_t      order;
    } cases[] = {
        {"fighting men in good heart", fighters, 0, kNone},
        {"men near breaking", shaken, 0, attack},
        {"men of no faction", unowned, 0, attack},
        {"men of a faction not the player's", stranger, 0, kNone},
        {"by a force not all fit for melee", shaken, KVAIGoal::kNotAllLandMelee, kNone},
        {"by a force without land fighters", shaken, KVAIGoal::kNoLandFighters, kNone},
        {"land men by ships", shaken, KVAIGoal::kShips, kNone},
        {"ships by ships", fleet, KVAIGoal::kShips, attack},
        {"the surrendered", beaten, 0, execute},
        {"the surrendered by a force not all fit", beaten, KVAIGoal::kNotAllLandMelee, kNone},
        {"sheep", flock, 0, capture},
        {"sheep, supplies low", flock, KVAIGoal::kLowSupplies, capture},
    };
    for (const auto& c : cases) EXPECT_EQ(Order(c.target, c.flags), c.order) << c.what;
}

TEST_F(AITargetCommandTest, ACaravanIsLeftAloneNearTheEndOfItsRoute) {
    kvsynth::Route& route = *session.allRoutes.front();
    RV3Vector end;
    route.GetPath()->GetEndPoint(end);
    RV3Vector start;
    route.GetPath()->GetPointAtDistance(0.0f, start);
    // Dividing by the route's length gives a unit vector only if the path runs straight, since
    // then the length equals the distance between its ends.
    const RV3Vector along((end.x - start.x) / route.GetLength(), (end.y - start.y) / route.GetLength());
    // A positive beyondEnd continues past the end point in the direction of travel, so 16 stands
    // 16 units beyond it.
    const auto caravanAt = [&](float beyondEnd, bool onRoute) -> TickBrigade& {
        TickBrigade& caravan = Brigade(caravans, 1);
        caravan.Stand(RV3Vector(end.x + along.x * beyondEnd, end.y + along.y * beyondEnd), along);
        if (onRoute) {
            RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> ref;
            // The caravan needs a tracked reference, not a plain pointer, so the route is looked
            // up in the game's own list.
            for (auto it = session.game.GetTradeRoutes().Begin(); it.IsValid(); ++it)
                if (it.Get() == &route) ref = it;
            caravan.SetTradeRoute(ref);
        }
        return caravan;
    };
    // The limit lies between these two distances: 10 past the end draws no order, 16 draws an
    // attack.
    EXPECT_EQ(Order(caravanAt(10.0f, true), 0), -1);
    EXPECT_EQ(Order(caravanAt(16.0f, true), 0), KVEntityCommandType::kAttack);
    EXPECT_EQ(Order(caravanAt(16.0f, false), 0), -1) << "no route, no attack";
    EXPECT_EQ(Order(*session.forts.front(), 0), -1) << "forts are not ordered against";
}
