#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "BrigadeFixture.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "platform/CrtRand.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace {

using kvbrigadetest::BrigadeTypes;
using kvbrigadetest::UnitBrigade;

class BrigadeUnitsTest : public testing::Test {
protected:
    BrigadeUnitsTest() { plat::crt::srand(53); }

    // How many of the brigade's units are of each unit type, by its name.
    static std::map<std::string, int> Census(const KVBrigade& brigade) {
        std::map<std::string, int> counts;
        for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) ++counts[entry.type->GetName()];
        return counts;
    }
    // Loads a brigade type of the units lines.
    KVBrigadeType* TypeOf(const std::string& units, const std::string& name) {
        EXPECT_EQ(types.Load("<entity><class>brigade</class><type>" + name +
                             "</type><article>BrigadeLevy</article>" + units + "</entity>"),
                  "");
        return types.Find(name);
    }
    int LiveUnits() const { return static_cast<int>(types.game->GetUnits().Size()); }

    BrigadeTypes types;
};

TEST_F(BrigadeUnitsTest, MinimaComeFirstInOrderThenDrawsUpToTheMaxima) {
    UnitBrigade& escort = types.Make("escort");  // spearmen at least 6, archers 2 to 4
    EXPECT_EQ(escort.SpawnUnits(7).size(), 7u);
    EXPECT_EQ(Census(escort), (std::map<std::string, int>{{"archer", 1}, {"spearman", 6}}))
        << "the minima taken in order, only as far as the count goes";

    UnitBrigade& more = types.Make("escort");
    const std::vector<KVBrigade::UnitEntry*> made = more.SpawnUnits(40);
    ASSERT_EQ(made.size(), 40u);
    EXPECT_EQ(made.front()->type, types.Unit("spearman"));
    EXPECT_EQ(Census(more)["archer"], 4) << "no more than the maximum";
    EXPECT_EQ(Census(more)["spearman"], 36);
    EXPECT_EQ(more.GetUnitCount(), 40u);
}

TEST_F(BrigadeUnitsTest, TheDrawsFollowTheWeights) {
    KVBrigadeType* type = TypeOf("<unit>spearman, 0, 0, 1.0</unit><unit>archer, 0, 0, 3.0</unit>", "weighted");
    UnitBrigade& brigade = types.Make("weighted");
    brigade.SpawnUnits(10000);
    const std::map<std::string, int> counts = Census(brigade);
    EXPECT_NEAR(counts.at("archer") / 10000.0, 0.75, 0.02);
    EXPECT_NEAR(counts.at("spearman") / 10000.0, 0.25, 0.02);
    EXPECT_EQ(type->GetComposition().size(), 2u);
}

// Once every entry is full no draw can add a unit: the brigade keeps fewer than asked.
TEST_F(BrigadeUnitsTest, ACompositionThatIsFullEndsTheDrawsShort) {
    UnitBrigade& caravan = types.Make("caravan");  // mules 3 to 6
    EXPECT_EQ(caravan.SpawnUnits(10).size(), 6u);
    EXPECT_EQ(caravan.GetUnitCount(), 6u);
    TypeOf("<unit>mule, 0, 2, 1.0</unit><unit>ewe, 0, 1, 5.0</unit>", "pens");
    UnitBrigade& pens = types.Make("pens");
    EXPECT_EQ(pens.SpawnUnits(5).size(), 3u);
    EXPECT_TRUE(pens.SpawnUnits(1).empty()) << "already full";

    TypeOf("", "empty");
    EXPECT_TRUE(types.Make("empty").SpawnUnits(5).empty());
}

// A recruit's call for one more unit draws it: the units the brigade has already stand for the
// minima, which a new brigade alone receives.
TEST_F(BrigadeUnitsTest, ALaterCallDoesNotAddTheMinimaAgain) {
    TypeOf("<unit>spearman, 3, 3, 1.0</unit><unit>archer, 0, 0, 1.0</unit>", "recruiting");
    UnitBrigade& brigade = types.Make("recruiting");
    EXPECT_EQ(brigade.SpawnUnits(3).size(), 3u);
    EXPECT_EQ(brigade.SpawnUnits(1).size(), 1u);
    EXPECT_EQ(brigade.SpawnUnits(1).size(), 1u);
    EXPECT_EQ(Census(brigade), (std::map<std::string, int>{{"archer", 2}, {"spearman", 3}}))
        << "no spearman past the entry's maximum, and none for its minimum again";

    // Two lines of one unit type: their minima add up for a new brigade, as before.
    TypeOf("<unit>spearman, 2, 0, 1.0</unit><unit>spearman, 3, 0, 1.0</unit><unit>archer, 1, 0, 1.0</unit>",
           "doubled");
    UnitBrigade& doubled = types.Make("doubled");
    EXPECT_EQ(doubled.SpawnUnits(6).size(), 6u);
    EXPECT_EQ(Census(doubled), (std::map<std::string, int>{{"archer", 1}, {"spearman", 5}}));
}

// The last entry's share of the weights is below one step of the draws, so no draw over all three
// reaches it. Once the others are full it must still take the rest: the draws are made among the
// entries that can take a unit, or they would go on for ever.
TEST_F(BrigadeUnitsTest, AnEntryNoDrawReachesDoesNotKeepTheDrawsGoing) {
    TypeOf("<unit>spearman, 0, 1, 1.0</unit><unit>archer, 0, 1, 1.0</unit><unit>ewe, 0, 0, 1e-5</unit>", "light");
    UnitBrigade& brigade = types.Make("light");
    EXPECT_EQ(brigade.SpawnUnits(5).size(), 5u);
    EXPECT_EQ(Census(brigade), (std::map<std::string, int>{{"archer", 1}, {"ewe", 3}, {"spearman", 1}}));
}

TEST_F(BrigadeUnitsTest, AWeightNotAboveZeroIsRefusedAfterItsMinimum) {
    TypeOf("<unit>spearman, 2, 0, 0</unit><unit>archer, 1, 0, 1</unit>", "weightless");
    UnitBrigade& brigade = types.Make("weightless");
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { brigade.SpawnUnits(5); }), "Non-positive unit composition in weightless");
    EXPECT_EQ(Census(brigade), (std::map<std::string, int>{{"spearman", 2}}));
}

TEST_F(BrigadeUnitsTest, CachingMakesTheUnitsOnceAndClearingGivesThemUp) {
    UnitBrigade& brigade = types.Make("escort");
    brigade.SpawnUnits(8);
    brigade.SetCached();
    EXPECT_TRUE(brigade.AreUnitsCached());
    EXPECT_EQ(LiveUnits(), 8);
    EXPECT_EQ(brigade.refits, 1);
    EXPECT_EQ(brigade.placements, 1);
    for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) EXPECT_TRUE(entry.unit.IsValid());
    brigade.SetCached();
    EXPECT_EQ(brigade.unitsMade, 8) << "a second call does nothing";
    EXPECT_EQ(brigade.SpawnUnits(1).size(), 1u);
    EXPECT_EQ(LiveUnits(), 9) << "a unit added while cached is made at once";

    brigade.ClearCached();
    EXPECT_FALSE(brigade.AreUnitsCached());
    EXPECT_EQ(LiveUnits(), 0);
    EXPECT_EQ(brigade.GetUnitCount(), 9u) << "the list keeps the types";
    for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) EXPECT_FALSE(entry.unit.IsValid());
    brigade.SetCached();
    EXPECT_EQ(LiveUnits(), 9);
}

TEST_F(BrigadeUnitsTest, ADummyCachesItsGroupAndNotItself) {
    UnitBrigade& dummy = types.Make("levy");
    dummy.SetDummy(true);
    UnitBrigade& first = types.Make("escort");
    UnitBrigade& second = types.Make("escort");
    first.SpawnUnits(3);
    second.SpawnUnits(2);
    // The group's forward links, from each brigade's entry in the game's list.
    dummy.GetGroupLinks().SetLinkOneSided(2, 0, first.Self());
    first.GetGroupLinks().SetLinkOneSided(3, 0, second.Self());
    dummy.SetCached();
    EXPECT_FALSE(dummy.AreUnitsCached());
    EXPECT_TRUE(first.AreUnitsCached());
    EXPECT_TRUE(second.AreUnitsCached());
    EXPECT_EQ(LiveUnits(), 5);
}

// A group leader made and stood at its place is there at once, before its first think: the goal
// that leads the group reads where it is in the same turn, not the map's origin.
TEST_F(BrigadeUnitsTest, ADummyStoodAtAPlaceIsThereBeforeItThinks) {
    UnitBrigade& dummy = types.Make("levy");
    dummy.SetDummy(true);
    dummy.StandAt(RV3Vector(18.0f, 69.5f), RV3Vector(0.0f, 1.0f));
    // The brigade's own answer, which the fixture's brigades set aside for a place of their own.
    EXPECT_FLOAT_EQ(dummy.KVBrigade::GetPosition().x, 18.0f);
    EXPECT_FLOAT_EQ(dummy.KVBrigade::GetPosition().y, 69.5f);
}

// A failure in any step of the unit work is raised wrapped, and undoes what the call made: a
// second try links each unit once.
TEST_F(BrigadeUnitsTest, AFailedCachingIsUndoneAndRaisedWrapped) {
    const struct {
        const char* step;
        void (*arrange)(UnitBrigade&);
        const char* cause;
    } failures[] = {
        {"making a unit", [](UnitBrigade& b) { b.failCreateAfter = 2; }, "no unit today"},
        {"refitting", [](UnitBrigade& b) { b.failRefit = true; }, "no formation fits"},
        {"placing", [](UnitBrigade& b) { b.failPlace = true; }, "nowhere to stand"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.step);
        UnitBrigade& brigade = types.Make("escort");
        brigade.SetID(4242);
        brigade.SpawnUnits(4);
        failure.arrange(brigade);
        EXPECT_EQ(kvworldtest::ThrownMessage([&] { brigade.SetCached(); }),
                  std::string("Error caching units for brigade (4242, escort).\n") + failure.cause);
        EXPECT_FALSE(brigade.AreUnitsCached());
        EXPECT_EQ(LiveUnits(), 0) << "no unit of the failed call is left";
        for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) EXPECT_FALSE(entry.unit.IsValid());

        brigade.failCreateAfter = -1;
        brigade.failRefit = brigade.failPlace = false;
        brigade.SetCached();
        EXPECT_EQ(LiveUnits(), 4);
        for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) {
            ASSERT_TRUE(entry.unit.IsValid());
            EXPECT_EQ(entry.unit->brigade.Get(), &brigade);
        }
        brigade.ClearCached();
        types.game->GetBrigades().Clear();
    }
}

TEST_F(BrigadeUnitsTest, ALostUnitTakesItsShareOfTheCargo) {
    const struct {
        const char* type;
        float       left;
    } cases[] = {{"escort", 47.5f}, {"caravan", 50.0f}, {"trireme", 50.0f}};
    for (const auto& c : cases) {
        UnitBrigade& brigade = types.Make(c.type);
        brigade.onWater = brigade.GetBrigadeType()->IsWaterUnit();
        brigade.Units().clear();
        for (int i = 0; i < 10; ++i) brigade.AddUnitEntry(types.Unit("spearman"), false);
        brigade.SetSupplies(50.0f);
        brigade.AddCargo(KVCmdObject::kCargoOre, 10.0f);
        brigade.SetCached();
        const int before = LiveUnits();
        auto next = brigade.KillUnit(brigade.Units().begin());
        EXPECT_EQ(next, brigade.Units().begin()) << c.type;
        EXPECT_EQ(brigade.GetUnitCount(), 9u) << c.type;
        EXPECT_EQ(LiveUnits(), before - 1) << c.type;
        EXPECT_EQ(brigade.deaths, 1) << c.type;
        EXPECT_FLOAT_EQ(brigade.GetCargo(KVCmdObject::kCargoSupplies), c.left) << c.type;
        EXPECT_FLOAT_EQ(brigade.GetCargo(KVCmdObject::kCargoOre), c.left / 5.0f) << c.type;
    }
    UnitBrigade& uncached = types.Make("escort");
    uncached.SpawnUnits(2);
    uncached.SetSupplies(50.0f);
    uncached.KillUnit(uncached.Units().begin());
    EXPECT_FLOAT_EQ(uncached.GetCargo(KVCmdObject::kCargoSupplies), 50.0f) << "only a unit that stood dies";
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { uncached.KillUnit(uncached.Units().end()); }),
              "Error killing unit. Iterator not valid.");
}

// A body stays on the map among the game's dying units when it lies on a world patch; the units
// linked to it die with it and stay too. Inside a container, or on no patch, it goes at once.
TEST_F(BrigadeUnitsTest, AKilledUnitLeavesItsBodyOnItsPatch) {
    KVWorldPatchType patchType(nullptr, nullptr);
    std::unique_ptr<KVWorldPatch> patch(static_cast<KVWorldPatch*>(patchType.CreateInstance().release()));
    KVUnitAction dying;
    dying.type = KVUnitAction::Dying;
    const struct {
        const char* what;
        bool        onPatch, carried;
        int         dying;
    } cases[] = {{"on a patch", true, false, 2}, {"on no patch", false, false, 1}, {"carried", true, true, 1}};
    for (const auto& c : cases) {
        UnitBrigade& brigade = types.Make("escort");
        UnitBrigade& ship = types.Make("trireme");
        ship.onWater = true;  // as its type says
        if (c.carried) ship.AddContained(KVCmdObject::Ref(brigade.Self()));
        brigade.AddUnitEntry(types.Unit("spearman"), false);
        brigade.AddUnitEntry(types.Unit("archer"), false);
        brigade.SetCached();
        KVEntityUnit& unit = *brigade.Units().front().unit.Get();
        auto mount = std::make_unique<KVEntityUnit>(&types.app, nullptr);
        mount->parentUnit = brigade.Units().front().unit;
        unit.linkedUnits.push_back({types.game->AddUnit(std::move(mount)), nullptr});
        KVEntityUnit& rider = *unit.linkedUnits.back().unit.Get();
        rider.currentAction = &dying;  // a unit of no type has no death to start
        if (c.onPatch) patch->AddUnitToCell(0, &unit);
        types.game->GetDyingUnits().clear();
        const int before = LiveUnits();

        brigade.KillUnit(brigade.Units().begin());
        EXPECT_EQ(brigade.GetUnitCount(), 1u) << c.what;
        EXPECT_EQ(static_cast<int>(types.game->GetDyingUnits().size()), c.dying) << c.what;
        EXPECT_EQ(types.game->GetDyingUnits().front().Get(), &rider) << c.what;
        EXPECT_EQ(LiveUnits(), before + c.dying - 2) << c.what;
        EXPECT_FALSE(rider.parentUnit.IsValid()) << c.what;
        EXPECT_FLOAT_EQ(rider.fading.fade, -50.0f) << c.what;
        if (c.dying == 2) {
            EXPECT_EQ(types.game->GetDyingUnits().back().Get(), &unit) << c.what;
            EXPECT_TRUE(unit.linkedUnits.empty()) << c.what << ": the rider is its own body now";
            EXPECT_FALSE(unit.brigade.IsValid()) << c.what << ": a body belongs to no brigade";
        }
    }
    types.game->GetUnits().Clear();
    EXPECT_FALSE(types.game->GetDyingUnits().front().IsValid()) << "an entry reads empty once its unit is gone";
}

// The pile kind of these tests makes plain piles of the definitions it reads.
struct PileKind : KVEntityCargoPileType {
    using KVEntityCargoPileType::KVEntityCargoPileType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<kvworldtest::TestPile>(this, dynamic_cast<RV3App*>(GetApp()), 0.0f);
    }
};

// The piles' type, and a terrain of one patch of the given type (33 samples a side, 0.36 apart)
// with one path region over its first 10 by 10 units, which the patch lists; shape writes the
// patch type's samples once the type knows the terrain.
KVPathRegion& PileGround(BrigadeTypes& types, KVWorldPatchType& patchType, float heightScale,
                         std::unique_ptr<KVPathRegion> owned,
                         const std::function<void(KVWorldPatchType&)>& shape = {}) {
    types.entities.RegisterClass(&RV3EntityTypePrototypeOf<PileKind>::Instance(), "cargopile");
    EXPECT_EQ(types.Load("<entity><class>cargopile</class><type>supplybagpile</type><cargotype>supplies</cargotype>"
                         "</entity>"),
              "");
    auto& terrain = types.game->GetRegionIndex();
    auto engine = std::make_unique<RV3TerrainEngine>();
    engine->samplesX = engine->samplesY = 33;
    engine->spacing = 0.36f;
    engine->heightScale = heightScale;
    terrain.SetTerrain(std::move(engine));
    patchType.engine = types.game->GetTerrain();
    if (shape) shape(patchType);
    auto* patch = static_cast<KVWorldPatch*>(patchType.CreateInstance().release());
    types.game->GetTerrain()->AddPatch(0, 0, patch, false);
    terrain.GetWorldPatches()[KVGame::WorldPatchKey(0, 0)] = patch;
    owned->SetOutline({RV3Vector(0, 0), RV3Vector(10, 0), RV3Vector(10, 10), RV3Vector(0, 10)});
    KVPathRegion& region = terrain.AddPathRegion(std::move(owned));
    patch->pathRegions.push_back(&region);
    return region;
}

TEST_F(BrigadeUnitsTest, ADeathPileHoldsTheSuppliesAndLiesInTheRegionUnderIt) {
    // The game's terrain deletes the patch as the fixture ends: its type outlives the fixture.
    static KVWorldPatchType patchType(nullptr, nullptr);
    KVPathRegion& region = PileGround(types, patchType, 1.0f, std::make_unique<KVPathRegion>(nullptr, 7));

    UnitBrigade& brigade = types.Make("escort");
    brigade.SetOwnFaction(2);
    brigade.Stand(RV3Vector(4.0f, 5.0f), 1.0f);
    brigade.SetSupplies(12.5f);
    brigade.DropSupplyPile();
    EXPECT_FLOAT_EQ(brigade.GetCargo(KVCmdObject::kCargoSupplies), 0.0f);
    ASSERT_EQ(types.game->GetCargoPiles().Size(), 1u);
    KVEntityCargoPile& pile = *types.game->GetCargoPiles().Begin();
    EXPECT_FLOAT_EQ(pile.GetAmount(), 12.5f);
    EXPECT_EQ(pile.GetOwnFactionIndex(), 2);
    ASSERT_EQ(region.GetCargoPiles().size(), 1u);
    EXPECT_EQ(region.GetCargoPiles().front().Get(), &pile);

    UnitBrigade& ship = types.Make("escort");
    ship.onWater = true;
    ship.Stand(RV3Vector(4.0f, 5.0f), 1.0f);
    ship.SetSupplies(3.0f);
    ship.DropSupplyPile();
    EXPECT_EQ(types.game->GetCargoPiles().Size(), 2u);
    EXPECT_EQ(region.GetCargoPiles().size(), 1u) << "a pile dropped from a ship lies in no region";
}

// The ground slopes (sample (i, j) = 3i + 5j, height scale 0.5) under one land region; a pile
// already lies where the brigade stands.
TEST_F(BrigadeUnitsTest, ADeathPileLiesOnTheGroundAtAFreeSpotOfTheBrigadesFootprint) {
    // The game's terrain deletes the patch as the fixture ends: its type outlives the fixture.
    static KVWorldPatchType slope(nullptr, nullptr);
    auto owned = std::make_unique<KVPathRegion>(nullptr, 7);
    owned->SetFlags(0x01);
    owned->SetCentre(RV3Vector(5, 5));
    owned->SetRadius(7.1f);
    KVPathRegion& region = PileGround(types, slope, 0.5f, std::move(owned), [](KVWorldPatchType& type) {
        type.samples = std::make_unique<uint8_t[]>(33 * 33 * 2);
        for (uint32_t j = 0; j < 33; ++j)
            for (uint32_t i = 0; i < 33; ++i) type.SetHeightSample(i, j, static_cast<int32_t>(3 * i + 5 * j));
    });

    UnitBrigade& first = types.Make("escort");
    first.Stand(RV3Vector(4.0f, 5.0f), 1.0f);
    first.UpdateCentre();  // no men stand: the centre is the brigade's place
    first.SetSupplies(5.0f);
    first.DropSupplyPile();
    UnitBrigade& second = types.Make("escort");
    second.Stand(RV3Vector(4.0f, 5.0f), 1.0f);
    second.UpdateCentre();
    second.SetSupplies(5.0f);
    second.DropSupplyPile();
    ASSERT_EQ(types.game->GetCargoPiles().Size(), 2u);
    std::vector<const KVEntityCargoPile*> piles;
    for (const KVEntityCargoPile& pile : types.game->GetCargoPiles()) piles.push_back(&pile);
    const RV3Vector at = piles[1]->GetPosition();
    EXPECT_FLOAT_EQ(4.0f, piles[0]->GetPosition().x);
    EXPECT_FLOAT_EQ(5.0f, piles[0]->GetPosition().y);
    EXPECT_NEAR(1.0f, at.Distance(RV3Vector(4.0f, 5.0f)), 1e-4f) << "on a corner of the footprint, off the first pile";
    for (const KVEntityCargoPile* pile : piles) {
        const RV3Vector p = pile->GetPosition();
        EXPECT_GT(pile->GetHeight(), 10.0f);
        EXPECT_FLOAT_EQ(types.game->GetTerrainHeight(p.x, p.y), pile->GetHeight()) << "lying on the ground";
    }
    EXPECT_EQ(2u, region.GetCargoPiles().size());
}

TEST_F(BrigadeUnitsTest, ADeathPileIsLaidOnlyAboveOneSupply) {
    UnitBrigade& brigade = types.Make("escort");
    brigade.SetSupplies(1.0f);
    brigade.DropSupplyPile();
    EXPECT_FLOAT_EQ(brigade.GetCargo(KVCmdObject::kCargoSupplies), 1.0f);
    EXPECT_EQ(types.game->GetCargoPiles().Size(), 0u);
    brigade.SetSupplies(1.5f);
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { brigade.DropSupplyPile(); }),
              "Error creating death pile. (cargopile, supplybagpile)")
        << "the fixture defines no pile type";
}

}  // namespace

namespace {

// A general inside a brigade that carries no troops keeps its unit in its host's list.
class MergedGeneralTest : public BrigadeUnitsTest {
protected:
    MergedGeneralTest() : host(types.Make("escort")), general(types.Make("general")) {
        host.AddUnitEntry(types.Unit("spearman"), false);
        general.AddUnitEntry(types.Unit("captain"), false);
        // His rank joins the host's at the front.
        host.AddContained(KVCmdObject::Ref(general.SelfRef()));
        host.subgroup = &general;
    }
    UnitBrigade& host;
    UnitBrigade& general;
};

TEST_F(MergedGeneralTest, TheGeneralIsCachedWithItsHostAndSharesItsUnit) {
    ASSERT_EQ(general.GetMergedGeneralHost(), &host);
    general.SetCached();
    EXPECT_TRUE(host.AreUnitsCached()) << "caching the general caches its host";
    EXPECT_TRUE(general.AreUnitsCached());
    EXPECT_EQ(LiveUnits(), 2);
    EXPECT_EQ(general.GetUnits().front().unit.Get(), host.GetUnits().front().unit.Get());
    EXPECT_EQ(general.unitsMade, 0);
    host.ClearCached();
    EXPECT_FALSE(general.AreUnitsCached());
    EXPECT_EQ(LiveUnits(), 0);

    general.SetFlagBits(KVBrigade::kFlagUnitsCached);
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { general.SetCached(); }),
              "Error caching merged general. Cache status of general and container don't match.");
}

// Long unused, the host's men may be given up, and the general's with them; the general's own
// think never gives his up alone, which would leave him out of step with his host.
TEST_F(MergedGeneralTest, TheGeneralsManIsGivenUpOnlyWithHisHosts) {
    types.game->SetGameDay(100.0f);
    general.SetCached();
    types.game->SetGameDay(110.0f);
    EXPECT_TRUE(host.MayReleaseUnits());
    EXPECT_FALSE(general.MayReleaseUnits());
    ASSERT_NO_THROW(general.SetCached());
}

TEST_F(MergedGeneralTest, AGeneralOfMoreThanOneUnitFailsTheCaching) {
    general.AddUnitEntry(types.Unit("captain"), false);
    host.SetID(77);
    general.SetID(78);
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { host.SetCached(); }),
              "Error caching units for brigade (77, escort).\nGeneral brigade size != 1. ID:78, Units:2");
    EXPECT_EQ(LiveUnits(), 0);
    EXPECT_FALSE(host.AreUnitsCached());
}

// A saved game may put a general in a brigade whose ranks never held his unit.
TEST_F(MergedGeneralTest, AHostWithoutTheGeneralsUnitTakesOneInAndGivesItUpOnFailure) {
    host.Units().pop_front();
    host.SetCached();
    ASSERT_TRUE(general.AreUnitsCached());
    ASSERT_EQ(host.GetUnits().size(), 2u);
    EXPECT_EQ(host.GetUnits().front().type, types.Unit("captain"));
    EXPECT_EQ(general.GetUnits().front().unit.Get(), host.GetUnits().front().unit.Get());
    EXPECT_EQ(LiveUnits(), 2);
    host.ClearCached();
    host.Units().pop_front();

    // A second general whose caching fails takes the rank made for the first away again.
    UnitBrigade& second = types.Make("general");
    second.AddUnitEntry(types.Unit("captain"), false);
    second.AddUnitEntry(types.Unit("captain"), false);
    host.KVCmdObject::AddContained(KVCmdObject::Ref(second.SelfRef()));  // contents alone, no ranks
    EXPECT_NE(kvworldtest::ThrownMessage([&] { host.SetCached(); }), "");
    EXPECT_EQ(host.GetUnits().size(), 1u);
    EXPECT_EQ(host.GetUnitCount(), 1u);
    EXPECT_EQ(LiveUnits(), 0);
    EXPECT_FALSE(general.AreUnitsCached());
}

TEST_F(MergedGeneralTest, KillingTheGeneralsUnitEndsTheGeneral) {
    host.SetCached();
    host.KillUnit(host.Units().begin());
    EXPECT_TRUE(host.GetContents().empty());
    EXPECT_EQ(general.defeats, (std::vector<int32_t>{0}));
    EXPECT_EQ(host.GetUnitCount(), 1u);
}

}  // namespace
