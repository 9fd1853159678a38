// The subtask kinds of fighting and taking things, over a session's world:
// what advances each, what its gate holds back, its start errors and its
// registrations with the places it watches.

#include "QuestWorldFixture.h"
#include "game/quests/KVQuestSubTaskCombat.h"

namespace questtest {
namespace {

using QuestCapture = QuestWorld;

TEST_F(QuestCapture, HitpointsCompleteOnDamageAloneAndTheLineShowsTheShare) {
    auto& city = City("ford", kSparta);
    KVQuestSubTaskCapture capture;
    capture.scripttag = {"ford"};
    capture.hitpoints = 50.0f;
    capture.status = GameIndex("QuestTestStatus");
    Started(capture);
    ASSERT_EQ(city.CaptureWatchers(), std::vector<KVObjectWatcher*>{&capture});
    task.tracked = true;
    // The damage adds up over the calls: 20 and then 40 of the 50 needed, so both calls change the
    // line and neither completes.
    capture.AddDamage(20.0f);
    capture.AddDamage(20.0f);
    EXPECT_FALSE(Flag(capture));
    EXPECT_EQ(manager->changes, 2) << "each whole number of damage that changes";
    // The sum is now 55. It is kept as it is, not cut to 50, while the line below shows 100% and
    // not 110%.
    capture.AddDamage(15.0f);
    EXPECT_TRUE(Flag(capture));
    EXPECT_TRUE(capture.data->complete);
    EXPECT_EQ(task.activations, std::vector<bool>{true});
    EXPECT_EQ(city.GetFactionIndex(), kSparta) << "nothing changed hands";
    const std::unique_ptr<RV3XMLTree> line = capture.BuildStatusMarkup();
    EXPECT_EQ(Text(*line->FindChildById(L"progress", true)), "<span id='progress'>100%</span>");
    capture.AddDamage(5.0f);
    EXPECT_FLOAT_EQ(static_cast<KVQuestSubTaskCaptureData*>(capture.data)->damage, 55.0f) << "no more once reached";
}

TEST_F(QuestCapture, TwoHeldCitiesAccomplishAndLosingOneLaterKeepsIt) {
    auto& first = City("a", kSparta);
    auto& second = City("b", kSparta);
    KVQuestSubTaskCapture capture;
    capture.scripttag = {"a", "b"};
    capture.numtotal = 2;
    Started(capture);
    first.SetOwnFaction(kPlayer);
    capture.Evaluate();
    EXPECT_FALSE(Flag(capture));
    EXPECT_EQ(capture.GetCapturedCount(), 1);
    // The first city passed by its own faction and this one passes by its captor; either way
    // counts as held by the player.
    second.SetCaptorFaction(kPlayer);
    capture.Evaluate();
    EXPECT_TRUE(Flag(capture));
    EXPECT_TRUE(capture.data->complete);
    // Only one of the two cities is still held, but an Evaluate after completion does not take the
    // flag back.
    first.SetOwnFaction(kSparta);
    capture.Evaluate();
    EXPECT_TRUE(Flag(capture));
}

TEST_F(QuestCapture, TargetsComeFromTagsTheFactionsCityListAndNativeCities) {
    auto& held = City("held", kSparta);
    auto& native = City("native", kSparta);
    // This city keeps Sparta as its own faction under another captor and is not put in Sparta's
    // city list, so the list rule and the native rule give different counts.
    native.SetCaptorFaction(0);
    City("other", 0);
    auto& brigade = Brigade("band", kSparta);
    session.factions[kSparta]->GetCities().push_back(game.GetCities().FindById(held.GetID()));
    struct Case {
        const char* rule;
        std::vector<std::string> tags;
        std::string faction, nativeFaction;
        std::string message;  // empty: starts
        int32_t captured;     // after every target passes to the player
    };
    // Trace of the two faction rules: Sparta's list holds just the city "held", which gives 1,
    // while the native rule finds "held" and "native" by their own faction, which gives 2. The
    // city "other" belongs to neither. Faction names match in any letter case.
    const Case cases[] = {
        {"a brigade is a target by its faction", {"band"}, "", "", "", 1},
        {"the faction's city list", {}, "Sparta", "", "", 1},
        {"cities of that own faction, captured or not", {}, "", "sparta", "", 2},
        {"a city named twice counts twice", {"held", "held"}, "", "", "", 2},
        {"an unknown tag", {"nowhere"}, "", "", "No object carries the script tag 'nowhere'.", 0},
        {"an unknown faction", {}, "atlantis", "", "No faction is called 'atlantis'.", 0},
        {"an unknown native faction", {}, "", "atlantis", "No faction is called 'atlantis'.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Undoes the handover to the player at the end of the previous case, since the cases share
        // these objects.
        held.SetCaptorFaction(-1);
        native.SetCaptorFaction(0);
        brigade.SetCaptorFaction(-1);
        {
            KVQuestSubTaskCapture capture;
            capture.scripttag = c.tags;
            capture.targetfaction = c.faction;
            capture.targetnativefaction = c.nativeFaction;
            // Far above any expected count, so the subtask stays open and the count is not cut off
            // at the total.
            capture.numtotal = 99;
            EXPECT_EQ(MessageOf([&] { Started(capture); }), c.message.empty() ? "nothing raised" : c.message);
            // A refused start has no targets to count, so the watcher checks after the block are
            // for the cases that started.
            if (!c.message.empty()) continue;
            // All three objects pass to the player whether or not they are targets, so the count
            // shows which of them the rule picked: the tag "band" must give 1, not 3.
            for (KVCmdObject* object : std::initializer_list<KVCmdObject*>{&held, &native, &brigade})
                object->SetCaptorFaction(kPlayer);
            capture.Evaluate();
            EXPECT_EQ(capture.GetCapturedCount(), c.captured);
        }
        // The subtask died with the block above, and its destruction must have taken its entries
        // out of the watcher lists.
        EXPECT_TRUE(held.CaptureWatchers().empty());
        EXPECT_TRUE(native.CaptureWatchers().empty());
        EXPECT_TRUE(brigade.CaptureWatchers().empty());
    }
}

// A city named twice stands twice in the city's list: both entries go with the subtask.
TEST_F(QuestCapture, ASubtaskNamingACityTwiceLeavesNothingBehindForTheNextGarrisonLoss) {
    auto& city = City("ford", kSparta);
    {
        // The inner block ends the subtask's life while the city lives on.
        KVQuestSubTaskCapture capture;
        capture.scripttag = {"ford", "ford"};
        capture.hitpoints = 100.0f;
        Started(capture);
        EXPECT_EQ(city.CaptureWatchers().size(), 2u);
    }
    EXPECT_TRUE(city.CaptureWatchers().empty());
    city.TakeSiegeDamage(10.0f, true);  // would call the deleted subtask (ASan)
}

TEST_F(QuestCapture, DamageCollectsBeforeTheTaskStartsButNothingCompletes) {
    City("ford", kSparta);
    KVQuestSubTaskCapture capture;
    capture.scripttag = {"ford"};
    capture.hitpoints = 10.0f;
    Started(capture);
    // Being undiscovered holds back completion but not collection: 12 is already past the 10
    // needed, yet the subtask stays open. Once the task is discovered, Evaluate completes it from
    // the stored damage, with no further hit.
    task.discovered = false;
    capture.AddDamage(12.0f);
    EXPECT_FLOAT_EQ(static_cast<KVQuestSubTaskCaptureData*>(capture.data)->damage, 12.0f);
    EXPECT_FALSE(capture.data->complete);
    task.discovered = true;
    capture.Evaluate();
    EXPECT_TRUE(capture.data->complete);
}

using QuestBlockade = QuestWorld;

TEST_F(QuestBlockade, TheTargetsTradeIsCutWhenEveryJudgedRouteIsDisrupted) {
    auto& target = Building("mill");
    auto& other = Building("port");
    KVQuestSubTaskBlockade blockade;
    blockade.targettag = "mill";
    Started(blockade);
    EXPECT_EQ(target.BlockadeWatchers(), std::vector<KVObjectWatcher*>{&blockade});
    blockade.Evaluate();
    EXPECT_TRUE(Flag(blockade)) << "no route at all";
    // Reopens the subtask and gives it days to hold, so that from here a met condition starts a
    // hold instead of completing at once, and the flag can go both ways.
    blockade.data->complete = false;
    blockade.daystohold = 5.0f;
    QuestRoute& route = Route(target, other);
    blockade.Evaluate();
    EXPECT_FALSE(Flag(blockade));
    route.winterBlocked = true;
    blockade.Evaluate();
    EXPECT_TRUE(Flag(blockade));
    EXPECT_EQ(manager->Holds(blockade), 1) << "a hold runs";
    route.winterBlocked = false;
    blockade.Evaluate();
    EXPECT_FALSE(Flag(blockade)) << "the route back in service clears the flag";
    EXPECT_FALSE(blockade.IsAccomplished()) << "so the manager's update gives the hold up";
}

TEST_F(QuestBlockade, ASecondaryTargetJudgesOnlyTheRouteBetweenTheTwo) {
    auto& target = Building("mill");
    auto& secondary = Building("port");
    Building("farm");
    KVQuestSubTaskBlockade blockade;
    blockade.targettag = "mill";
    blockade.secondarytargettag = "port";
    blockade.daystohold = 10.0f;  // stays open while the flag changes
    Started(blockade);
    blockade.Evaluate();
    EXPECT_TRUE(Flag(blockade)) << "no route between them";
    QuestRoute& route = Route(target, secondary);
    blockade.Evaluate();
    EXPECT_FALSE(Flag(blockade));
    // An interruption dated today is enough to count as disrupted; the route is not winter-blocked
    // here.
    route.SetLastInterrupt(game.GetGameDay());
    blockade.Evaluate();
    EXPECT_TRUE(Flag(blockade)) << "recently interrupted";

    KVQuestSubTaskBlockade missing;
    missing.targettag = "mill";
    missing.secondarytargettag = "nowhere";
    EXPECT_EQ(MessageOf([&] { Started(missing, L"m"); }), "No object carries the script tag 'nowhere'.");
}

// A stand-in with 25 routes, of which only those past the first 20 are in service.
struct BusyHub : kvworldtest::TestBuilding {
    // KVWorldObject is a virtual base, so the most derived class has to construct it itself; the
    // call made by TestBuilding is ignored here.
    explicit BusyHub(RV3App* app) : KVWorldObject(app), TestBuilding(app, 1.0f, false) {}
    // Fills the caller's array in the order the routes were added and returns how many were
    // written, at most max, not how many exist.
    int32_t ListRoutes(KVTradeRoute** out, int32_t max) override {
        int32_t count = 0;
        for (QuestRoute* route : routes)
            if (count < max) out[count++] = route;
        return count;
    }
    // Pointers to routes made elsewhere; the hub does not own them. Their order decides which ones
    // fall within the limit.
    std::vector<QuestRoute*> routes;
};

TEST_F(QuestBlockade, ATargetWithTwentyFiveRoutesIsJudgedOnItsFirstTwenty) {
    auto& hub = Building<BusyHub>("hub");
    auto& end = Building("end");
    for (int i = 0; i < 25; ++i) {
        QuestRoute& route = Route(end, hub);
        // Routes 0 to 19 are blocked and 20 to 24 are in service. Judging all 25 would find five
        // working routes and leave the flag unset, so the set flag shows that the judging stops at
        // twenty.
        route.winterBlocked = i < 20;
        hub.routes.push_back(&route);
    }
    KVQuestSubTaskBlockade blockade;
    blockade.targettag = "hub";
    Started(blockade);
    blockade.Evaluate();
    EXPECT_TRUE(Flag(blockade));
}

TEST_F(QuestBlockade, AGoneTargetKeepsTheFlagAndRaisesNothing) {
    auto& target = Building("mill");
    KVQuestSubTaskBlockade blockade;
    blockade.targettag = "mill";
    Started(blockade);
    blockade.Evaluate();
    ASSERT_TRUE(Flag(blockade));
    // Reopened so that the next Evaluate has an unfinished subtask to judge with its target gone.
    // An unknown tag is an error at the start, but a target lost afterwards is not.
    blockade.data->complete = false;
    RemoveBuilding(target);
    EXPECT_EQ(MessageOf([&] { blockade.Evaluate(); }), "nothing raised");
    EXPECT_TRUE(Flag(blockade));
}

using QuestCaptureAllCities = QuestWorld;

TEST_F(QuestCaptureAllCities, DoneOnceTheFactionHoldsNoCity) {
    auto& city = City("sparta", kSparta);
    // A reference, so the changes below act on the session's own list.
    auto& list = session.factions[kSparta]->GetCities();
    list.push_back(game.GetCities().FindById(city.GetID()));
    KVQuestSubTaskCaptureAllCities all;
    all.faction = "SPARTA";
    Started(all);
    all.Evaluate();
    EXPECT_FALSE(Flag(all));
    // The city object itself still belongs to Sparta; emptying the faction's list is what
    // completes the subtask.
    list.clear();
    all.Evaluate();
    EXPECT_TRUE(Flag(all));

    KVQuestSubTaskCaptureAllCities unknown;
    unknown.faction = "atlantis";
    EXPECT_EQ(MessageOf([&] { Started(unknown, L"u"); }), "No faction is called 'atlantis'.");
}

using QuestCaptureSlaves = QuestWorld;

TEST_F(QuestCaptureSlaves, UnitsOfEnslavedBrigadesCountUpToTheTotal) {
    KVQuestSubTaskCaptureSlaves slaves;
    slaves.numtotal = 50;
    slaves.faction = "athens";
    Started(slaves);
    auto& spartans = Brigade("", kSparta, 40);
    spartans.SetCaptorFaction(kPlayer);
    // The units count for the brigade's captor, not its own faction: 40 Spartans held by the
    // player count towards "athens".
    slaves.OnSlavesCaptured(spartans);
    EXPECT_EQ(Count(slaves), 40u);
    auto& other = Brigade("", kSparta, 30);
    slaves.OnSlavesCaptured(other);
    EXPECT_EQ(Count(slaves), 40u) << "its faction is sparta's until captured";
    other.SetCaptorFaction(kPlayer);
    slaves.OnSlavesCaptured(other);
    // 40 and 30 would make 70, but the count stops at the total of 50.
    EXPECT_EQ(Count(slaves), 50u);
    EXPECT_TRUE(slaves.data->complete);
    // One activation for each call that raised the count; the call for the brigade not yet
    // captured added none.
    EXPECT_EQ(task.activations, (std::vector<bool>{true, true}));
}

using QuestMerge = QuestWorld;

TEST_F(QuestMerge, TagsMatchInEitherOrderAndCaseAndAMergedPairIsFoundByContainment) {
    const std::pair<std::string, std::string> events[] = {{"left", "right"}, {"RIGHT", "Left"}};
    for (const auto& [a, b] : events) {
        SCOPED_TRACE(a);
        // A new subtask for each pair, because the flag set by the first pair would hide a failure
        // of the second.
        KVQuestSubTaskMerge merge;
        merge.brigadetag1 = "left";
        merge.brigadetag2 = "right";
        Started(merge);
        // One matching tag is not enough; both must be named.
        merge.OnMerged("left", "other");
        EXPECT_FALSE(Flag(merge));
        merge.OnMerged(a, b);
        EXPECT_TRUE(Flag(merge));
    }
    auto& outer = Brigade("left");
    outer.onWater = true;  // a ship, which takes any brigade in
    auto& inner = Brigade("right");
    KVQuestSubTaskMerge merge;
    merge.brigadetag1 = "left";
    merge.brigadetag2 = "right";
    Started(merge);
    // No merge is reported to this subtask. Evaluate has to find it by looking at the brigades,
    // which still stand apart here.
    merge.Evaluate();
    EXPECT_FALSE(Flag(merge));
    outer.AddContained(Ref(inner));
    merge.Evaluate();
    EXPECT_TRUE(Flag(merge));
}

using QuestKill = QuestWorld;

TEST_F(QuestKill, CompleteIfNotFoundCompletesOnceNoBrigadeCarriesATargetTag) {
    auto& king = Brigade("King");
    KVQuestSubTaskKill kill;
    // No brigade is tagged "queen", but one remaining "king" is enough to keep the subtask open.
    kill.targettag = {"king", "queen"};
    kill.completeifnotfound = true;
    kill.numtotal = 3;
    Started(kill);
    kill.Evaluate();
    EXPECT_EQ(Count(kill), 0u) << "a tag in other letter case is still there";
    // Set before the king is removed, so the next Evaluate meets the condition while the task has
    // not started.
    task.discovered = false;
    RemoveBrigade(king);
    City("king");
    kill.Evaluate();
    EXPECT_EQ(Count(kill), 0u) << "nothing before the task starts";
    task.discovered = true;
    kill.Evaluate();
    // The count jumps from 0 straight to the total, as no single kills are reported. Completing
    // this way also records no activation.
    EXPECT_EQ(Count(kill), 3u) << "a city of the tag is no brigade";
    EXPECT_TRUE(kill.data->complete);
    EXPECT_TRUE(task.activations.empty());
}

TEST_F(QuestKill, CountedKindsWithoutFieldsCountThroughTheirFamily) {
    KVQuestSubTaskCavalryCharge charge;
    KVQuestSubTaskFlankingPenalty flank;
    KVQuestSubTaskEngage engage;
    engage.targettag = {"band"};
    charge.numtotal = flank.numtotal = engage.numtotal = 5;
    Started(charge, L"c");
    Started(flank, L"f");
    // Engage starts although no brigade carries its tag yet; the band is made afterwards.
    Started(engage, L"e");
    auto& band = Brigade("band", kSparta);
    for (int i = 0; i < 2; ++i) {
        charge.CountObject(band);
        flank.CountObject(band);
        engage.ConsiderObject(band);
    }
    // The same band is reported twice to each subtask. CountObject counts an object once, so
    // charge and flank stand at 1, while ConsiderObject on engage counts both reports.
    EXPECT_EQ(Count(charge), 1u);
    EXPECT_EQ(Count(flank), 1u);
    EXPECT_EQ(Count(engage), 2u);
}

}  // namespace
}  // namespace questtest
