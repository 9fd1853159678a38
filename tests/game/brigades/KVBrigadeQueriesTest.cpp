// The brigade's small queries, the merge of context order codes and the two city services.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../session/NavigationFixture.h"
#include "RecordBrigade.h"
#include "game/brigades/KVContextOrderCodes.h"
#include "game/cities/KVCity.h"
#include "game/nav/KVPathRegion.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVYearQuarterRamp.h"

namespace kvbrigadetest {
namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;

// Bases are built in the order listed and destroyed in reverse, so RecordTypes is there before
// NavigationWorld and is still there while that one is torn down.
struct QueryWorld : RecordTypes, kvtest::NavigationWorld {
    RecordBrigade& Make(KVBrigadeType& type, uint32_t units = 10) {
        auto* brigade = new RecordBrigade(&session, &type);  // the game's brigade list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(units);
        return *brigade;
    }
};

// The spread adds a fifth and drops the fraction: 10 becomes 12, and 11 becomes 13 from 13.2. A
// hoplite is counted as it is until it is a slave. A caravan is excepted although its type has the
// same 0 as the worker's: 7 stays 7 and does not become 8.
TEST(brigadequeries, EffectiveUnitCountSpreadsOnlyBrigadesThatCannotFight) {
    QueryWorld world;
    RecordType& worker = world.NewType(Subclass::Worker, 0.0f);
    RecordType& hoplite = world.NewType(Subclass::None, 5.0f);
    RecordType& caravan = world.NewType(Subclass::Caravan, 0.0f);
    struct Case {
        RecordType* type;
        uint32_t    units;
        bool        slave;
        uint32_t    expected;
    };
    const Case cases[] = {{&worker, 10, false, 12}, {&worker, 11, false, 13}, {&hoplite, 10, true, 12},
                          {&hoplite, 10, false, 10}, {&caravan, 7, false, 7}};
    for (const Case& c : cases) {
        RecordBrigade& brigade = world.Make(*c.type, c.units);
        if (c.slave) brigade.SetCaptive(Captive::Slave);
        EXPECT_EQ(brigade.GetEffectiveUnitCount(), c.expected) << c.units << (c.slave ? " slaves" : "");
    }
}

// A general has one portrait however many status items there are. The trireme answers 115 for kind
// 1, where an ordinary brigade answers 4, so the cell depends on the type as well as on the kind.
TEST(brigadequeries, PortraitsAndCommandIcons) {
    QueryWorld world;
    RecordType& general = world.NewType(Subclass::General, 1.0f);
    RecordType& trireme = world.NewType(Subclass::Trireme, 1.0f);
    RecordType& hoplite = world.NewType(Subclass::None, 1.0f);
    EXPECT_EQ(world.Make(general).GetPortraitCount(), 1);
    EXPECT_EQ(world.Make(hoplite).GetPortraitCount(), 4) << "eight status items, at most four portraits";
    EXPECT_EQ(world.Make(trireme).GetStatIcon(1), 115);
    RecordBrigade& plain = world.Make(hoplite);
    // Pairs of kind and expected cell. Different kinds may share a cell, as 4 and 30 share 6, and
    // a kind with no icon answers -1, which must not be taken for cell 0, the valid answer for
    // kind 11.
    const std::vector<std::pair<int32_t, int32_t>> icons = {{1, 4},  {2, 5},  {3, 19}, {4, 6},  {30, 6},  {8, 4},
                                                            {9, 43}, {10, 2}, {11, 0}, {12, 3}, {13, 1},  {14, 63},
                                                            {15, 62}, {5, -1}, {31, -1}};
    for (const auto& [kind, cell] : icons) EXPECT_EQ(plain.GetStatIcon(kind), cell) << "kind " << kind;
}

// Level n runs from entry n-1 of the table to entry n, with level 0 starting at zero. At level 1,
// 200 xp gives (200-100)/(300-100) = 0.5. The top is cut at 1, as 900 xp shows, but the bottom is
// not: 50 xp at level 1 gives -0.25.
TEST(brigadequeries, LevelProgressRunsBetweenThresholdsAndIsFullAtTheTop) {
    QueryWorld world;
    RecordType& hoplite = world.NewType(Subclass::None, 1.0f);
    RecordBrigade& brigade = world.Make(hoplite);
    world.game.EditTuning().xpLevels = {100.0f, 300.0f, 300.0f};
    struct Case {
        int32_t level;
        float   xp;
        float   expected;
    };
    // Level 2's step has no width and level 3 lies past the table: both are complete.
    const Case cases[] = {{0, 50.0f, 0.5f}, {1, 200.0f, 0.5f}, {1, 50.0f, -0.25f}, {1, 900.0f, 1.0f},
                          {2, 300.0f, 1.0f}, {3, 300.0f, 1.0f}, {3, 5000.0f, 1.0f}};
    for (const Case& c : cases) {
        brigade.SetLevel(c.level, c.xp);
        const float progress = brigade.GetLevelProgress();
        EXPECT_FLOAT_EQ(progress, c.expected) << "level " << c.level << " xp " << c.xp;
        // Level 2 runs from 300 to 300, so a plain division would be by zero. The result has to be
        // a finite number there too.
        EXPECT_TRUE(std::isfinite(progress));
    }
}

// The same table rule as for the progress, but as two figures. At level 1 with 180 xp, 180-100 =
// 80 is gained out of a span of 250-100 = 150. A negative level has no step and yields 0 for both.
TEST(brigadequeries, ExperienceWithinTheLevelStopsAtTheTableAndAtItsEnd) {
    QueryWorld world;
    RecordBrigade& brigade = world.Make(world.NewType(Subclass::General, 1.0f));
    world.game.EditTuning().xpLevels = {100.0f, 250.0f, 500.0f};
    struct Case {
        int32_t level;
        float   xp;
        float   inLevel, span;
    };
    // At and past the last level the last step's span is both figures: the bar reads full.
    const Case cases[] = {{0, 40.0f, 40.0f, 100.0f}, {1, 180.0f, 80.0f, 150.0f}, {2, 260.0f, 10.0f, 250.0f},
                          {3, 900.0f, 250.0f, 250.0f}, {7, 900.0f, 250.0f, 250.0f}, {-1, 50.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        brigade.SetLevel(c.level, c.xp);
        EXPECT_FLOAT_EQ(brigade.GetXPInLevel(), c.inLevel) << "level " << c.level;
        EXPECT_FLOAT_EQ(brigade.GetXPLevelSpan(), c.span) << "level " << c.level;
    }
    // With no table there is no step to measure, so both figures are 0, at a level and xp that
    // gave 80 of 150 above.
    world.game.EditTuning().xpLevels.clear();
    brigade.SetLevel(1, 180.0f);
    EXPECT_EQ(brigade.GetXPInLevel(), 0.0f);
    EXPECT_EQ(brigade.GetXPLevelSpan(), 0.0f);
}

// The row is the skill and the column its present level: skill 1 at level 3 costs row 1, column 3,
// which is 40. Each row has four entries, so level 4 has no next step. Cost 0 and a refused
// upgrade go together here.
TEST(brigadequeries, SkillUpgradesCostTheTableEntryOfTheNextLevelUntilTheTop) {
    QueryWorld world;
    RecordBrigade& brigade = world.Make(world.NewType(Subclass::General, 1.0f));
    world.game.EditTuning().skillCosts = {{{1, 2, 3, 4}, {10, 20, 30, 40}, {100, 200, 300, 400}, {5, 6, 7, 8}}};
    brigade.SetSkillLevels(0, 3, 4, -1);
    EXPECT_EQ(brigade.GetSkillUpgradeCost(0), 1);
    EXPECT_EQ(brigade.GetSkillUpgradeCost(1), 40);
    EXPECT_EQ(brigade.GetSkillUpgradeCost(2), 0) << "at the top";
    EXPECT_EQ(brigade.GetSkillUpgradeCost(3), 0) << "a negative level compares as a large unsigned one";
    EXPECT_TRUE(brigade.CanUpgradeSkill(0));
    EXPECT_TRUE(brigade.CanUpgradeSkill(1));
    EXPECT_FALSE(brigade.CanUpgradeSkill(2));
    EXPECT_FALSE(brigade.CanUpgradeSkill(3));

    EXPECT_TRUE(world.Make(world.NewType(Subclass::Sheep, 0.0f)).IsSheep());
    EXPECT_FALSE(brigade.IsSheep());
}

// Land brigades pay nothing in any of these regions. For a ship the answer depends on the region:
// restricted water costs 1, one region of the chain follows the season, and the others, like no
// region at all, cost 0.
TEST(brigadequeries, RegionPenaltyOfShipsByTheWaterTheyAreIn) {
    QueryWorld world;
    KVWorldPatch& patch = *world.game.GetWorldPatch(0, 0);
    KVPathRegion& rough = world.AddRegion(500, KVPathRegion::kWater | KVPathRegion::kRestricted,
                                          kvtest::NavigationWorld::Square(0.0f, 11.1f, 1.0f, 11.4f), patch);
    RecordType& ship = world.NewType(Subclass::Trireme, 1.0f);
    RecordType& hoplite = world.NewType(Subclass::None, 1.0f);
    ship.SetFlag("waterunit", true);
    RecordBrigade& trireme = world.Make(ship);
    RecordBrigade& land = world.Make(hoplite);
    world.game.EditTuning().daysInYear = 360.0f;
    world.game.SetGameDay(2.0f);  // two days into the five-day ramp of winter
    // The ramp supplies the expected value for the seasonal region. It is pinned to 2/5 = 0.4
    // first, so that the cases below compare against a known number.
    const float winter = YearQuarterRamp(2.0f, 360.0f);
    EXPECT_FLOAT_EQ(winter, 0.4f);
    struct Case {
        KVPathRegion* region;
        float         ship;
    };
    const Case cases[] = {{nullptr, 0.0f}, {world.chain[0], 0.0f}, {world.chain[2], 0.0f},
                          {world.chain[1], winter}, {&rough, 1.0f}, {world.chain[3], 0.0f}};
    for (const Case& c : cases) {
        trireme.SetPathRegion(c.region);
        land.SetPathRegion(c.region);
        EXPECT_FLOAT_EQ(trireme.GetRegionPenalty(), c.ship) << (c.region ? c.region->GetId() : 0);
        EXPECT_EQ(land.GetRegionPenalty(), 0.0f);
    }
    // The first quarter of a 360-day year ends at day 90, so by day 200 the ramp is 0 and the
    // region that cost 0.4 before costs nothing.
    world.game.SetGameDay(200.0f);
    trireme.SetPathRegion(world.chain[1]);
    EXPECT_EQ(trireme.GetRegionPenalty(), 0.0f);
}

TEST(brigadequeries, YearQuarterRampEasesInAndOutOfTheFirstQuarter) {
    const std::vector<std::pair<float, float>> cases = {{0.0f, 0.0f},   {2.5f, 0.5f},   {5.0f, 1.0f},  {60.0f, 1.0f},
                                                        {87.5f, 0.5f},  {90.0f, 0.0f},  {200.0f, 0.0f}, {362.5f, 0.5f}};
    for (const auto& [day, weight] : cases) EXPECT_FLOAT_EQ(YearQuarterRamp(day, 360.0f), weight) << day;
}

// The codes do not share one rule, so the indexes are split into three lists that together cover 0
// to 21 once each. Where the sides hold 0 and 7, the first list reads 63 and the second reads 0.
TEST(brigadequeries, MergedOrderCodesAgreeOrReadNotAllGroup) {
    KVContextOrderCodes a, b;
    a.codes.fill(0);
    b.codes.fill(7);
    const KVContextOrderCodes merged = MergeContextOrderCodes(a, b);
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 8, 9, 13, 15, 16, 21}) EXPECT_EQ(merged[i], 63) << i;
    for (size_t i : {7, 10, 11, 17, 18, 19, 20}) EXPECT_EQ(merged[i], 0) << i;
    for (size_t i : {12, 14}) EXPECT_EQ(merged[i], 63) << i;
    // With both sides at 0 an ordinary code keeps its 0, but slaveMerge and attachLeader read 63
    // even in agreement: a merged group is not offered them.
    b.codes.fill(0);
    const KVContextOrderCodes same = MergeContextOrderCodes(a, b);
    EXPECT_EQ(same[KVContextOrderCodes::landMove], 0);
    EXPECT_EQ(same[KVContextOrderCodes::slaveMerge], 63);
    EXPECT_EQ(same[KVContextOrderCodes::attachLeader], 63);
    // Agreement on a code other than 0 must come through unchanged as well.
    a.codes.fill(19);
    b.codes.fill(19);
    EXPECT_EQ(MergeContextOrderCodes(a, b)[KVContextOrderCodes::captureTarget], 19);
}

struct RecruitingCity : kvworldtest::KindAnswers<KVCity> {
    // KVWorldObject is a virtual base, so this most derived class has to initialise it itself, and
    // the call made by the classes between is ignored.
    RecruitingCity(float recruits, float natives, RV3Vector at)
        : KVWorldObject(nullptr), KindAnswers<KVCity>(nullptr), at(at) {
        // These members belong to KVCity, so they can't stand in the initialiser list and are set
        // in the body.
        m_availableRecruits = recruits;
        m_nativePopulation = natives;
    }
    std::wstring GetKindName() const override { return L"city"; }
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"city"; }
    RV3Vector GetPosition() const override { return at; }
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 0; }
    RV3Vector   at;
    std::string name;
};

// The stock is capped at ten recruits a native: 100 natives allow 1000, so 990 + 50 stops there
// and not at 1040. A negative amount takes recruits away, leaving 900.
TEST(brigadequeries, CitiesTakeRecruitsUpToTenANativeAndSupplyByDistance) {
    RecruitingCity city(990.0f, 100.0f, RV3Vector(0.0f, 0.0f));
    city.AddRecruits(50.0f);
    EXPECT_FLOAT_EQ(city.GetAvailableRecruits(), 1000.0f);
    city.AddRecruits(-100.0f);
    EXPECT_FLOAT_EQ(city.GetAvailableRecruits(), 900.0f);
    // Reach falls by 0.1 for every 100 of distance, so 450 gives 0.55, and it has a floor of 0.1,
    // first met at 900 and kept at 2000.
    const std::vector<std::pair<float, float>> reach = {{0.0f, 1.0f}, {450.0f, 0.55f}, {900.0f, 0.1f}, {2000.0f, 0.1f}};
    for (const auto& [d, expected] : reach) EXPECT_FLOAT_EQ(city.GetSupplyReach(RV3Vector(0.0f, d)), expected) << d;
}

// A rout removes a brigade that has no home, that is marked permadeath, or that belongs to a
// faction other than the player's. Every brigade below except homeless and home is given a home,
// so that the missing home does not decide its answer.
TEST(brigadequeries, RoutingRemovalAndBuffsByTypeAndState) {
    QueryWorld world;
    world.session.AddFaction("player");
    world.session.AddFaction("other");
    world.game.GetFactionTable().SetPlayerFactionIndex(0);
    RecordType& hoplite = world.NewType(Subclass::None, 1.0f);
    RecordType& general = world.NewType(Subclass::General, 1.0f);
    RecordType& mortal = world.NewType(Subclass::None, 1.0f);
    mortal.SetFlag("permadeath", true);
    RecordBrigade& home = world.Make(hoplite);
    RecordBrigade& homeless = world.Make(hoplite);
    EXPECT_TRUE(homeless.IsRemovedOnRout());
    RecordBrigade& own = world.Make(hoplite);
    own.SetHome(home.Ref());
    EXPECT_FALSE(own.IsRemovedOnRout());
    RecordBrigade& dead = world.Make(mortal);
    dead.SetHome(home.Ref());
    EXPECT_TRUE(dead.IsRemovedOnRout());
    RecordBrigade& enemyGeneral = world.Make(general);
    enemyGeneral.SetOwnFaction(1);
    enemyGeneral.SetHome(home.Ref());
    EXPECT_TRUE(enemyGeneral.IsRemovedOnRout());
    RecordBrigade& stranger = world.Make(hoplite);
    // Faction 1 is what sets this brigade apart from own, which has the same type and home and is
    // kept.
    stranger.SetOwnFaction(1);
    stranger.SetHome(home.Ref());
    EXPECT_TRUE(stranger.IsRemovedOnRout());
    // The flag sits on the type and overrules the reasons for removal: the same stranger that
    // would have been removed a line above now stays.
    hoplite.SetFlag("disbandable", false);
    EXPECT_FALSE(stranger.IsRemovedOnRout());

    hoplite.SetConstant(KVBrigadeType::kRecruitsPerMan, 2.0f);
    EXPECT_TRUE(own.CanTakeBuff(13));
    // Captivity narrows the buffs by number: a slave loses 13 but keeps 12, while a routing
    // brigade loses 9 and 12 and still takes 4.
    own.SetCaptive(Captive::Slave);
    EXPECT_FALSE(own.CanTakeBuff(13));
    EXPECT_TRUE(own.CanTakeBuff(12));
    own.SetCaptive(Captive::Routing);
    EXPECT_FALSE(own.CanTakeBuff(9));
    EXPECT_FALSE(own.CanTakeBuff(12));
    EXPECT_TRUE(own.CanTakeBuff(4));
}

// Factions are numbered in the order they are added, so player is 0, neutral 1 and raiders 2,
// which are the indexes that SetOwnFaction uses below.
TEST(brigadequeries, SeeingAnArmedBrigadeMeetsItsFactionOnceAndAMigrantJoinsThePlayer) {
    QueryWorld world;
    kvworldtest::TestFaction& player = world.session.AddFaction("player");
    world.session.AddFaction("neutral");
    kvworldtest::TestFaction& raiders = world.session.AddFaction("raiders");
    world.game.GetFactionTable().SetPlayerFactionIndex(0);
    kvworldtest::TestGameScene scene;
    world.game.SetGameScene(&scene);
    RecordType& hoplite = world.NewType(Subclass::None, 1.0f);
    RecordType& migrant = world.NewType(Subclass::Migrant, 0.0f);
    RecordBrigade& armed = world.Make(hoplite);
    armed.SetOwnFaction(2);
    armed.SetFogFlags(true, false);
    armed.OnHiddenChanged();
    EXPECT_EQ(raiders.meetings, 0);  // still hidden
    // The brigade comes out of hiding and the handler runs twice. The count must stop at 1, since
    // a faction is met once and not at every notice.
    armed.SetFogFlags(false, true);
    armed.OnHiddenChanged();
    armed.OnHiddenChanged();
    EXPECT_EQ(raiders.meetings, 1);
    EXPECT_EQ(player.meetings, 0);

    RecordBrigade& settlers = world.Make(migrant);
    settlers.SetOwnFaction(1);
    settlers.SetFogFlags(false, true);
    settlers.OnHiddenChanged();
    // The size is asserted so that the test stops before it reads an element that isn't there.
    ASSERT_EQ(settlers.captures.size(), 1u);
    EXPECT_EQ(settlers.captures[0], (std::pair<int, int>{0, 0}));
    EXPECT_EQ(player.meetings, 0);  // a migrant is no armed brigade
    // The scene is declared after world and is destroyed before it, so the game has to let go of
    // it first.
    world.game.SetGameScene(nullptr);
}

}  // namespace
}  // namespace kvbrigadetest
