// The subtask kinds of building, producing, trading and moving, over a
// session's world: what advances each, its gate, its start errors, its
// registrations and what it does once the object it watches is gone.

#include "QuestWorldFixture.h"
#include "game/quests/KVQuestSubTaskEconomy.h"

namespace questtest {
namespace {

using QuestBuild = QuestWorld;

// Two readings of the stage are checked here. By default the target's value has to climb to the
// stage, and with destroy set it has to fall to it. In both, the flag comes only from Evaluate,
// after the target already has its value.
TEST_F(QuestBuild, AStageReachedOrFallenToWhileThePlayerOwnsTheTarget) {
    struct Case {
        const char* rule;
        bool city;
        float stage;
        bool destroy;
        // Set as the wall level when city is true and as the construction stage otherwise, then
        // compared with stage: walls of 3.0 meet 3.0 and 2.0 do not, while under destroy 0.0 meets
        // 0.0 and 0.5 does not.
        float value;
        int32_t owner;
        bool accomplished;
    };
    const Case cases[] = {
        {"city walls reach the stage", true, 3.0f, false, 3.0f, kPlayer, true},
        {"city walls below it", true, 3.0f, false, 2.0f, kPlayer, false},
        {"a city of another faction never counts", true, 3.0f, false, 5.0f, kSparta, false},
        {"destroy with stage 0: the building falls to 0", false, 0.0f, true, 0.0f, kPlayer, true},
        {"destroy: still standing", false, 0.0f, true, 0.5f, kPlayer, false},
        {"building construction complete", false, 1.0f, false, 1.0f, kPlayer, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // A tag per row, t0 to t5, because targets of earlier rows stay in the same world and a
        // shared tag could lead the subtask to one of them.
        const std::string tag = "t" + std::to_string(n++);
        KVCmdObject* target = nullptr;
        if (c.city) {
            auto& city = City(tag, c.owner);
            city.SetWalls(c.value);
            target = &city;
        } else {
            auto& building = Building(tag, c.owner);
            building.SetConstructionStage(c.value);
            target = &building;
        }
        {
            // The subtask lives in a block of its own so that it is destroyed before the checks
            // below, which look at what the target still holds of it.
            KVQuestSubTaskBuild build;
            build.scripttag = tag;
            build.stage = c.stage;
            build.destroy = c.destroy;
            Started(build);
            build.Evaluate();
            EXPECT_EQ(Flag(build), c.accomplished);
        }
        // Only the base pointer outlives the block, so the cast picks the accessor for the kind
        // made. Either way the pointer to the dead subtask must have been cleared, or the target
        // would later call into freed memory.
        if (auto* city = dynamic_cast<KVCity*>(target)) {
            EXPECT_EQ(city->WallQuestTask(), nullptr);
        }
        if (auto* building = dynamic_cast<KVEntityBuilding*>(target)) {
            EXPECT_EQ(building->GetBuildQuestSubTask(), nullptr);
        }
    }
}

TEST_F(QuestBuild, OneBuildSubtaskPerTargetAndATagThatFindsNothing) {
    City("ford");
    Building("mill");
    for (const char* tag : {"ford", "mill"}) {
        SCOPED_TRACE(tag);
        // Both live until the end of the pass, so the first still watches the target when the
        // second tries to start. A city and a building are each tried, since each keeps a single
        // build watcher.
        KVQuestSubTaskBuild first, second;
        first.scripttag = second.scripttag = tag;
        Started(first, L"a");
        EXPECT_EQ(MessageOf([&] { Started(second, L"b"); }),
                  "The city or building '" + std::string(tag) + "' is already watched by another build step.");
    }
    KVQuestSubTaskBuild missing;
    missing.scripttag = "nowhere";
    EXPECT_EQ(MessageOf([&] { Started(missing); }), "No city or building is called 'nowhere'.");
}

TEST_F(QuestBuild, AGoneBuildingKeepsTheFlagAndRaisesNothing) {
    auto& building = Building("mill");
    KVQuestSubTaskBuild build;
    build.scripttag = "mill";
    build.stage = 2.0f;
    Started(build);
    // The target goes while the subtask is still running. The stage of 2.0 was never evaluated as
    // reached, so the flag has to stay false, and Evaluate has to cope without a target.
    RemoveBuilding(building);
    EXPECT_EQ(MessageOf([&] { build.Evaluate(); }), "nothing raised");
    EXPECT_FALSE(Flag(build));
}

using QuestCreateUnit = QuestWorld;

TEST_F(QuestCreateUnit, TypeAndTagFiltersAndTheTotal) {
    KVQuestSubTaskCreateUnit unit;
    unit.scripttag = "athens";
    unit.type = "Hoplites";
    unit.numtotal = 2;
    Started(unit);
    // Each of these three events fails exactly one filter: the type is wrong, the tag is empty, or
    // the tag is another city's. None may count.
    unit.OnUnitCreated("athens", "Archers");
    unit.OnUnitCreated("", "Hoplites");
    unit.OnUnitCreated("sparta", "Hoplites");
    EXPECT_EQ(Count(unit), 0u);
    // Three matching events against a total of 2: the count stops at 2 and the third adds nothing.
    for (int i = 0; i < 3; ++i) unit.OnUnitCreated("athens", "Hoplites");
    EXPECT_EQ(Count(unit), 2u);
    EXPECT_TRUE(unit.data->complete);
}

TEST_F(QuestCreateUnit, SettleCountsPastItsTotalAndItsEvaluateCountsNothing) {
    KVQuestSubTaskSettle settle;
    settle.numtotal = 1;
    settle.repeatable = false;
    Started(settle);
    // Settling is counted from the event alone. Evaluate has nothing to look up, so it must leave
    // the count at 0.
    settle.Evaluate();
    EXPECT_EQ(Count(settle), 0u);
    // While its task is undiscovered the event is dropped, not saved up: after discovery the count
    // starts from 0 and the next event makes it 1.
    task.discovered = false;
    settle.OnSettled();
    EXPECT_EQ(Count(settle), 0u);
    task.discovered = true;
    settle.OnSettled();
    EXPECT_EQ(Count(settle), 1u);
    // Completion is undone by hand to go on counting. Two events under a total of 5 take the count
    // from 1 to 3, and one more after the total is lowered to 1 makes it 4, so the total does not
    // cap this kind.
    settle.data->complete = false;
    settle.numtotal = 5;
    settle.OnSettled();
    settle.OnSettled();
    settle.numtotal = 1;
    settle.OnSettled();
    EXPECT_EQ(Count(settle), 4u);
}

using QuestTradeRoute = QuestWorld;

TEST_F(QuestTradeRoute, TheProgressFollowsTheBestMatchingRoute) {
    auto& home = City("home");
    auto& far = City("far", kSparta);
    auto& farm = Building("farm");
    KVQuestSubTaskCreateTradeRoute trade;
    trade.starttag = "home";
    trade.endobjtype = KVWorldObject::WorldObjectType::City;
    Started(trade);
    // Only a start tag is given, so the start city is where the subtask registers. The end is open
    // and filtered by object type alone.
    EXPECT_EQ(home.TradeRouteWatchers(), std::vector<KVObjectWatcher*>{&trade});
    const auto progress = [&] { return static_cast<KVQuestSubTaskIncrementalData*>(trade.data)->progress; };

    QuestRoute& toFarm = Route(home, farm);
    QuestRoute& toCity = Route(home, far);
    toFarm.Building(0.8f);
    toCity.Building(0.3f);
    // The route to the farm is further along at 0.8 but ends at a building, so the city filter
    // leaves 0.3 as the best match.
    trade.Evaluate();
    EXPECT_FLOAT_EQ(progress(), 0.3f) << "only routes to a city match";
    // WorldObj lets both ends match, and the larger of 0.8 and 0.3 is taken rather than a sum or
    // the latest route.
    trade.endobjtype = KVWorldObject::WorldObjectType::WorldObj;
    trade.Evaluate();
    EXPECT_FLOAT_EQ(progress(), 0.8f) << "the best of those being built";
    trade.endobjtype = KVWorldObject::WorldObjectType::City;
    toCity.Activate();
    // The interruption is placed 2.5 days before the current game day so that recovery is under
    // way but unfinished. The two bounds checked below make sure the fraction compared is not
    // simply 0 or 1.
    toCity.SetLastInterrupt(game.GetGameDay() - 2.5f);
    trade.Evaluate();
    EXPECT_FLOAT_EQ(progress(), toCity.GetRecoveryFraction()) << "disrupted: the recovery fraction";
    EXPECT_GT(progress(), 0.0f);
    EXPECT_LT(progress(), 1.0f);
    trade.allowblocked = true;
    // Completion is cleared first, so finding it true afterwards shows that this evaluation set
    // it. The route is still disrupted; allowblocked alone lifts the progress to 1.0.
    trade.data->complete = false;
    trade.Evaluate();
    EXPECT_FLOAT_EQ(progress(), 1.0f) << "allowblocked";
    EXPECT_TRUE(trade.data->complete);
}

TEST_F(QuestTradeRoute, AnUpgradeLevelIsAFloorFromACityAndExactFromAFortOrABuilding) {
    struct Case {
        const char* from;
        uint32_t level;
        float progress;
    };
    // The subtask asks for level 2 in each row. Level 3 satisfies it from a city but not from a
    // fort or a building, while a fort at exactly 2 does, and a city at 1 falls short.
    const Case cases[] = {{"city", 1, 0.0f}, {"city", 3, 1.0f}, {"fort", 3, 0.0f}, {"fort", 2, 1.0f}, {"building", 3, 0.0f}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.level));
        // Start and end get a fresh pair of tags in each row, such as s0 and es0, so routes left
        // by earlier rows cannot match.
        const std::string tag = "s" + std::to_string(n++);
        auto& end = City("e" + tag, kSparta);
        KVCmdObject* start = nullptr;
        // Wrapped in std::string because comparing two C strings with == would compare their
        // addresses, not their text.
        if (std::string(c.from) == "city")
            start = &City(tag);
        else if (std::string(c.from) == "fort")
            start = &Building<QuestFort>(tag);
        else
            start = &Building(tag);
        Route(*start, end).SetLevel(c.level);
        KVQuestSubTaskCreateTradeRoute trade;
        trade.starttag = tag;
        trade.endtag = "e" + tag;
        trade.upgradelevel = 2;
        Started(trade);
        // An end named by its tag is registered with as well, here a city whatever kind the start
        // is.
        EXPECT_EQ(end.TradeRouteWatchers(), std::vector<KVObjectWatcher*>{&trade});
        trade.Evaluate();
        EXPECT_FLOAT_EQ(static_cast<KVQuestSubTaskIncrementalData*>(trade.data)->progress, c.progress);
    }
}

TEST_F(QuestTradeRoute, StartErrorsAndAGoneStartObjectGivesNoProgress) {
    KVQuestSubTaskCreateTradeRoute trade;
    trade.starttag = "nowhere";
    EXPECT_EQ(MessageOf([&] { Started(trade); }), "Start object not found for create trade route subtask: nowhere");
    auto& start = Building("mill");
    auto& end = Building("port");
    trade.starttag = "mill";
    trade.endtag = "nothere";
    // The start tag now resolves, so the error moves on to the end tag. The same subtask is tried
    // again, hence Start directly instead of another Started.
    EXPECT_EQ(MessageOf([&] { trade.Start(); }), "End object not found for create trade route subtask: nothere");
    KVQuestSubTaskCreateTradeRoute live;
    live.starttag = "mill";
    Started(live, L"l");
    Route(start, end);
    // With days to hold, a matching route does not finish the subtask at once: Evaluate opens a
    // hold with the manager, which is what the next check counts.
    live.daystohold = 3.0f;
    live.Evaluate();
    EXPECT_EQ(manager->Holds(live), 1);
    // Losing the start object in the middle of a hold brings the progress back to 0 without an
    // error. Evaluate does not end the hold itself.
    RemoveBuilding(start);
    EXPECT_EQ(MessageOf([&] { live.Evaluate(); }), "nothing raised");
    EXPECT_EQ(static_cast<KVQuestSubTaskIncrementalData*>(live.data)->progress, 0.0f);
    EXPECT_FALSE(live.IsAccomplished()) << "the manager's update ends the hold";
}

using QuestGetCargo = QuestWorld;

TEST_F(QuestGetCargo, ABrigadeWithoutAnAmountAsksForMostOfItsCapacityAndTheCountFollowsItsSupplies) {
    auto& wagons = Brigade("wagons");
    // Set before the subtask starts, because the missing amount is worked out from the capacity at
    // the start: 95 percent of 1000 gives 950, which also becomes the total.
    wagons.capacity = 1000.0f;
    KVQuestSubTaskGetCargo cargo;
    cargo.scripttag = "wagons";
    Started(cargo);
    EXPECT_EQ(wagons.CargoWatcher(), &cargo);
    EXPECT_FLOAT_EQ(cargo.cargoamount, 950.0f);
    EXPECT_EQ(cargo.numtotal, 950u);
    // The count is whole, and the fraction is cut off: 400.7 counts as 400.
    wagons.SetSupplies(400.7f);
    cargo.Evaluate();
    EXPECT_EQ(Count(cargo), 400u);
    wagons.SetSupplies(120.0f);
    cargo.Evaluate();
    EXPECT_EQ(Count(cargo), 120u) << "down as well as up";
    // One change for the rise to 400 and one for the fall to 120, so a drop in supplies is
    // reported like a gain.
    EXPECT_EQ(manager->changes, 2);
    // 999 is above the 950 asked for, so the count is capped at the total and the subtask
    // completes.
    wagons.SetSupplies(999.0f);
    cargo.Evaluate();
    EXPECT_EQ(Count(cargo), 950u);
    EXPECT_TRUE(cargo.data->complete);
}

TEST_F(QuestGetCargo, StartErrors) {
    City("ford");
    Brigade("wagons");
    struct Case {
        std::string tag;
        float amount;
        std::string message;
    };
    // Each row breaks one rule only. The unknown tag comes with a valid amount, and the zero
    // amount with a city that exists, since only a brigade may leave the amount out.
    const Case cases[] = {
        {"nowhere", 10.0f, "Object not found for getcargo subtask: nowhere"},
        {"ford", 0.0f, "Cargo amount for getcargo must be greater than zero unless targetting a brigade."},
    };
    for (const Case& c : cases) {
        KVQuestSubTaskGetCargo cargo;
        cargo.scripttag = c.tag;
        cargo.cargoamount = c.amount;
        EXPECT_EQ(MessageOf([&] { Started(cargo); }), c.message);
    }
    KVQuestSubTaskGetCargo first, second;
    first.scripttag = second.scripttag = "wagons";
    Started(first, L"a");
    EXPECT_EQ(MessageOf([&] { Started(second, L"b"); }), "Object for getcargo subtask already has callback defined: wagons");
}

using QuestExtinguish = QuestWorld;

TEST_F(QuestExtinguish, TheFarmsFireOutWithOrWithoutItsSupplies) {
    auto& farm = Building("farm");
    for (bool ifDestroyed : {true, false}) {
        SCOPED_TRACE(ifDestroyed);
        KVQuestSubTaskExtinguish out;
        out.farmtag = "farm";
        out.completeifdestroyed = ifDestroyed;
        Started(out);
        task.discovered = false;  // no gate
        // With no supplies left, the farm counts as burnt down. The fire going out then
        // accomplishes the subtask only if completeifdestroyed is set; otherwise it takes a second
        // event with supplies at 5. A fire at another building is ignored in both passes.
        farm.SetSupplies(0.0f);
        out.OnFireOut(Building("other"));
        EXPECT_FALSE(Flag(out));
        out.OnFireOut(farm);
        EXPECT_EQ(Flag(out), ifDestroyed);
        farm.SetSupplies(5.0f);
        out.OnFireOut(farm);
        EXPECT_TRUE(Flag(out));
        // The task belongs to the fixture and is shared by both passes, so it is put back for the
        // next one.
        task.discovered = true;
    }
}

using QuestGarrison = QuestWorld;

TEST_F(QuestGarrison, APlayersCityShowsItsGarrisonUpToTheTotal) {
    auto& city = City("ford");
    KVQuestSubTaskGarrison garrison;
    garrison.scripttag = "ford";
    garrison.numtotal = 5;
    garrison.status = GameIndex("QuestTestStatus");
    Started(garrison);
    EXPECT_EQ(city.GarrisonWatchers(), std::vector<KVObjectWatcher*>{&garrison});
    city.SetGarrisonCount(7);
    garrison.Evaluate();
    EXPECT_EQ(Count(garrison), 5u);
    EXPECT_TRUE(garrison.data->complete);
    EXPECT_EQ(Text(*garrison.BuildStatusMarkup()->FindChildById(L"completed", true)), "<span id='completed'>5</span>");
    garrison.data->complete = false;
    // No Evaluate follows: the count falls from 5 to 0 only because the subtask is registered with
    // the city, which makes this a check of the notification too.
    city.RecountGarrison();  // nobody inside: the recount tells its watchers
    EXPECT_EQ(Count(garrison), 0u);
    city.SetGarrisonCount(3);
    // Three are inside, yet the count stays 0, because a garrison counts only while the player
    // owns the city.
    city.SetOwnFaction(kSparta);
    garrison.Evaluate();
    EXPECT_EQ(Count(garrison), 0u);
}

TEST_F(QuestGarrison, OtherTargetsHaveNoGarrison) {
    Brigade("band");
    KVQuestSubTaskGarrison wrong;
    wrong.scripttag = "band";
    // A brigade is accepted at the start, since the tag does find an object. The error comes with
    // the first Evaluate and names the object's ID, not its tag.
    Started(wrong);
    EXPECT_EQ(MessageOf([&] { wrong.Evaluate(); }),
              "Garrison subtask target does not support garrisons. " + std::to_string(game.FindBrigadeByTag("band")->GetID()));
    KVQuestSubTaskGarrison missing;
    missing.scripttag = "nowhere";
    EXPECT_EQ(MessageOf([&] { Started(missing, L"m"); }), "No object carries the script tag 'nowhere'.");
}

TEST_F(QuestGarrison, AGoneTargetCountsNothingAndRaisesNothing) {
    auto& city = City("ford");
    city.SetGarrisonCount(7);
    KVQuestSubTaskGarrison garrison;
    garrison.scripttag = "ford";
    // Far above the 7 inside, so the subtask cannot complete and the fall to 0 after the removal
    // is seen on a running count.
    garrison.numtotal = 50;
    Started(garrison);
    garrison.Evaluate();
    EXPECT_GT(Count(garrison), 0u);
    RemoveCity(city);
    EXPECT_EQ(MessageOf([&] { garrison.Evaluate(); }), "nothing raised");
    EXPECT_EQ(Count(garrison), 0u);
}

using QuestContainer = QuestWorld;

TEST_F(QuestContainer, AtOnceCountsWhatIsInsideNowIncludingBrigadesInBrigades) {
    auto& ship = Brigade("ship");
    ship.onWater = true;
    KVQuestSubTaskContainer container;
    container.containertag = "ship";
    container.combatonly = true;
    container.numtotal = 3;
    Started(container);
    EXPECT_EQ(ship.ContainerWatchers(), std::vector<KVObjectWatcher*>{&container});
    auto& marines = Brigade("m");
    marines.onWater = true;  // a ship aboard a ship
    auto& carried = Brigade("c");
    auto& bearers = Brigade("b", kPlayer, 10, porters.get());
    // The count is 2 after this: the ship itself and the marines. The carried brigade then makes 3
    // although it enters the marines and not the ship, so arrivals further down must reach the
    // outer container's watchers.
    ship.AddContained(Ref(marines));  // the ship tells its watchers
    EXPECT_EQ(Count(container), 2u) << "the ship is a combat brigade too";
    marines.AddContained(Ref(carried));
    EXPECT_EQ(Count(container), 3u) << "entering something inside the container";
    ship.AddContained(Ref(bearers));
    EXPECT_EQ(Count(container), 3u) << "no combat brigade";
    EXPECT_TRUE(container.data->complete);

    KVQuestSubTaskContainer shallow;
    shallow.containertag = "ship";
    shallow.combatonly = true;
    shallow.checkcontents = false;
    // Set out of reach, so the 1 counted is the true number and not a cap. The first subtask still
    // watches the ship, as a container takes several watchers.
    shallow.numtotal = 9;
    Started(shallow, L"shallow");
    shallow.Evaluate();
    EXPECT_EQ(Count(shallow), 1u) << "the container alone";
    ship.SetCaptorFaction(kSparta);
    shallow.Evaluate();
    EXPECT_EQ(Count(shallow), 0u) << "another faction holds it";
}

TEST_F(QuestContainer, WithoutAtOnceEveryArrivalCounts) {
    auto& fort = Building("fort");
    auto& scout = Brigade("scout");
    KVQuestSubTaskContainer container;
    container.containertag = "fort";
    container.brigadetag = {"scout"};
    container.atonce = false;
    container.numtotal = 3;
    Started(container);
    // Arrivals are reported by hand and nobody is really put inside the fort. The scout counts
    // twice, as arrivals are not matched against earlier ones, and the brigade without the listed
    // tag is skipped.
    container.OnBrigadeEntered(scout);
    container.OnBrigadeEntered(Brigade("other"));
    container.OnBrigadeEntered(scout);
    EXPECT_EQ(Count(container), 2u);
    // The fort is empty, so a recount would drop the count to 0; staying at 2 shows that Evaluate
    // leaves arrivals alone.
    container.Evaluate();
    EXPECT_EQ(Count(container), 2u) << "no recount";
    (void)fort;
}

TEST_F(QuestContainer, TheNativeFactionFiltersByOwnFactionAndAGoneContainerCountsNothing) {
    auto& ship = Brigade("ship", kPlayer, 10, porters.get());
    ship.onWater = true;
    KVQuestSubTaskContainer container;
    container.containertag = "ship";
    container.brigadetype = "Archers";
    container.nativefaction = "Sparta";
    container.numtotal = 5;
    Started(container);
    auto& mine = Brigade("", kPlayer, 10, archers.get());
    auto& theirs = Brigade("", kSparta, 10, archers.get());
    // Sparta's own brigade held by the player is the one that counts. The player's own archers
    // fail the native faction, and the ship fails the type, being made of porters, which leaves 1.
    theirs.SetCaptorFaction(kPlayer);
    ship.AddContained(Ref(mine));
    ship.AddContained(Ref(theirs));
    EXPECT_EQ(Count(container), 1u);
    RemoveBrigade(ship);
    EXPECT_EQ(MessageOf([&] { container.Evaluate(); }), "nothing raised");
    EXPECT_EQ(Count(container), 0u);

    KVQuestSubTaskContainer unknown;
    unknown.containertag = "ford";
    City("ford");
    // The faction name is resolved at the start, so a wrong one fails there instead of silently
    // matching no brigade.
    unknown.nativefaction = "atlantis";
    unknown.combatonly = true;
    EXPECT_EQ(MessageOf([&] { Started(unknown, L"u"); }), "No faction is called 'atlantis'.");
}

using QuestChangeHome = QuestWorld;

TEST_F(QuestChangeHome, TheBrigadesHomeByTagOrTheChangeEvent) {
    auto& city = City("ford");
    auto& band = Brigade("band");
    KVQuestSubTaskChangeHome home;
    home.hometag = "ford";
    home.brigadetag = "band";
    Started(home);
    // Both tags have to match: the first event has the right home but another brigade, the second
    // the right brigade but another home.
    home.OnHomeChanged("ford", "other");
    home.OnHomeChanged("hill", "band");
    EXPECT_FALSE(Flag(home));
    home.OnHomeChanged("ford", "band");
    EXPECT_TRUE(Flag(home));

    KVQuestSubTaskChangeHome evaluated;
    evaluated.hometag = "ford";
    evaluated.brigadetag = "band";
    Started(evaluated, L"e");
    // The second way to the flag, with no event sent to this subtask: Evaluate looks at the home
    // the brigade has now, so it fails before ChangeHome and succeeds after it.
    evaluated.Evaluate();
    EXPECT_FALSE(Flag(evaluated));
    band.ChangeHome(city);
    evaluated.Evaluate();
    EXPECT_TRUE(Flag(evaluated));
}

}  // namespace
}  // namespace questtest
