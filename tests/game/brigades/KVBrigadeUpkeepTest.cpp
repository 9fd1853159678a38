/*
 * Exercises two parts of a brigade's daily life: gaining or losing units through UpdateUnitUpkeep,
 * and drawing food from its surroundings through UpdateSharedSuppliers. The tests build a small
 * world, give it a city and brigades with hand-set progress, supplies and timers, run an update,
 * then read back counts, cargo, buffs and recorded notices. Recruiting takes the elapsed days as
 * an argument, while sharing works from a frame age that is set on the brigade before the run. The
 * sharing world registers its brigades on two patches at once, so a neighbour is met twice, and
 * the order of placing decides who comes first.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "FieldLifeTestSupport.h"
#include "game/units/KVEntityUnitType.h"
#include "platform/DebugOutput.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldPatch.h"

namespace {

using kvfieldtest::Attribute;
using kvfieldtest::Filled;
using kvfieldtest::LiveBrigade;
using kvfieldtest::MakeLive;
using kvorderstest::OrdersCity;
using kvorderstest::RecordBrigade;
using kvorderstest::RecordType;
using Subclass = KVBrigadeType::Subclass;

// A world already in the Game phase, because a rival faction's brigade gathers no recruits in the
// other phase tried below. Tests that need that other phase set it themselves.
struct UpkeepWorld : kvfieldtest::HeardWorld {
    UpkeepWorld() {
        game.SetGamePhase(KVGame::GamePhase::Game);
    }
    // A type of men from the home city: full at the units given, one recruit a man, recruited at
    // the rate of the days given for the whole brigade.
    RecordType& Recruits(uint32_t units, float recruitsPerMan, float days) {
        // The rate a day is units divided by days: 2 units over 2 days give 1, and 10 units over 1
        // day give 10. The single composition line has no minimum and no maximum, so a draw can
        // yield nothing but the recruit and the base units alone limit the size.
        RecordType& type = Type();
        type.SetBaseUnits(units);
        type.SetConstant(KVBrigadeType::kRecruitsPerMan, recruitsPerMan);
        type.SetConstant(KVBrigadeType::kRecruitDays, days);
        shelf.Define<KVEntityUnitType>("unit", "recruit");
        type.SetLines("unit", {"recruit, 0, 0, 1"});
        return type;
    }
};

// Walks the gathering of recruits through its limits: what the rate allows, what the city still
// has, and whether there is a route to it. The brigade starts with no units, so being full never
// interferes.
TEST(brigaderecruiting, RecruitsComeFromTheHomeCityOnlyWithARecruitSource) {
    struct Case {
        const char* name;
        float       perMan, available;
        bool        source;
        float       progress;      // after one update of 0.5 days (rate 1 a day)
        float       cityAfter;
        bool        pending;       // the home lacked recruits
    };
    // With 2 units over 2 days, half a day asks for 0.5 recruits. A city holding 5 gives them and
    // keeps 4.5. A city holding 0.2 gives just that, drops to 0, and the brigade is flagged as
    // still waiting. With no recruits needed per man, progress grows by the same 0.5 and the
    // city's 5 stay untouched.
    const std::vector<Case> cases = {
        {"the city has enough", 1.0f, 5.0f, true, 0.5f, 4.5f, false},
        {"the city has too few", 1.0f, 0.2f, true, 0.2f, 0.0f, true},
        {"no recruit source", 1.0f, 5.0f, false, 0.0f, 5.0f, false},
        {"men from no city", 0.0f, 5.0f, false, 0.5f, 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpkeepWorld world;
        RecordType& type = world.Recruits(2, c.perMan, c.perMan > 0.0f ? 2.0f : 2.0f);
        OrdersCity& thebes = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
        thebes.SetPopulation(100.0f, c.available);
        LiveBrigade& brigade = MakeLive(world, type, RV3Vector(5.0f, 8.0f), 0);
        brigade.SetHome(world.RefOf(thebes));
        // The home and the route to it are separate links: the home is set in each case, yet the
        // third case gathers nothing because the route is absent.
        if (c.source) brigade.SetPathHome(world.RefOf(thebes));
        brigade.SetRecruitProgress(0.0f);
        // Without a route home the rate is 0 unless the recruits need no city.
        if (!c.source && c.perMan == 0.0f) brigade.SetPathHome(world.RefOf(thebes));
        brigade.UpdateUnitUpkeep(0.5f);
        EXPECT_NEAR(c.progress, brigade.GetRecruitProgress(), 1e-5f);
        EXPECT_NEAR(c.cityAfter, thebes.GetAvailableRecruits(), 1e-5f);
        EXPECT_EQ(c.pending, (brigade.GetFlags() & KVBrigade::kFlagRecruitsPending) != 0);
    }
}

// A brigade of one unit is complete with its first, which is worth a notice to the player; a
// larger brigade filling its last place is not. The first engine covers the notice and what
// follows at full strength, the ten-unit brigade the silence.
TEST(brigaderecruiting, AUnitComesPerRecruitsPerManAndAOneUnitBrigadeIsAnnounced) {
    UpkeepWorld world;
    RecordType& catapults = world.Recruits(1, 1.0f, 1.0f);
    OrdersCity& thebes = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    thebes.SetPopulation(100.0f, 50.0f);
    LiveBrigade& engine = MakeLive(world, catapults, RV3Vector(5.0f, 8.0f), 0);
    // The name holds characters with a meaning in XML, so the title check below also proves that
    // they reach the notice unchanged.
    engine.displayName = L"Engine <&>";
    engine.SetHome(world.RefOf(thebes));
    engine.SetPathHome(world.RefOf(thebes));
    // One day at a rate of 1 takes the progress from 0.9 past the 1.0 that a man costs. One unit
    // appears, the brigade is full, and progress reads 0 with no surplus carried on.
    engine.SetRecruitProgress(0.9f);
    // Inside the city, the brigade is announced at the city's exit, (2, 9), and not at (5, 8)
    // where it was placed. The link in the notice is checked for exactly that.
    thebes.AddContained(engine.Ref());
    engine.UpdateUnitUpkeep(1.0f);
    EXPECT_EQ(1u, engine.GetUnitCount());
    EXPECT_FLOAT_EQ(0.0f, engine.GetRecruitProgress());
    ASSERT_EQ(1u, world.events->log.size());
    EXPECT_EQ(7, world.events->log[0].second);
    const RV3XMLTree& notice = *world.events->log[0].first;
    EXPECT_EQ(L"Engine <&>", Filled(notice, L"title"));
    EXPECT_EQ(L"city", Filled(notice, L"city"));
    EXPECT_EQ(L"select -id " + std::to_wstring(engine.GetID()), Attribute(notice, L"selectanchor", L"script"));
    EXPECT_EQ(L"2, 9", Attribute(notice, L"gotoanchor", L"gotopos")) << "the city's exit";

    // Full strength: the create-unit subtasks hear of it, and nothing is gathered.
    engine.UpdateUnitUpkeep(1.0f);
    EXPECT_EQ(std::vector<std::string>{"/" + catapults->GetTypeName()}, world.quests->created);

    // A ten-unit brigade completing its last unit gets no notice.
    RecordType& foot = world.Recruits(10, 1.0f, 1.0f);
    LiveBrigade& brigade = MakeLive(world, foot, RV3Vector(5.0f, 8.0f), 0);
    // Entries pushed straight into the list do not pass through spawning, so the unit count has to
    // be set to match by hand. At 9 of 10 units, a day's rate of 10 would pay for many men, yet
    // just the one free place is filled.
    for (int i = 0; i < 9; ++i) brigade.Units().push_back({nullptr, {}});
    brigade.SetUnitCount(9);
    brigade.SetHome(world.RefOf(thebes));
    brigade.SetPathHome(world.RefOf(thebes));
    brigade.SetRecruitProgress(0.99f);
    brigade.UpdateUnitUpkeep(1.0f);
    EXPECT_EQ(10u, brigade.GetUnitCount());
    EXPECT_EQ(1u, world.events->log.size());
}

// Brigades whose units stand on the map: each man it is given is an entity there.
struct UpkeepOnTheMap : LiveBrigade {
    // KVWorldObject is a virtual base, so the most derived class has to construct it; the
    // initialiser inside LiveBrigade is ignored for this type.
    UpkeepOnTheMap(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), LiveBrigade(app, type) {}
    // Lets the base append its entry first, then hangs a real unit on the last one, so it relies
    // on the base call having added an entry to out. The world's unit list takes ownership; the
    // entry keeps a reference, and the unit is pointed back at its brigade.
    void SpawnUnit(const KVBrigadeType::CompositionEntry& entry, std::vector<UnitEntry*>& out) override {
        LiveBrigade::SpawnUnit(entry, out);
        out.back()->unit = GetWorld()->Lists().AddUnit(std::make_unique<KVEntityUnit>(GetApp(), nullptr));
        out.back()->unit->brigade = m_selfRef;
    }
};

// A recruit who joins units already standing must get a formation place that nobody holds. Two men
// stand at places 0 and 2 of three, so the gap lies in the middle: numbering the newcomer by his
// position in the list would give 2 and put two men on one spot.
TEST(brigaderecruiting, ABrigadeOnTheMapPlacesANewManInTheFormationItStandsIn) {
    UpkeepWorld world;
    RecordType& foot = world.Recruits(3, 1.0f, 1.0f);
    OrdersCity& thebes = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    thebes.SetPopulation(100.0f, 50.0f);
    auto* brigade = new UpkeepOnTheMap(&world.session, foot.get());
    brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    brigade->SetUnitCount(0);
    brigade->PlaceAt(RV3Vector(5.0f, 8.0f));
    brigade->SetHome(world.RefOf(thebes));
    brigade->SetPathHome(world.RefOf(thebes));
    thebes.AddContained(brigade->Ref());
    // Marks the units as standing on the map without running the caching step, since the
    // overridden spawning already makes an entity for a man as he is added.
    brigade->SetCachedFlag();
    std::vector<KVBrigade::UnitEntry*> men = brigade->SpawnUnits(2);
    ASSERT_EQ(men.size(), 2u);
    men[0]->unit->targets.formationIndex = 0;
    men[1]->unit->targets.formationIndex = 2;
    // At rest: no narrowed formation, only its own at its target, of three places.
    auto formation = std::make_unique<kvformationtest::SizedFormation>(world.formationType, 3.0f, 1.0f);
    for (int place = 0; place < 3; ++place) formation->AddPlace(static_cast<float>(place), 0.0f);
    brigade->GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget, std::move(formation));

    // Progress of 0.99 plus a day at a rate of 3 is more than enough for a man, but with two of
    // three places taken exactly one can join.
    brigade->SetRecruitProgress(0.99f);
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { brigade->UpdateUnitUpkeep(1.0f); }), "nothing raised");
    ASSERT_EQ(brigade->GetUnitCount(), 3u);
    const KVEntityUnit* newcomer = brigade->Units().back().unit.Get();
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(newcomer->targets.formationIndex, 1) << "the free place";
}

// The type needs no recruits per man, so an empty city cannot be what stops the gathering. At a
// rate of 1 a day, half a day would otherwise bring progress to 0.5; a reading of 0 therefore
// comes from the brigade's state or the phase.
TEST(brigaderecruiting, NoRecruitingInCombatCaptiveOrForAnAIBeforeTheGamePhase) {
    UpkeepWorld world;
    RecordType& type = world.Recruits(2, 0.0f, 2.0f);
    OrdersCity& thebes = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    auto make = [&]() -> LiveBrigade& {
        LiveBrigade& brigade = MakeLive(world, type, RV3Vector(5.0f, 8.0f), 0);
        brigade.SetHome(world.RefOf(thebes));
        brigade.SetPathHome(world.RefOf(thebes));
        return brigade;
    };
    make().UpdateUnitUpkeep(0.5f);
    LiveBrigade& fighting = make();
    // The first timer at 0.2 stands for recent fighting and the second, set on the next brigade,
    // for a recent hit. The remaining timers are put at 10 so that one cause is tested at a time.
    fighting.SetTimers(0.2f, 10.0f, 10.0f);
    LiveBrigade& hit = make();
    hit.SetTimers(10.0f, 0.2f, 10.0f);
    LiveBrigade& slaves = make();
    slaves.SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
    for (LiveBrigade* brigade : {&fighting, &hit, &slaves}) {
        SCOPED_TRACE(brigade == &fighting ? "fighting" : brigade == &hit ? "hit" : "slaves");
        brigade->UpdateUnitUpkeep(0.5f);
        EXPECT_FLOAT_EQ(0.0f, brigade->GetRecruitProgress());
    }
    // The phase changes after the three brigades above have been checked, so their results owe
    // nothing to it. The rival is neither fighting, hit nor captive; what holds it back is its
    // faction together with this phase.
    world.game.SetGamePhase(KVGame::GamePhase::Rurevuz);
    LiveBrigade& rival = make();
    rival.SetOwnFaction(1);
    rival.UpdateUnitUpkeep(0.5f);
    EXPECT_FLOAT_EQ(0.0f, rival.GetRecruitProgress());
}

// Two kinds of brigade that shrink during upkeep instead of recruiting. Both end with no units and
// a pending removal, which is how an emptied brigade leaves the game.
TEST(brigaderecruiting, SheepShrinkToTheirFoodAndAHomelessCaravanDiesOff) {
    UpkeepWorld world;
    RecordType& sheep = world.Type(Subclass::Sheep);
    sheep.SetConstant(KVBrigadeType::kCargoCapacityPerUnit, 2.0f);
    LiveBrigade& flock = MakeLive(world, sheep, RV3Vector(5.0f, 8.0f), 0);
    for (int i = 0; i < 9; ++i) flock.Units().push_back({nullptr, {}});
    flock.SetUnitCount(9);
    // Each sheep accounts for 2 supplies, so 10.5 feeds 5.25 of them; rounding up keeps 6 of the
    // 9. With supplies at 0 the same rule keeps none.
    flock.SetSupplyTo(10.5f);
    flock.UpdateUnitUpkeep(0.1f);
    EXPECT_EQ(6u, flock.GetUnitCount()) << "ceil(10.5 / 2) sheep are kept";
    flock.SetSupplyTo(0.0f);
    flock.UpdateUnitUpkeep(0.1f);
    EXPECT_EQ(0u, flock.GetUnitCount());
    EXPECT_TRUE(flock.IsPendingRemoval());

    RecordType& caravans = world.Type(Subclass::Caravan);
    OrdersCity& thebes = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    LiveBrigade& homed = MakeLive(world, caravans, RV3Vector(5.0f, 8.0f), 0);
    homed.SetHome(world.RefOf(thebes));
    LiveBrigade& homeless = MakeLive(world, caravans, RV3Vector(5.0f, 8.0f), 0);
    // The two caravans differ in nothing but the home. One short update costs the homeless one its
    // three units together, while the other keeps them.
    for (LiveBrigade* caravan : {&homed, &homeless}) {
        for (int i = 0; i < 3; ++i) caravan->Units().push_back({nullptr, {}});
        caravan->SetUnitCount(3);
        caravan->UpdateUnitUpkeep(0.1f);
    }
    EXPECT_EQ(3u, homed.GetUnitCount());
    EXPECT_EQ(0u, homeless.GetUnitCount());
    EXPECT_TRUE(homeless.IsPendingRemoval());
}

// Supply sharing: a brigade among many friendly brigades, a city and carts, each on two patches.
struct SharingWorld : UpkeepWorld {
    // The tuning is taken as a copy, so the changed values count only once it is set back. A
    // transfer rate of 1000 a day makes 10 supplies per source over a frame age of 0.01, and ten
    // units carrying 10 each give a brigade room for 100. The expected amounts in the sharing
    // tests rest on these figures.
    SharingWorld() {
        KVTuning tuning = game.GetTuning();
        tuning.brigadeTransferRate = 1000.0f;
        tuning.unitSupplyConsumption = 1.0f;
        game.SetTuning(tuning);
        eaters.SetConstant(KVBrigadeType::kCargoCapacityPerUnit, 10.0f);
        carts.SetConstant(KVBrigadeType::kCargoCapacityPerUnit, 10.0f);
    }
    // The patches hold brigades and cities as observers, so they are let go here, while the base
    // world and its objects still exist.
    ~SharingWorld() {
        for (auto& patch : patches) patch.reset();
    }
    // Joins both patches at (5, 8), so a search over the patches meets the brigade twice. Call
    // order matters: a brigade placed later comes earlier in the order in which sharers are taken.
    // Moving it afterwards leaves it registered on the patches.
    LiveBrigade& Place(RecordType& type, float supplies, uint32_t units = 10) {
        LiveBrigade& brigade = MakeLive(*this, type, RV3Vector(5.0f, 8.0f), units);
        brigade.SetRadius(1.0f);
        GiveFormation(brigade, 2.0f, 2.0f);
        brigade.SetSupplyTo(supplies);
        for (auto& patch : patches) patch->AddObserver(&brigade);
        return brigade;
    }
    RecordType& eaters = Type();
    RecordType& carts = Type(Subclass::Worker);
    std::array<std::unique_ptr<KVWorldPatch>, 2> patches{std::make_unique<KVWorldPatch>(nullptr),
                                                         std::make_unique<KVWorldPatch>(nullptr)};
};

// Sums givers and receiver alike, so a transfer between them leaves the total unchanged and a
// double draw or a lost amount shows up.
float SuppliesOf(const std::vector<KVCmdObject*>& objects) {
    float total = 0.0f;
    for (const KVCmdObject* object : objects) total += object->GetCargo(KVCmdObject::kCargoSupplies);
    return total;
}

TEST(brigadesupplies, AmongFortyFriendsACityCartsAndPilesEachSourceCountsOnceAndAtMost32Share) {
    kvworldtest::TestPileType pileType;  // outlives the piles
    kvworldtest::TestBuffType gatherSupply{KVEntityBuff::kGatherSupply, 1.0f};  // and the buffs
    SharingWorld world;
    world.game.GetCargoPileIndex().Rebuild();
    std::vector<KVEntityCargoPile*> piles;
    // Six piles of 4 lie in a row from x = 4 to x = 6, close to the brigade. The 10 that a source
    // may give in this run exceeds 4, so they should end empty, with 24 supplies moved in total.
    for (int i = 0; i < 6; ++i) {
        auto* pile = new KVEntityCargoPile(&pileType, &world.session);
        pile->SetPlacement(RV3Vector(4.0f + 0.4f * static_cast<float>(i), 8.5f), 0.0f);
        pile->SetAmount(4.0f);
        pile->AllocateID(KVWorldObject::kTransientIdAndMask, KVWorldObject::kTransientIdOrMask);
        world.game.GetCargoPileIndex().Insert(pile, true);
        piles.push_back(pile);
    }
    auto pileTotal = [&piles] {
        float total = 0.0f;
        for (const KVEntityCargoPile* pile : piles) total += pile->GetAmount();
        return total;
    };
    LiveBrigade& brigade = world.Place(world.eaters, 10.0f);
    std::vector<KVCmdObject*> all{&brigade};
    std::vector<LiveBrigade*> sharers;
    for (int i = 0; i < 37; ++i) {
        sharers.push_back(&world.Place(world.eaters, 90.0f));
        all.push_back(sharers.back());
    }
    std::vector<LiveBrigade*> carts;
    for (int i = 0; i < 3; ++i) {
        carts.push_back(&world.Place(world.carts, 20.0f));
        all.push_back(carts.back());
    }
    OrdersCity& thebes = world.MakeObject<OrdersCity>(RV3Vector(5.0f, 8.0f));
    thebes.SetSupplies(30.0f);
    thebes.SetOwnFaction(0);
    for (auto& patch : world.patches) patch->AddObserver(&thebes);
    all.push_back(&thebes);
    // Taken after everything is placed and before the update, so that the brigade's own upkeep is
    // the one amount allowed to leave the system.
    const float before = SuppliesOf(all) + pileTotal();

    kvworldtest::SetFrameAge(brigade, 0.01f);
    EXPECT_NO_THROW(brigade.UpdateSharedSuppliers());
    const float upkeep = brigade.GetUpkeep() * 0.01f;
    EXPECT_GT(upkeep, 0.0f);
    EXPECT_NEAR(before - upkeep, SuppliesOf(all) + pileTotal(), 1e-2f) << "nothing was drawn twice";
    // At the rate of 10 a source this time, a source met twice would give 20.
    for (const LiveBrigade* cart : carts) EXPECT_FLOAT_EQ(10.0f, cart->GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_FLOAT_EQ(20.0f, thebes.GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_FLOAT_EQ(0.0f, pileTotal());
    int untouched = 0;
    // An exact comparison is right here: a sharer that was passed over keeps the very value it was
    // given. Of 37 sharers, 32 take part and 5 do not.
    for (const LiveBrigade* sharer : sharers) untouched += sharer->GetCargo(KVCmdObject::kCargoSupplies) == 90.0f;
    EXPECT_EQ(5, untouched) << "the five past 32 wait for a later run";
    EXPECT_TRUE(brigade.HasBuff(KVEntityBuff::kGatherSupply)) << "it received supplies";
    EXPECT_EQ(1u, brigade.GetSharedSuppliers().size()) << "the city, once";
}

// Foraging and upkeep are netted in one run. Over 0.1 days the ten men find 0.5; a full ration
// costs 1.0 and leaves 9.5, a third of one costs about 0.33 and leaves about 10.17. The gathering
// buff follows the net result, so it appears in the second case alone.
TEST(brigadesupplies, ACampedBrigadeForagesAndUpkeepIsTakenWithoutSuppliers) {
    kvworldtest::TestBuffType gatherSupply{KVEntityBuff::kGatherSupply, 1.0f};  // outlive the buffs
    kvworldtest::TestBuffType logistics{KVEntityBuff::kLogisticsBuff, 1.0f};
    for (bool frugal : {false, true}) {
        SCOPED_TRACE(frugal ? "eating a third of a ration" : "eating a full ration");
        SharingWorld world;
        KVTuning tuning = world.game.GetTuning();
        tuning.shrineSupplyReduction = 2.0f;
        world.game.SetTuning(tuning);
        LiveBrigade& brigade = world.Place(world.eaters, 10.0f);
        if (frugal) brigade.AddBuff(KVEntityBuff::kLogisticsBuff, 1.0f, -1.0f);
        brigade.SetCampProgress(1.0f);
        kvworldtest::SetFrameAge(brigade, 0.1f);
        const float upkeep = brigade.GetUpkeep() * 0.1f;
        brigade.UpdateSharedSuppliers();
        // Foraging: half a full ration a day for each of the ten, which feeds a brigade that eats
        // less than that.
        EXPECT_NEAR(10.0f + 0.1f * 0.5f * 10.0f - upkeep, brigade.GetCargo(KVCmdObject::kCargoSupplies), 1e-4f);
        EXPECT_EQ(frugal, brigade.HasBuff(KVEntityBuff::kGatherSupply));
        EXPECT_TRUE(world.events->unpaid.empty());
    }
    SharingWorld world;
    LiveBrigade& inside = world.Place(world.eaters, 10.0f);
    OrdersCity& thebes = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    thebes.AddContained(inside.Ref());
    inside.SetSupplyTo(10.0f);
    kvworldtest::SetFrameAge(inside, 0.1f);
    inside.UpdateSharedSuppliers();
    EXPECT_FLOAT_EQ(10.0f, inside.GetCargo(KVCmdObject::kCargoSupplies)) << "a brigade inside runs no sharing";
}

// Ten men need about 1.0 for 0.1 days and the brigade has 0.01. Supplies stop at 0 and do not go
// negative, the buff given beforehand is taken away, and the unpaid upkeep is reported. The second
// run repeats the shortage under faction 1, and the alert count stays at 1.
TEST(brigadesupplies, OutOfFoodWithNobodyToShareTheBuffGoesAndThePlayerIsAlerted) {
    kvworldtest::TestBuffType gatherSupply{KVEntityBuff::kGatherSupply, 1.0f};  // outlives the buffs
    SharingWorld world;
    LiveBrigade& hungry = world.Place(world.eaters, 0.01f);
    hungry.AddBuff(KVEntityBuff::kGatherSupply, 1.0f, -1.0f);
    kvworldtest::SetFrameAge(hungry, 0.1f);
    hungry.UpdateSharedSuppliers();
    EXPECT_FLOAT_EQ(0.0f, hungry.GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_FALSE(hungry.HasBuff(KVEntityBuff::kGatherSupply));
    EXPECT_EQ(std::vector<KVCmdObject*>{&hungry}, world.events->unpaid);
    hungry.SetOwnFaction(1);
    kvworldtest::SetFrameAge(hungry, 0.1f);
    hungry.UpdateSharedSuppliers();
    EXPECT_EQ(1u, world.events->unpaid.size()) << "only the player's brigades raise the alert";
}

}  // namespace

namespace {

// Friends that come into reach after they joined the patches (moved, or their footprint grown) are
// found, one that walked out is not, and of more than 32 in reach the 32 shared with are the
// first in the patches' order (the newest observer first), wherever each stands.
TEST(brigadesupplies, NeighboursAreFoundWhereTheyStandNowAndTakenInTheObserversOrder) {
    kvworldtest::TestBuffType gatherSupply{KVEntityBuff::kGatherSupply, 1.0f};  // outlives the buffs
    SharingWorld world;
    LiveBrigade& brigade = world.Place(world.eaters, 10.0f);
    LiveBrigade& walker = world.Place(world.eaters, 90.0f);
    walker.PlaceAt(RV3Vector(60.0f, 8.0f));
    LiveBrigade& grower = world.Place(world.eaters, 90.0f);
    grower.PlaceAt(RV3Vector(5.0f, 30.0f));
    LiveBrigade& leaver = world.Place(world.eaters, 90.0f);
    kvworldtest::SetFrameAge(brigade, 0.01f);
    brigade.UpdateSharedSuppliers();
    EXPECT_LT(leaver.GetCargo(KVCmdObject::kCargoSupplies), 90.0f) << "in reach where it joined";
    EXPECT_FLOAT_EQ(90.0f, walker.GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_FLOAT_EQ(90.0f, grower.GetCargo(KVCmdObject::kCargoSupplies));

    // Supplies are put back to their starting values before the second run, so a drop below 90 can
    // come from that run alone.
    for (LiveBrigade* friendly : {&walker, &grower, &leaver}) friendly->SetSupplyTo(90.0f);
    brigade.SetSupplyTo(10.0f);
    walker.PlaceAt(RV3Vector(6.0f, 8.5f));
    // The grower stands 22 units from the brigade, so a radius of 22 just brings its footprint to
    // the brigade's centre without a move.
    grower.SetRadius(22.0f);
    leaver.PlaceAt(RV3Vector(-60.0f, 8.0f));
    kvworldtest::SetFrameAge(brigade, 0.01f);
    brigade.UpdateSharedSuppliers();
    EXPECT_LT(walker.GetCargo(KVCmdObject::kCargoSupplies), 90.0f) << "walked into reach";
    EXPECT_LT(grower.GetCargo(KVCmdObject::kCargoSupplies), 90.0f) << "its footprint reaches now";
    EXPECT_FLOAT_EQ(90.0f, leaver.GetCargo(KVCmdObject::kCargoSupplies)) << "walked out of reach";

    // 40 more, scattered over cells of the index in reach; the newest 32 share, the walker and
    // the grower (older than all of them) wait.
    std::vector<LiveBrigade*> crowd;
    // The remainders spread the crowd up to 1.8 units along x and 1.5 along y around (5, 8), in an
    // order unrelated to distance. Sharing by nearness would then pick others than the newest 32,
    // which are the numbers 8 to 39.
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(&world.Place(world.eaters, 90.0f));
        crowd.back()->PlaceAt(RV3Vector(5.0f + 0.3f * static_cast<float>((i * 7) % 13 - 6),
                                        8.0f + 0.3f * static_cast<float>((i * 5) % 11 - 5)));
    }
    for (LiveBrigade* friendly : {&walker, &grower}) friendly->SetSupplyTo(90.0f);
    brigade.SetSupplyTo(10.0f);
    kvworldtest::SetFrameAge(brigade, 0.01f);
    brigade.UpdateSharedSuppliers();
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(i >= 8, crowd[i]->GetCargo(KVCmdObject::kCargoSupplies) < 90.0f) << "crowd brigade " << i;
    EXPECT_FLOAT_EQ(90.0f, walker.GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_FLOAT_EQ(90.0f, grower.GetCargo(KVCmdObject::kCargoSupplies));
}

}  // namespace

namespace {

// Behind forty sharers in the patches' order, every source in reach is still drawn from, whether it
// was one as it joined the patches or became one since; a brigade that stopped being a source waits
// among the sharers past the 32nd, and the debug log says that some wait only when some do.
TEST(brigadesupplies, SourcesBehindTheThirtySecondSharerAreDrawnFromAsTheirRoleIsNow) {
    kvworldtest::TestBuffType gatherSupply{KVEntityBuff::kGatherSupply, 1.0f};  // outlives the buffs
    using Captive = KVBrigade::BrigadeCaptiveState;
    // Capturing is a global switch, so the test turns it off again at its end. Clearing the text
    // after the setup leaves just the lines of the update to be counted.
    plat::CaptureDebugOutput(true);
    SharingWorld world;
    LiveBrigade& brigade = world.Place(world.eaters, 10.0f);
    // These three are placed before the crowd and so come behind all forty in the order. With the
    // freed brigade there are 41 sharers: 32 take part, and the 9 who wait are the oldest 8 of the
    // crowd and the freed one. The cart and the slaves are sources, outside that limit, and give
    // 10 each.
    LiveBrigade& cart = world.Place(world.carts, 20.0f);
    LiveBrigade& enslaved = world.Place(world.eaters, 20.0f);
    enslaved.SetCaptive(Captive::Slave);
    LiveBrigade& freed = world.Place(world.eaters, 20.0f);
    freed.SetCaptive(Captive::Slave);
    freed.SetCaptive(Captive::Normal);
    std::vector<LiveBrigade*> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back(&world.Place(world.eaters, 90.0f));
    plat::ClearCapturedDebugOutput();
    kvworldtest::SetFrameAge(brigade, 0.01f);
    brigade.UpdateSharedSuppliers();
    EXPECT_FLOAT_EQ(10.0f, cart.GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_FLOAT_EQ(10.0f, enslaved.GetCargo(KVCmdObject::kCargoSupplies)) << "a slave since it joined";
    EXPECT_FLOAT_EQ(20.0f, freed.GetCargo(KVCmdObject::kCargoSupplies)) << "a sharer again, past the 32nd";
    int untouched = 0;
    for (const LiveBrigade* sharer : crowd) untouched += sharer->GetCargo(KVCmdObject::kCargoSupplies) == 90.0f;
    EXPECT_EQ(8, untouched);
    auto waitLines = [] {
        int lines = 0;
        for (const std::string& text : plat::CapturedDebugOutput()) lines += text.find("more wait") != std::string::npos;
        return lines;
    };
    EXPECT_EQ(1, waitLines());

    // Both patches must drop the 32 brigades, as one registration would be enough for them to be
    // found. Eight of the crowd and the freed brigade remain.
    for (std::size_t i = 8; i < crowd.size(); ++i) world.patches[0]->RemoveObserver(crowd[i]);
    for (std::size_t i = 8; i < crowd.size(); ++i) world.patches[1]->RemoveObserver(crowd[i]);
    plat::ClearCapturedDebugOutput();
    kvworldtest::SetFrameAge(brigade, 0.01f);
    brigade.UpdateSharedSuppliers();
    // The check asks merely that the amount changed, whichever way the supplies moved between the
    // two brigades.
    EXPECT_NE(20.0f, freed.GetCargo(KVCmdObject::kCargoSupplies)) << "among the first 32 now";
    EXPECT_EQ(0, waitLines()) << "nine sharers: nobody waits";
    plat::CaptureDebugOutput(false);
}

}  // namespace
