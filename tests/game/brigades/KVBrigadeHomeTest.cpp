/*
 * Checks how a brigade moves its home between cities, and also its damage credits, the release of
 * its units and the search for the carried brigade that holds a unit. The fixture sets up a test
 * game whose quest manager writes down each change of home offered to it. Tests add brigades and
 * cities under fixed IDs, call ChangeHome, and compare IDs on both sides of the link: the city's
 * list and the brigade's own home. The quest manager is installed before any test body runs, so no
 * change goes unheard.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../session/SessionTestKinds.h"
#include "BrigadeHelperTestSupport.h"
#include "game/nav/KVCollisionManager.h"
#include "game/nav/KVCollisionSystem.h"

namespace {

using kvhelpertest::HelperBrigade;
using kvhelpertest::HelperType;
using kvworldtest::ThrownMessage;
using Captive = KVBrigade::BrigadeCaptiveState;

// Hears every change of home offered to the change-home subtasks.
struct HomeQuests : kvworldtest::TestQuestManager {
    void NotifyChangeHomeSubTasks(KVCmdObject& home, KVBrigade& brigade) override {
        // Each pair is the home's ID and then the brigade's ID, in the order of the calls.
        offers.emplace_back(home.GetID(), brigade.GetID());
    }
    std::vector<std::pair<uint32_t, uint32_t>> offers;
};

class BrigadeHomeTest : public ::testing::Test {
protected:
    BrigadeHomeTest() {
        auto owned = std::make_unique<HomeQuests>();
        // Ownership passes to the game on the next line, so this plain pointer is how the tests
        // still reach the recorder.
        quests = owned.get();
        host.game.SetQuestManager(std::move(owned));
    }
    // Brigades and cities share the default faction 1, so a change of home is refused over
    // factions only where a test asks for it.
    HelperBrigade& Add(uint32_t id, HelperType& type, int32_t faction = 1) {
        HelperBrigade& b = brigades.Add(id, type);
        b.SetOwnFaction(faction);
        return b;
    }
    sessiontest::TestCity& AddCity(uint32_t id, int32_t faction = 1) {
        auto* city = new sessiontest::TestCity(&host.app);
        city->SetID(id);
        city->SetOwnFaction(faction);
        host.game.GetCities().Insert(city);
        return *city;
    }
    // The IDs of the city's home brigades, in order.
    static std::vector<uint32_t> HomeIds(const KVCity& city) {
        std::vector<uint32_t> ids;
        // An entry whose reference is no longer valid shows up as 0 instead of being followed.
        for (const KVCity::BrigadeRef& ref : city.GetHomeBrigades()) ids.push_back(ref.IsValid() ? ref->GetID() : 0);
        return ids;
    }
    static uint32_t HomeId(const KVBrigade& b) { return b.GetHome().IsValid() ? b.GetHome()->GetID() : 0; }

    // Member order matters: the types are built first and destroyed last, so they outlast the
    // brigades made from them, and the brigade helper is built from the game above it.
    HelperType                foot, ship, rooted, kept;
    kvworldtest::TestApp      host;
    kvhelpertest::HelperWorld brigades{host.game};
    HomeQuests*               quests = nullptr;
};

TEST_F(BrigadeHomeTest, DamageCreditIsSummedPerAttackerInOrderOfFirstHit) {
    HelperBrigade& struck = Add(1, foot);
    HelperBrigade& a = Add(2, foot);
    HelperBrigade& b = Add(3, foot);
    struck.AddDamageCredit(&a, 5.0f, 1.0f);
    struck.AddDamageCredit(&b, 1.0f, 1.5f);
    // The second hit by the same attacker adds to its entry, 5 + 3 = 8, and moves the day to 2.0.
    // It keeps its first place, though the other attacker struck in between.
    struck.AddDamageCredit(&a, 3.0f, 2.0f);
    ASSERT_EQ(struck.GetDamageCredits().size(), 2u);
    const KVBrigade::DamageContributor& first = struck.GetDamageCredits().front();
    EXPECT_EQ(first.brigade.Get(), &a);
    EXPECT_FLOAT_EQ(first.weight, 8.0f);
    EXPECT_FLOAT_EQ(first.day, 2.0f) << "the day of the later hit";
    EXPECT_EQ(struck.GetDamageCredits().back().brigade.Get(), &b);
}

TEST_F(BrigadeHomeTest, AChangeOfHomeIsRefusedByFactionTypeCoastOrState) {
    ship.SetFlag("waterunit", true);
    rooted.SetFlag("canchangehome", false);
    sessiontest::TestCity& inland = AddCity(50);
    inland.SetCoastal(false);
    sessiontest::TestCity& foreign = AddCity(51, 2);
    struct Case {
        const char*            name;
        HelperType*            type;
        Captive                state;
        sessiontest::TestCity* city;
    };
    for (const Case& c : {Case{"another faction's city", &foot, Captive::Normal, &foreign},
                          Case{"a type that keeps its home", &rooted, Captive::Normal, &inland},
                          Case{"a ship and an inland city", &ship, Captive::Normal, &inland},
                          Case{"routing", &foot, Captive::Routing, &inland},
                          Case{"surrendered", &foot, Captive::Surrendered, &inland}}) {
        SCOPED_TRACE(c.name);
        HelperBrigade& b = Add(1, *c.type);
        b.SetCaptive(c.state);
        b.ChangeHome(*c.city);
        EXPECT_EQ(HomeId(b), 0u);
        EXPECT_TRUE(c.city->GetHomeBrigades().empty());
        // Every case reuses ID 1, so the brigade of one case must be gone before the next is
        // added.
        brigades.Clear();
    }
    // The same city refused a brigade of this type above. Only the coast has changed, so the coast
    // was the reason.
    inland.SetCoastal(true);
    HelperBrigade& galley = Add(2, ship);
    galley.ChangeHome(inland);
    EXPECT_EQ(HomeId(galley), 50u) << "a coastal city takes a ship";
}

TEST_F(BrigadeHomeTest, TheNewHomeListsTheBrigadeAndTheOldOneForgetsIt) {
    sessiontest::TestCity& thebes = AddCity(50);
    sessiontest::TestCity& argos = AddCity(51);
    // This is the number the city hands to the next brigade that takes it as home; it is checked
    // on the brigade below.
    argos.nextBrigadeNumber = 7;
    HelperBrigade& first = Add(1, foot);
    HelperBrigade& second = Add(2, foot);
    first.ChangeHome(thebes);
    second.ChangeHome(thebes);
    EXPECT_EQ(HomeIds(thebes), (std::vector<uint32_t>{1, 2}));
    // A path and a cost are set so that their reset can be seen: changing home empties the path
    // and puts the cost back to -1.
    first.SetHomePath(brigades.Ref(second), 12.0f);

    first.ChangeHome(thebes);
    EXPECT_EQ(HomeIds(thebes), (std::vector<uint32_t>{2, 1})) << "the same home again moves it to the end";
    EXPECT_TRUE(first.HomePath().empty());
    EXPECT_EQ(first.HomePathCost(), -1.0f);

    first.ChangeHome(argos);
    EXPECT_EQ(HomeIds(thebes), (std::vector<uint32_t>{2}));
    EXPECT_EQ(HomeIds(argos), (std::vector<uint32_t>{1}));
    EXPECT_EQ(HomeId(first), 51u);
    EXPECT_EQ(first.GetHomeCityNumber(), 7);
    // Every accepted change is offered to the quests, including the one to the home the brigade
    // already had.
    EXPECT_EQ(quests->offers, (std::vector<std::pair<uint32_t, uint32_t>>{{50, 1}, {50, 2}, {50, 1}, {51, 1}}));

    kept.SetFlag("disbandable", false);
    HelperBrigade& guard = Add(3, kept);
    // The city would now refuse to give a number, so the change can only succeed if no number is
    // asked for.
    argos.numberRefusal = "Brigade number exceeds maximum";
    guard.ChangeHome(argos);
    EXPECT_EQ(HomeId(guard), 51u) << "a brigade that cannot be disbanded takes no number";
}

// A number the new city cannot give leaves the brigade where it was: listed by its old home, in
// its old place, and linked to it.
TEST_F(BrigadeHomeTest, ARefusedNumberLeavesTheBrigadeAtItsOldHome) {
    sessiontest::TestCity& thebes = AddCity(50);
    sessiontest::TestCity& argos = AddCity(51);
    for (uint32_t id : {1u, 2u, 3u}) Add(id, foot).ChangeHome(thebes);
    // The middle one of three is used because a brigade taken out and added again would end up
    // last, giving 1, 3, 2.
    auto&          middle = dynamic_cast<HelperBrigade&>(*host.game.FindCmdObject(2).Get());
    argos.numberRefusal = "Brigade number exceeds maximum";
    EXPECT_EQ(ThrownMessage([&] { middle.ChangeHome(argos); }), "Brigade number exceeds maximum");
    EXPECT_EQ(HomeIds(thebes), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(argos.GetHomeBrigades().empty());
    EXPECT_EQ(HomeId(middle), 50u);
    EXPECT_TRUE(middle.HomePath().empty()) << "the path home waits for the next search";
}

TEST_F(BrigadeHomeTest, ReleasedUnitsAreDestroyedAndTheCollisionSystemLetGo) {
    HelperBrigade& b = Add(1, foot);
    HelperBrigade& other = Add(2, foot);
    KVEntityUnit&  own = b.AddUnitAt(RV3Vector());
    auto           towed = host.game.AddUnit(std::make_unique<KVEntityUnit>(&host.app, nullptr));
    own.linkedUnits.push_back({towed, nullptr});
    b.AddUnitAt(RV3Vector());
    KVEntityUnit& lent = other.AddUnitAt(RV3Vector());
    // The list of this brigade now also names a unit that belongs to the other one. The release
    // must drop that entry without destroying the unit.
    b.Units().push_back({nullptr, lent.gameListEntry});
    // The four are the brigade's two units, the one linked to the first of them, and the other
    // brigade's unit. The first three go with the release.
    ASSERT_EQ(host.game.GetUnits().Size(), 4u);
    b.SetCollisionSystemForTest(host.game.GetCollisionManager()->CreateSystem());

    b.ReleaseUnits();
    EXPECT_EQ(b.GetUnitCount(), 0u);
    EXPECT_TRUE(b.GetUnits().empty());
    EXPECT_EQ(host.game.GetUnits().Size(), 1u) << "only the other brigade's unit stays";
    EXPECT_EQ(lent.brigade.Get(), &other);
    // The qualified name calls the base class's own version, whatever a derived class may
    // override.
    EXPECT_EQ(b.KVBrigade::GetCollisionSystem(), nullptr) << "released and updated away";
    EXPECT_EQ(host.game.GetCollisionManager()->GetSystems().Size(), 0u);
}

TEST_F(BrigadeHomeTest, TheCarrierOfAUnitIsFoundAmongCachedCarriedBrigades) {
    ship.SetFlag("carrytroops", true);
    ship.SetFlag("waterunit", true);
    HelperBrigade& galley = Add(1, ship);
    HelperBrigade& idle = Add(2, foot);
    HelperBrigade& holder = Add(3, foot);
    KVEntityUnit&  unit = holder.AddUnitAt(RV3Vector());
    galley.AddContained(brigades.Ref(holder));
    EXPECT_EQ(galley.FindContainedBrigadeByUnit(unit), &holder);
    KVEntityUnit& stranger = Add(4, foot).AddUnitAt(RV3Vector());
    EXPECT_EQ(galley.FindContainedBrigadeByUnit(stranger), nullptr);

    // The holder is taken out and put back so that the brigade without units comes before it. The
    // search goes in order and throws on reaching that one, although the holder behind it has the
    // unit.
    galley.RemoveContained(3);
    galley.AddContained(brigades.Ref(idle));
    galley.AddContained(brigades.Ref(holder));
    EXPECT_EQ(ThrownMessage([&] { galley.FindContainedBrigadeByUnit(unit); }),
              "Cannot find subgroup by unit when the brigade is not cached.")
        << "an uncached brigade before the holder";
}

}  // namespace
