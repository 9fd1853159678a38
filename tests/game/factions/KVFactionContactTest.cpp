/*
 * Drives factions through membership lists, id handout, first contact and truce relations, and
 * checks what the game's events are handed in return. Most cases lay out cities, buildings and
 * brigades in a synthetic session, whose helpers already join each object to its faction. The two
 * contact cases instead make factions from the fixture's markup, with the string tables loaded, so
 * that the posted texts can be compared. Relations are set up by writing their fields directly,
 * then advanced by setting the game day and calling the review or violation methods.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "../session/KVGameTestSupport.h"
#include "FactionTypeFixture.h"
#include "FactionWorld.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldObject.h"

namespace {

using kvfactiontest::CostedType;
using kvfactiontest::FactionWorld;
using Faction = KVEntityFaction;
using Relation = KVEntityFaction::FactionRelation;
using Status = Relation::Status;

TEST(factionMembership, ObjectsJoinTheListOfTheirKindOnceAndLeaveItByID) {
    // Declared before the world, so it is destroyed after it: the brigades are built on a pointer
    // to this type.
    CostedType troops(1.0f);
    FactionWorld world;
    Faction& faction = world.Faction(1);
    kvsynth::City& city = world.AddCity(1, 3.0f);
    KVEntityBuilding& shrine = world.AddBuilding(1, KVWorldObject::kTypeShrine);
    kvticktest::TickBrigade& brigade = world.AddBrigade(troops, 1);
    // AddCity and AddBuilding have already joined both objects to faction 1, so these two calls
    // are the repeated adds.
    world.Join(1, city);
    world.Join(1, shrine);
    EXPECT_EQ(faction.GetCities().size(), 1u) << "a city added twice is kept once";
    EXPECT_EQ(faction.GetBuildings().size(), 1u);
    EXPECT_EQ(faction.GetBrigades().count(brigade.GetID()), 1u);

    // A building taken leaves one list for the other.
    KVCmdObject::Ref ref;
    shrine.KVEntityBuilding::Capture(2, 3);  // the building's own, past the test kind's record
    EXPECT_TRUE(faction.GetBuildings().empty());
    EXPECT_EQ(world.Faction(2).GetBuildings().size(), 1u);

    city.GetTrackedSelf(ref);
    faction.RemoveObject(ref);
    faction.RemoveObject(ref);  // none left is no error
    EXPECT_TRUE(faction.GetCities().empty());
    brigade.GetTrackedSelf(ref);
    faction.RemoveObject(ref);
    EXPECT_TRUE(faction.GetBrigades().empty());
    faction.AddObject(KVCmdObject::Ref());  // a dead reference is no error
}

TEST(factionMembership, RemovingTheBrigadeUnderTheWalkMovesTheWalkOn) {
    CostedType troops(1.0f);
    FactionWorld world;
    Faction& faction = world.Faction(1);
    std::vector<kvticktest::TickBrigade*> brigades;
    // Seven entries are more than the five one Think passes, so the first call leaves the walk
    // partway through the list.
    for (int i = 0; i < 7; ++i) brigades.push_back(&world.AddBrigade(troops, 1));
    faction.Think(16.0f);  // no AI: the walk only moves, five entries on
    // The entry the walk stands on now goes; the walk goes on from the next one without fault.
    for (auto* brigade : brigades) {
        // A Think follows each removal, so the walk also runs over lists shorter than its own
        // step, and the last call meets an empty one.
        KVCmdObject::Ref ref;
        brigade->GetTrackedSelf(ref);
        faction.RemoveObject(ref);
        faction.Think(16.0f);
    }
    EXPECT_TRUE(faction.GetBrigades().empty());
}

TEST(factionMembership, TheTotalsCountOwnAndHeldCitizensApart) {
    FactionWorld world;
    world.AddCity(1, 10.0f);
    world.AddCity(1, 5.5f);
    // Owned by faction 2 but held by faction 1: it stands in faction 1's list, yet its 7 citizens
    // count as held, not own.
    world.AddCity(1, 7.0f, 0.0f, 2);
    Faction& faction = world.Faction(1);
    faction.RecountTotals();
    // The own cities hold 10 + 5.5 = 15.5 citizens, and the total drops the fraction instead of
    // rounding to 16.
    EXPECT_EQ(faction.GetOwnCityPopulation(), 15u);
    EXPECT_EQ(faction.GetHeldCityPopulation(), 7u);
}

TEST(factionIds, TheIdPoolHandsOutIdsAboveTheLastAndRefusesAReservedOne) {
    FactionWorld world;
    Faction& faction = world.Faction(1);
    for (int i = 0; i < 4; ++i) faction.NewId();
    ASSERT_EQ(faction.GetLastId(), 4u);
    // Reserving 9 moves the last id from 4 straight to 9, so 5 to 8 are passed over and the next
    // id is 10.
    faction.ReserveId(9);
    EXPECT_EQ(faction.GetLastId(), 9u);
    EXPECT_EQ(faction.NewId(), 10u);
    EXPECT_EQ(kvtest::RaisedBy([&] { faction.ReserveId(9); }), "Faction id collision");
    // Releasing the newest id does not lower the mark: the last id stays 10 and the next is 11, so
    // 10 is not handed out again at once.
    faction.ReleaseId(10);
    EXPECT_EQ(faction.GetLastId(), 10u);
    EXPECT_EQ(faction.NewId(), 11u);
}

TEST(factionContact, MeetingPostsTheCaptionAndTheLogLineOnceAndNeverForFactionZero) {
    kvfactiontest::FactionTypes types;
    auto events = std::make_unique<kvfactiontest::SceneEvents>();
    // Taken before the move below gives the object to the game; it stays usable because the game
    // keeps the events alive.
    kvfactiontest::SceneEvents& seen = *events;
    types.game->SetWorldEvents(std::move(events));
    Faction& zero = types.Make("Kyme");
    Faction& abdera = types.Make("Abdera");
    zero.Meet();
    EXPECT_FALSE(zero.IsDiscovered());
    abdera.Meet();
    abdera.Meet();
    EXPECT_TRUE(abdera.IsDiscovered());
    EXPECT_EQ(seen.captions, (std::vector<std::string>{"<>First contact with Abdera</>"}));
    EXPECT_EQ(seen.captionSeconds, (std::vector<float>{4.0f}));
    ASSERT_EQ(seen.logs.size(), 1u);
    EXPECT_NE(seen.logs[0].find("<b id='faction'><a href='Abdera'>Abdera</a></b>"), std::string::npos)
        << seen.logs[0];
    EXPECT_EQ(seen.logCategories, (std::vector<int32_t>{4}));
}

TEST(factionContact, WithoutAGameSceneMeetingOnlyMarksTheFaction) {
    kvfactiontest::FactionTypes types;
    auto events = std::make_unique<kvfactiontest::SceneEvents>();
    events->scene = false;
    kvfactiontest::SceneEvents& seen = *events;
    types.game->SetWorldEvents(std::move(events));
    // Made first so that Abdera is not faction zero, which Meet leaves undiscovered.
    types.Make("Kyme");
    Faction& abdera = types.Make("Abdera");
    abdera.Meet();
    EXPECT_TRUE(abdera.IsDiscovered());
    EXPECT_TRUE(seen.captions.empty());
    EXPECT_TRUE(seen.logs.empty());
}

// The rise is C minus the running cost, and it must exceed the larger of 100 and a tenth of the
// running cost. The rows at 100 and 101 therefore need a C small enough for the 100 to decide: at
// a running cost of 1010 the tenth is already 101, and a rise of 101 would no longer be past it.
TEST(factionRelations, ARisenCostIsOutOfDateOnlyPastATenthOfTheRunningOneAndAtLeast100) {
    // The relation's levels set its current cost C; the cases set the running cost against it.
    const struct {
        const char* what;
        int64_t active;  // relative to C unless absolute
        bool absolute;
        bool fixed;
        bool outOfDate;
    } cases[] = {
        {"risen by 100", -100, false, false, false},
        {"risen by 101", -101, false, false, true},
        {"risen by 101, fixed", -101, false, true, false},
        {"fallen", 500, false, false, false},
        // Near the 32-bit limits the difference is taken in 64 bits.
        {"the lowest running cost", std::numeric_limits<int32_t>::min(), true, false, true},
        {"the highest running cost", std::numeric_limits<int32_t>::max(), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so no status, fixed flag or running cost carries over from
        // the one before.
        FactionWorld world(2, 0);
        Relation& relation = world.game.GetFactionRelation(0, 1);
        relation.status = Status::Truce;
        relation.fixedCost = c.fixed;
        const int32_t cost = relation.GetCost(relation.GetPrimaryFaction()->GetIndex());
        relation.activeCost = static_cast<int32_t>(c.absolute ? c.active : cost + c.active);
        EXPECT_EQ(relation.IsCostOutOfDate(), c.outOfDate);
    }
}

TEST(factionRelations, AReviewStampsTheChangeAddsItsNewsOnceAndEndsTheTruceWhenOverdue) {
    FactionWorld world(2, 0);
    Relation& relation = world.game.GetFactionRelation(0, 1);
    relation.status = Status::Truce;
    relation.primaryFaction = 1;
    // A rise of 500; the assertion below confirms that it is past the threshold before the reviews
    // rely on it.
    relation.activeCost = relation.GetCost(1) - 500;
    ASSERT_TRUE(relation.IsCostOutOfDate());
    world.game.SetGameDay(3.0f);
    relation.ReviewCost();
    relation.ReviewCost();
    EXPECT_FLOAT_EQ(relation.costChangeDay, 3.0f);
    EXPECT_EQ(world.events->costNews, (std::vector<int32_t>{1})) << "the news names the computer faction, once";
    EXPECT_TRUE(relation.costNews.IsValid());
    // 15.5 days after the change stamped on day 3, which is long enough for the review to end the
    // truce.
    world.game.SetGameDay(18.5f);
    relation.ReviewCost();
    EXPECT_EQ(relation.status, Status::Hostile);
    ASSERT_TRUE(relation.costNews.IsValid());
    // The news is marked dismissed, not deleted: the scene still owns the tag, so the relation's
    // reference to it stays valid.
    EXPECT_TRUE(relation.costNews->IsDismissed()) << "the news is closed with the change";

    // A cost back in date forgets the change.
    FactionWorld calm(2, 0);
    Relation& settled = calm.game.GetFactionRelation(0, 1);
    settled.status = Status::Truce;
    settled.costChangeDay = 4.0f;
    // Running and current cost are equal, so nothing is out of date and the review resets the
    // stamped day 4 to 0.
    settled.activeCost = settled.GetCost(0);
    settled.ReviewCost();
    EXPECT_FLOAT_EQ(settled.costChangeDay, 0.0f);
}

TEST(factionRelations, ViolationsAreRecordedWithOneNewsRemovedByIdAndCleared) {
    CostedType troops(1.0f);
    FactionWorld world(2, 0);
    Relation& relation = world.game.GetFactionRelation(0, 1);
    relation.status = Status::Truce;
    world.game.SetGameDay(7.0f);
    KVCmdObject::Ref first, second;
    world.AddBrigade(troops, 1).GetTrackedSelf(first);
    world.AddBrigade(troops, 1).GetTrackedSelf(second);
    relation.OnTruceViolation(first);
    // The day moves on between the violations so that a restarted clock would show as 9 instead of
    // 7.
    world.game.SetGameDay(9.0f);
    relation.OnTruceViolation(second);
    EXPECT_FLOAT_EQ(relation.violationDay, 7.0f) << "the first violation starts the clock";
    EXPECT_EQ(world.events->violationNews, (std::vector<int32_t>{1}));
    // Takes out the first violator by its id and leaves the second in the list.
    relation.RemoveViolator(first->GetID());
    ASSERT_EQ(relation.violators.size(), 1u);
    EXPECT_EQ(relation.violators.front().Get(), second.Get());
    relation.ClearViolation();
    EXPECT_TRUE(relation.violators.empty());
    ASSERT_TRUE(relation.violationNews.IsValid());
    EXPECT_TRUE(relation.violationNews->IsDismissed());
}

TEST(factionRelations, TheNonPlayerSideIsTheOneThatIsNotThePlayers) {
    // Three factions, so that there is a pair, 1 and 2, without the player.
    FactionWorld world(3, 0);
    EXPECT_EQ(world.game.GetFactionRelation(0, 2).GetNonPlayerFaction(), &world.Faction(2));
    // The error lists the relation's two sides and then the player's index. It is raised when
    // neither side is the player, and below when both are.
    EXPECT_EQ(kvtest::RaisedBy([&] { world.game.GetFactionRelation(1, 2).GetNonPlayerFaction(); }),
              "Error returning non-player faction. (1, 2, 0)");
    EXPECT_EQ(kvtest::RaisedBy([&] { world.game.GetFactionRelation(0, 0).GetNonPlayerFaction(); }),
              "Error returning non-player faction. (0, 0, 0)");
}

}  // namespace
