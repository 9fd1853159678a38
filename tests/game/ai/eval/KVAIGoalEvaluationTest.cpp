// What a goal's targets are worth, recruiting for a force role, the first contact along a path
// and the threat held inside an object, on the synthetic session.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <list>
#include <memory>
#include <string>

#include "../../brigades/BrigadeHelperTestSupport.h"
#include "../../session/SyntheticSession.h"
#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityFort.h"
#include "game/cities/KVEntityMine.h"
#include "game/cities/KVEntityOutpost.h"
#include "game/cities/KVEntityShrine.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldRules.h"
#include "rv3/2d/RV3LineSegment.h"

namespace kvaievaltest {

using kvticktest::TickBrigade;
using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;
using POIRef = KVAIGoal::POIRef;

// A brigade type whose role values, recruit cost and unit count a test sets; a city makes its
// brigades.
struct RecruitType : kvticktest::TickBrigadeType {
    // The app is kept because CreateInstance needs it for each brigade it makes.
    RecruitType(RV3App* app, Subclass subclass, float melee) : TickBrigadeType(subclass, melee), app(app) {}
    // The brigade starts with the type's base unit count, so Units must be called before a city
    // recruits from the type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<kvhelpertest::HelperBrigade>(app, this, GetBaseUnitCount());
    }
    // The call to at() throws for a role outside the score table. Returning the type lets a test
    // chain Units and Role.
    RecruitType& Role(int32_t role, float value) {
        m_aiRoleScores.at(static_cast<std::size_t>(role)) = value;
        return *this;
    }
    // Sets both parts of a recruiting price: 40 units at 2 recruits a man make a batch of 10 men
    // cost 20.
    RecruitType& Units(uint32_t units, float recruitsPerMan = 1.0f) {
        SetBaseUnits(units);
        SetConstant(kRecruitsPerMan, recruitsPerMan);
        return *this;
    }
    void SetThreatClass(ThreatClass threat) { m_definition.threatclass = threat; }
    void SetCarriesTroops(bool on) { m_definition.carrytroops = on; }
    RV3App* app;
};

// KVWorldObject is a virtual base, so the most derived class has to construct it itself. The same
// holds for the other kinds below.
struct Farm : kvworldtest::KindAnswers<KVEntityFarm> {
    explicit Farm(RV3App* app) : KVWorldObject(app), KindAnswers<KVEntityFarm>(app) {}
    std::wstring GetKindName() const override { return L"farm"; }
};
struct Shrine : kvworldtest::KindAnswers<KVEntityShrine> {
    explicit Shrine(RV3App* app) : KVWorldObject(app), KindAnswers<KVEntityShrine>(app) {}
};
struct Outpost : kvworldtest::KindAnswers<KVEntityOutpost> {
    explicit Outpost(RV3App* app) : KVWorldObject(app), KindAnswers<KVEntityOutpost>(app) {}
};
struct Fort : kvworldtest::KindAnswers<KVEntityFort> {
    explicit Fort(RV3App* app) : KVWorldObject(app), KindAnswers<KVEntityFort>(app) {}
};
struct Mine : kvworldtest::KindAnswers<KVEntityMine> {
    Mine(RV3App* app, KVEntityMineType* type) : KVWorldObject(app), KindAnswers<KVEntityMine>(app, type) {}
};

// A trade route that was interrupted just now.
struct CutRoute : kvsynth::Route {
    using Route::Route;
    bool IsRecentlyInterrupted() const override { return true; }
};

// The synthetic land of 4 patches a side, three factions; the goal's faction is faction 1 and its
// constants table holds i at entry i.
class AIEvaluationTest : public testing::Test {
protected:
    AIEvaluationTest() {
        // With entry i holding i, an expected value shows which constant was used: 17 can be
        // traced to entry 17. Expected numbers in the tests below rest on this.
        for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(i);
        faction.SetIndex(1);
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        goal = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalRaid);
        goal->constants = table.data();
        KVTuning tuning = session.game.GetTuning();
        // One unit eats 1 a day, so a brigade's daily need equals its unit count. The farm rates
        // are the same in all four seasons, which keeps yields independent of the calendar.
        tuning.unitSupplyConsumption = 1.0f;
        tuning.winterFarmRate = tuning.springFarmRate = tuning.summerFarmRate = tuning.fallFarmRate = 30.0f;
        session.game.SetTuning(tuning);
        fasting.SetConsumesSupplies(false);
        // This brigade of the goal's own faction is the acting side in the steps that Value and
        // Supply build. Its point is made last, once the goal and the session are set up.
        TickBrigade& own = Brigade(soldiers, 1);
        front = Point(own);
    }
    // The body runs before any member is destroyed, so the kept objects go while the goal's
    // faction, the plans and the session still stand.
    ~AIEvaluationTest() override { extra.Clear(); }

    // Morale 1 makes a brigade of an armed type count as fighting. Tests that need another unit
    // count, morale or captive state set it afterwards.
    TickBrigade& Brigade(kvticktest::TickBrigadeType& type, int32_t owner, const RV3Vector& at = {5.0f, 5.0f}) {
        TickBrigade& brigade = session.AddBrigade(type, at, owner);
        brigade.SetMorale(1.0f);
        brigade.SetUnitCount(20);
        brigade.capacity = 200.0f;
        return brigade;
    }
    // An object of the test's own, kept by the fixture.
    template <class T>
    T& Keep(T* object, int32_t owner = 2) {
        // The id must be there before Point is called, since points are looked up by it. The owner
        // defaults to faction 2, which is not the goal's.
        object->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        object->SetOwnFaction(owner);
        extra.PushBack(object);
        return *object;
    }
    // A brigade hands out its own tracked reference. Other objects fill in the one passed to them.
    static KVCmdObject::Ref RefOf(KVCmdObject& object) {
        if (auto* brigade = dynamic_cast<TickBrigade*>(&object)) return KVCmdObject::Ref(brigade->Self());
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        return ref;
    }
    KVCmdObject::Ref KeptRef(KVCmdObject& object) {
        // Objects kept by the fixture are referred to through their place in its own list, found
        // by address. Anything else, such as a city or brigade of the session, falls through to
        // RefOf.
        for (auto it = extra.Begin(); it.IsValid(); ++it)
            if (it.Get() == &object) return KVCmdObject::Ref(it);
        return RefOf(object);
    }
    // The goal's point of the object (one for each object).
    POIRef Point(KVCmdObject& object) {
        // Without this lookup a second call for the same object would insert a second point for
        // it, and tests do call Point repeatedly on one object.
        if (const POIRef known = goal->FindPOI(object.GetID()); known.IsValid()) return known;
        auto* poi = new KVAIPointOfInterest(goal, KeptRef(object), object.GetPosition(),
                                            session.RegionUnder(object.GetPosition()), false);
        return goal->InsertPOI(poi, true);
    }
    float Value(KVCmdObject& target, int32_t kind = KVEntityCommandType::kAttack, float margin = 0.0f) {
        const KVAISubPlan step(front, Point(target), nullptr, false, 0.0f);
        return goal->GetTargetValue(step, kind, margin);
    }
    // With no agents given, the front brigade alone is the group. A test that passes a list names
    // the front brigade in it too, as a member of the group.
    float Supply(KVCmdObject& target, const std::list<POIRef>& agents = {}) {
        const KVAISubPlan step(front, agents, Point(target), nullptr, false, 0.0f);
        return goal->GetSupplyValue(step);
    }
    // The cast holds because front is the point of the TickBrigade made in the constructor.
    TickBrigade& FrontBrigade() { return static_cast<TickBrigade&>(*front->GetBrigade()); }

    // The goal keeps a bare pointer into this table, so the table has to stay in place while the
    // goal is used.
    std::array<float, KVAIConstants::kMaxLength> table{};
    // Before the session, whose brigades go first.
    kvticktest::TickBrigadeType      soldiers{Subclass::None, 1.0f};
    // Melee 0 makes brigades that count as unarmed: a path passes them without contact.
    kvticktest::TickBrigadeType      unarmed{Subclass::None, 0.0f};
    // The constructor turns off this type's eating, which gives groups a daily need of 0.
    kvticktest::TickBrigadeType      fasting{Subclass::None, 1.0f};
    KVEntityMineType                 mineType{nullptr, nullptr};
    // The tests' own types; they outlive the session's brigades.
    std::deque<RecruitType>          kinds;
    kvsynth::SyntheticSession        session{{.patches = 4, .factions = 3, .playerFaction = 0}};
    RV3PtrList<KVCmdObject>          extra;
    KVAIPlanManager                  plans{&session.app};
    RecruitType& Kind(Subclass subclass = Subclass::None, float melee = 1.0f) {
        // The container is a deque because adding at its end leaves references to earlier elements
        // valid. Tests hold several of these types at once, and a vector could move them.
        kinds.emplace_back(&session.app, subclass, melee);
        return kinds.back();
    }
    kvworldtest::TestFactionType     type{"athens"};
    kvworldtest::TestFaction         faction{&type};
    kvaitest::KindGoal*              goal = nullptr;
    POIRef                           front;
};

}  // namespace kvaievaltest

using namespace kvaievaltest;

TEST_F(AIEvaluationTest, ABrigadeIsWorthWhatItsStateAndKindMake) {
    RecruitType &workers = Kind(Subclass::Worker, 0.0f), &migrants = Kind(Subclass::Migrant, 0.0f),
                &escorts = Kind(Subclass::Escort), &sheep = Kind(Subclass::Sheep, 0.0f),
                &caravans = Kind(Subclass::Caravan, 0.0f);
    const auto with = [&](kvticktest::TickBrigadeType& kind, uint32_t units, Captive captive) -> TickBrigade& {
        TickBrigade& brigade = Brigade(kind, 2);
        brigade.SetUnitCount(units);
        brigade.SetCaptive(captive);
        return brigade;
    };
    kvsynth::City& a = *session.cities[0];
    kvsynth::City& b = *session.cities[1];
    // Overrides the answer about a recent interruption, so the caravan on it can be compared with
    // one on an ordinary session route.
    auto* cut = new CutRoute(&session.app, a, b, false);
    const RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> cutRef = session.game.AddTradeRoute(cut);
    RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> openRef;
    // SetTradeRoute takes a tracked iterator, while the session's list of routes gives a pointer,
    // so the matching list entry is searched for.
    for (auto it = session.game.GetTradeRoutes().Begin(); it.IsValid(); ++it)
        if (it.Get() == session.allRoutes.front()) openRef = it;
    TickBrigade& onOpenRoute = with(caravans, 10, Captive::Normal);
    onOpenRoute.SetTradeRoute(openRef);
    TickBrigade& onCutRoute = with(caravans, 10, Captive::Normal);
    onCutRoute.SetTradeRoute(cutRef);

    // The worth of surrendered men follows a logistic curve: 10 units give exponent 0 and so 0.5,
    // 20 units give exponent -10 and so about 0.99995.
    const float half = 1.0f / (1.0f + std::exp(0.0f)), nearlyOne = 1.0f / (1.0f + std::exp(-10.0f));
    // Expected values are table entries times a factor. Ten surrendered men give (0.5 + 0.2) * 17
    // = 11.9 and twenty about 20.4. State can outrank kind: enslaved soldiers are worth the 13 of
    // workers, routing ones 18. A caravan whose route is cut or missing keeps a quarter, 15 * 0.25
    // = 3.75.
    const struct {
        const char*  what;
        TickBrigade& target;
        float        value;
    } cases[] = {
        {"10 surrendered", with(soldiers, 10, Captive::Surrendered), (half + 0.2f) * 17.0f},
        {"20 surrendered", with(soldiers, 20, Captive::Surrendered), (nearlyOne + 0.2f) * 17.0f},
        {"routing", with(soldiers, 10, Captive::Routing), 18.0f},
        {"workers", with(workers, 10, Captive::Normal), 13.0f},
        {"slaves", with(soldiers, 10, Captive::Slave), 13.0f},
        {"migrants", with(migrants, 10, Captive::Normal), 14.0f},
        {"an escort", with(escorts, 10, Captive::Normal), 10.0f},
        {"sheep", with(sheep, 10, Captive::Normal), 1.0f},
        {"soldiers", with(soldiers, 10, Captive::Normal), 1.0f},
        {"a caravan on a running route", onOpenRoute, 15.0f},
        {"a caravan on a cut route", onCutRoute, 15.0f * 0.25f},
        {"a caravan without a route", with(caravans, 10, Captive::Normal), 15.0f * 0.25f},
    };
    for (const auto& c : cases) EXPECT_NEAR(Value(c.target), c.value, 1e-4f) << c.what;
    EXPECT_NEAR(half, 0.5f, 1e-6f);

    // The routing brigade was worth 18 just above, so the 0 comes from the missing table. The
    // pointer is not put back, so this check has to stay last.
    goal->constants = nullptr;
    EXPECT_EQ(Value(cases[2].target), 0.0f) << "without constants";
}

TEST_F(AIEvaluationTest, PlacesAreWorthTheirKindsValueByCommandAndState) {
    Farm& farm = Keep(new Farm(&session.app));
    Farm& burning = Keep(new Farm(&session.app));
    // The second level is the fire still burning, the first the damage already done. Either one
    // rules out a further burning, as the cases below show.
    burning.SetBurnLevels(0.0f, 1.0f);
    Farm& burnt = Keep(new Farm(&session.app));
    burnt.SetBurnLevels(0.8f, 0.0f);
    Shrine& shrine = Keep(new Shrine(&session.app));
    Outpost& outpost = Keep(new Outpost(&session.app));
    // The half-full case depends on this capacity: 20 miners of 40 give a share of 0.5.
    ASSERT_EQ(mineType.GetUnitCapacity(), 40);
    Mine& mine = Keep(new Mine(&session.app, &mineType));
    TickBrigade& miners = Brigade(soldiers, 2);
    miners.SetUnitCount(20);
    mine.AddContained(RefOf(miners));
    // A mine without a type has no capacity to divide by, and its worth must come out as 0.
    Mine& untyped = Keep(new Mine(&session.app, nullptr));
    kvsynth::City& open = *session.cities[0];
    open.SetWalls(0.0f);
    kvsynth::City& strong = *session.cities[1];
    strong.SetWalls(1.0f);
    strong.SetHitPoints(200.0f);
    kvsynth::City& breached = *session.cities[2];
    breached.SetWalls(1.0f);
    // Against the city of 200 hit points, which is worth nothing, half the points open up a factor
    // of 0.5. Finished walls cost a further quarter: 23 * 0.5 * 0.75 = 8.625.
    breached.SetHitPoints(100.0f);

    const int32_t pickup = KVEntityCommandType::kPickupCargo, burn = KVEntityCommandType::kBurnCrops,
                  attack = KVEntityCommandType::kAttack;
    // The command matters for farms: a burning farm is worth nothing to burn but keeps its 21 for
    // an attack. The shrine cases pin the edge of the margin: -4.9 still gives the full 19, while
    // exactly -5 already drops to a quarter, 4.75.
    const struct {
        const char*  what;
        KVCmdObject& target;
        int32_t      kind;
        float        margin;
        float        value;
    } cases[] = {
        {"a farm to pick up from", farm, pickup, 0.0f, 0.0f},
        {"a farm to burn", farm, burn, 0.0f, 21.0f},
        {"a burning farm to burn", burning, burn, 0.0f, 0.0f},
        {"a burnt-out farm to burn", burnt, burn, 0.0f, 0.0f},
        {"a burning farm otherwise", burning, attack, 0.0f, 21.0f},
        {"a shrine within the margin", shrine, attack, -4.9f, 19.0f},
        {"a shrine beyond it", shrine, attack, -5.0f, 19.0f * 0.25f},
        {"a mine half full", mine, attack, 0.0f, 20.0f * 0.5f},
        {"a mine of no capacity", untyped, attack, 0.0f, 0.0f},
        {"a fort", Keep(new Fort(&session.app)), attack, 0.0f, 0.0f},
        {"a city without walls", open, attack, 0.0f, 23.0f},
        {"a walled city of 200 hit points", strong, attack, 0.0f, 0.0f},
        {"a walled city of 100", breached, attack, 0.0f, 23.0f * 0.5f * 0.75f},
        {"an outpost", outpost, attack, 0.0f, 22.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(Value(c.target, c.kind, c.margin), c.value, 1e-4f) << c.what;
}

TEST_F(AIEvaluationTest, ATargetIsWorthSuppliesByTheShareOfTheGroupsRoomItFills) {
    TickBrigade& own = FrontBrigade();  // 20 units eating 1 a day each: room for 200, holding 50
    // Empties the group's stores, so that its whole room of 200 is free and a target's supplies
    // can be read directly as a share of it.
    own.RemoveCargo(KVCmdObject::kCargoSupplies, 50.0f);
    RecruitType& carts = Kind(Subclass::Caravan, 0.0f);
    TickBrigade& wagons = Brigade(carts, 2);
    wagons.AddCargo(KVCmdObject::kCargoSupplies, 50.0f);  // 100 held
    TickBrigade& fighters = Brigade(soldiers, 2);
    fighters.AddCargo(KVCmdObject::kCargoSupplies, 50.0f);
    TickBrigade& fewWagons = Brigade(carts, 2);
    fewWagons.RemoveCargo(KVCmdObject::kCargoSupplies, 10.0f);  // 40 held
    // A share of 0.2 is worth 0 and a share of 0.5 the full 10, in a straight line between them.
    // Here 100 / 200 = 0.5 gives (0.5 - 0.2) / 0.3 * 10 = 10, and the 40 held by the next brigade
    // give exactly the lower end.
    EXPECT_FLOAT_EQ(Supply(wagons), 10.0f) << "half the room, taken from a non-combatant";
    EXPECT_NEAR(Supply(fewWagons), (0.2f - 0.2f) / 0.3f * 10.0f, 1e-5f);
    EXPECT_EQ(Supply(fighters), 0.0f) << "fighting men give nothing";
    TickBrigade& empty = Brigade(carts, 2);
    empty.RemoveCargo(KVCmdObject::kCargoSupplies, 50.0f);
    EXPECT_EQ(Supply(empty), 0.0f) << "a target without supplies";

    // A second member adds its room and its need.
    TickBrigade& mate = Brigade(soldiers, 1);
    // The new member is emptied as well, so the room doubles to 400 and the same 100 are a share
    // of 0.25: (0.25 - 0.2) / 0.3 * 10, about 1.67.
    mate.RemoveCargo(KVCmdObject::kCargoSupplies, 50.0f);
    EXPECT_NEAR(Supply(wagons, {Point(mate), front}), (100.0f / 400.0f - 0.2f) / 0.3f * 10.0f, 1e-5f);

    // Leaves 0.5 of the 200 free, which is below the limit of 1. The same amount is taken out
    // again below because the later cases need the room empty.
    own.AddCargo(KVCmdObject::kCargoSupplies, 199.5f);
    EXPECT_EQ(Supply(wagons), 0.0f) << "a group with less than 1 of room";
    own.RemoveCargo(KVCmdObject::kCargoSupplies, 199.5f);

    // The forts and cities: a fort of the goal's faction, a city of another unless walled.
    Fort& ownFort = Keep(new Fort(&session.app), 1);
    ownFort.AddCargo(KVCmdObject::kCargoSupplies, 100.0f);
    Fort& otherFort = Keep(new Fort(&session.app), 2);
    otherFort.AddCargo(KVCmdObject::kCargoSupplies, 100.0f);
    kvsynth::City& city = *session.cities[2];
    city.SetOwnFaction(2);
    city.AddCargo(KVCmdObject::kCargoSupplies, 100.0f);
    EXPECT_FLOAT_EQ(Supply(ownFort), 10.0f);
    EXPECT_EQ(Supply(otherFort), 0.0f);
    // Half-built walls do not close a city off. At 1.0 they do, unless the city belongs to the
    // goal's faction, as the next checks show by changing one thing at a time.
    city.SetWalls(0.5f);
    EXPECT_FLOAT_EQ(Supply(city), 10.0f) << "walls not finished";
    city.SetWalls(1.0f);
    EXPECT_EQ(Supply(city), 0.0f) << "walled and another's";
    city.SetOwnFaction(1);
    EXPECT_FLOAT_EQ(Supply(city), 10.0f) << "walled and the goal's";

    // A farm adds what it yields a day beyond the group's need (20) and 2.
    Farm& farm = Keep(new Farm(&session.app));
    farm.AddCargo(KVCmdObject::kCargoSupplies, 100.0f);
    // The yield is read from the farm instead of being written as a number, so the expected value
    // follows the fixture's rates.
    const float yield = farm.GetFoodRate();
    EXPECT_NEAR(Supply(farm), 10.0f + std::max(yield - 20.0f - 2.0f, 0.0f), 1e-4f);
    // Makes sure that the check above compared a real surplus and not the 0 from the max.
    EXPECT_GT(yield, 22.0f) << "the farm adds";

    // A group where nobody eats.
    TickBrigade& hermits = Brigade(fasting, 1);
    hermits.RemoveCargo(KVCmdObject::kCargoSupplies, 50.0f);
    // The step is built by hand because Supply starts from the front brigade, and this case needs
    // the fasting one to act.
    const KVAISubPlan step(Point(hermits), Point(wagons), nullptr, false, 0.0f);
    EXPECT_EQ(goal->GetSupplyValue(step), 0.0f);
    // Starting at -1 shows that the call really writes the need and the days. A need of 0 gives
    // 1000 days in place of a division by zero.
    float supplies = -1.0f, capacity = -1.0f, need = -1.0f, days = -1.0f;
    step.GetSupplyState(supplies, capacity, need, days);
    EXPECT_EQ(need, 0.0f);
    EXPECT_EQ(days, 1000.0f) << "nobody eats";
}

TEST_F(AIEvaluationTest, AFarmYieldingMoreThanTheGroupNeedsAddsTheRest) {
    TickBrigade& own = FrontBrigade();
    // With room for 10, the farm's 100 are ten times what fits, yet the share part stays at its
    // top of 10. The rest of the expected value is the yield less the need of 1 and the fixed 2.
    own.SetUnitCount(1);  // room for 10, need 1 a day
    own.RemoveCargo(KVCmdObject::kCargoSupplies, 50.0f);
    Farm& farm = Keep(new Farm(&session.app));
    farm.AddCargo(KVCmdObject::kCargoSupplies, 100.0f);
    const float yield = farm.GetFoodRate();
    ASSERT_GT(yield, 3.0f) << "the fixture's farm must yield more than the need and 2";
    EXPECT_NEAR(Supply(farm), 10.0f + yield - 1.0f - 2.0f, 1e-4f);
    // The fire stops the daily yield but leaves the stored 100, so the share part is still the
    // full 10.
    farm.SetBurnLevels(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(Supply(farm), 10.0f) << "a burning farm yields nothing";
}

TEST_F(AIEvaluationTest, TheThreatInsideCountsEatersAtAThirdWhenSuppliesRunLow) {
    std::array<float, 10> threat{};
    // With 1 in every entry each man counts the same whatever his class, so the total is a head
    // count with the weights for hunger applied.
    threat.fill(1.0f);
    auto& holder = Keep(new kvworldtest::TestObject(&session.app));
    TickBrigade& eaters = Brigade(soldiers, 2);
    eaters.SetUnitCount(10);
    TickBrigade& fasters = Brigade(fasting, 2);
    fasters.SetUnitCount(10);
    holder.AddContained(RefOf(eaters));
    holder.AddContained(RefOf(fasters));
    // The ten eaters need 10 for a day, and 9.99 falls just short: they count a third, 3.3, and
    // the ten who do not eat count in full, 13.3 together. The 0.01 added next reaches the limit,
    // and all 20 count.
    holder.AddCargo(KVCmdObject::kCargoSupplies, 9.99f);
    EXPECT_NEAR(GetContainedThreat(holder, threat.data()), 0.33f * 10.0f + 10.0f, 1e-4f);
    holder.AddCargo(KVCmdObject::kCargoSupplies, 0.01f);
    EXPECT_NEAR(GetContainedThreat(holder, threat.data()), 20.0f, 1e-4f);
}

TEST_F(AIEvaluationTest, TheTroopCarriersOfACityAreItsFreeShipsThatCarryTroops) {
    RecruitType &carriers = Kind(), &boats = Kind();
    carriers.SetWater(true);
    carriers.SetCarriesTroops(true);
    boats.SetWater(true);
    kvsynth::City& city = *session.cities[0];
    // The brigades belong to the city's own faction and are placed inside it, so a brigade left
    // out of the count is left out for its type or its flags.
    const auto inside = [&](kvticktest::TickBrigadeType& kind) -> TickBrigade& {
        TickBrigade& brigade = Brigade(kind, city.GetOwnFactionIndex());
        city.AddContained(RefOf(brigade));
        return brigade;
    };
    inside(carriers);
    // Same type as the one before but scripted, so it is not free and must not be counted. The
    // boats lack the troop flag and the soldiers are not ships, which leaves 1.
    inside(carriers).SetFlags(KVBrigade::kFlagScripted);
    inside(boats);
    inside(soldiers);
    EXPECT_EQ(goal->CountMovingTroopCarriers(city), 1);
    inside(carriers);
    EXPECT_EQ(goal->CountMovingTroopCarriers(city), 2);
}

TEST_F(AIEvaluationTest, ACityRecruitsTheTypeThatServesTheRoleBestAmongThoseItCanFill) {
    constexpr int32_t kRole = 3;
    kvsynth::City& city = *session.cities[0];
    KVEntityFaction& owner = *city.GetOwnFaction();
    KVCmdObject::Ref home = RefOf(city);
    // Each try starts from a city without home brigades, whose promised recruits are not free.
    const auto recruit = [&](float recruits) -> const KVBrigadeType* {
        city.GetHomeBrigades().clear();
        city.SetAvailableRecruits(recruits);
        // A successful call really makes a brigade. That is why the home brigades are cleared and
        // the recruits set anew at the start of each try.
        const auto made = goal->SelectBrigadeForRole(home, kRole);
        if (!made.IsValid()) return nullptr;
        EXPECT_EQ(made->GetContainer().Get(), &city) << "made in the city";
        return made->GetBrigadeType();
    };
    RecruitType &useless = Kind(), &first = Kind(), &same = Kind(), &three = Kind(), &forty = Kind(),
                &better = Kind();
    // Its 3 men are cheap enough for 100 recruits and it stands first in the list, so its value of
    // 0 is what rules it out.
    useless.Units(3).Role(kRole, 0.0f);
    first.Units(20).Role(kRole, 2.0f);
    same.Units(20).Role(kRole, 2.0f);
    // The order of the list decides between equals: the two types of value 2 differ in nothing
    // else, and the earlier one must win.
    owner.GetBrigadeTypes() = {&useless, &first, &same};
    EXPECT_EQ(recruit(100.0f), &first) << "the earlier of equals";
    owner.GetBrigadeTypes() = {&useless};
    EXPECT_EQ(recruit(100.0f), nullptr) << "never a type of value 0";

    // A batch is a quarter of the type's men, at least 5 (or all of them when fewer).
    three.Units(3, 2.0f).Role(kRole, 1.0f);
    forty.Units(40, 2.0f).Role(kRole, 1.0f);
    for (RecruitType* kind : {&three, &forty}) {
        owner.GetBrigadeTypes() = {kind};
        // Three men are fewer than 5, so the whole type is the batch: 3 * 2 = 6 recruits. A
        // quarter of 40 is 10 men: 20 recruits. The checks sit 0.01 below the price and exactly on
        // it.
        const float need = 2.0f * (kind == &three ? 3.0f : 10.0f);
        EXPECT_EQ(recruit(need - 0.01f), nullptr) << kind->GetBaseUnitCount() << " men";
        EXPECT_EQ(recruit(need), kind) << kind->GetBaseUnitCount() << " men";
    }

    // Recruits promised to an under-strength home brigade are not free.
    owner.GetBrigadeTypes() = {&three};
    TickBrigade& weak = Brigade(three, city.GetOwnFactionIndex());
    weak.SetUnitCount(weak.GetMaxUnits() - 3);
    // Unlike recruit, this puts the weak brigade back among the home brigades after clearing them,
    // since its missing men are what holds recruits back.
    const auto promised = [&](float recruits) {
        city.GetHomeBrigades().clear();
        city.AddBrigade(weak.Self());
        city.SetAvailableRecruits(recruits);
        return goal->SelectBrigadeForRole(home, kRole).IsValid();
    };
    // The 3 missing men keep 6 recruits and a new batch costs another 6. So 11.99 is too little
    // and 12 is just enough.
    EXPECT_FALSE(promised(6.0f + 5.99f)) << "3 men short at 2 a man are promised";
    EXPECT_TRUE(promised(6.0f + 6.0f));

    // Ships never; phalangites and catapults as the game allows.
    RecruitType &ships = Kind(), &pikes = Kind(), &engines = Kind(Subclass::Catapult);
    // Their value of 5 beats the 1 of the last type, so that type can win only while all three are
    // barred.
    for (RecruitType* kind : {&ships, &pikes, &engines}) kind->Units(5).Role(kRole, 5.0f);
    ships.SetWater(true);
    pikes.SetThreatClass(KVBrigadeType::ThreatClass::Phalangite);
    better.Units(5).Role(kRole, 1.0f);
    owner.GetBrigadeTypes() = {&ships, &pikes, &engines, &better};
    EXPECT_EQ(recruit(100.0f), &better);
    session.game.SetCanBuild(KVWorldRules::kUnlockCatapults, true);
    // The pikes come earlier with the same value but are still locked. Once they are unlocked too,
    // they win by order, while the ships stay barred although they stand first.
    EXPECT_EQ(recruit(100.0f), &engines);
    session.game.SetCanBuild(KVWorldRules::kUnlockPhalangites, true);
    EXPECT_EQ(recruit(100.0f), &pikes) << "the first of the equals the game allows";

    EXPECT_EQ(recruit(0.0f), nullptr) << "no recruits";
    EXPECT_FALSE(goal->SelectBrigadeForRole(RefOf(*session.forts.front()), kRole).IsValid()) << "not a city";
    EXPECT_FALSE(goal->SelectBrigadeForRole(KVCmdObject::Ref(), kRole).IsValid());
}

TEST_F(AIEvaluationTest, APathMeetsTheFirstFightingEnemyWithinReachUnlessItReachesTheTargetFirst) {
    // Along y = 20 from x = 2, in two legs of 10 and 30.
    auto path = std::make_unique<RV3LineSegment>();
    path->SetPoints(2.0f, 20.0f, 12.0f, 20.0f);
    auto rest = std::make_unique<RV3LineSegment>();
    rest->SetPoints(12.0f, 20.0f, 42.0f, 20.0f);
    // The first leg takes ownership of the second. Distances are counted from the start of the
    // first leg across both.
    path->AttachNext(std::move(rest));
    constexpr float kReach = 3.0f;  // radius 1 and 1 more: within 5 of an enemy's centre

    const auto enemyAt = [&](float x, float y) -> TickBrigade& { return Brigade(soldiers, 2, {x, y}); };
    // The distance starts at 99 so that a missing write would show. The return value is 1 with or
    // without a contact; the answer is in the distance, where -1 means none.
    const auto contact = [&](const std::list<POIRef>& enemies, const POIRef& target) {
        float distance = 99.0f;
        EXPECT_EQ(goal->FindPathContact(distance, path.get(), kReach, enemies, target), 1);
        return distance;
    };
    // 4.9 to the side: within 5 of it only from x = 17 - 0.99 on: 15 along. Within reach and the
    // radius alone (4) it never is.
    TickBrigade& side = enemyAt(17.0f, 24.9f);
    const POIRef sidePoint = Point(side);
    // At 14 along, x = 16, the enemy is sqrt(1 + 24.01) = 5.001 away and just out of reach; at 15,
    // x = 17, it is 4.9 away. The result is a point checked along the path, not the exact crossing
    // near 14.005. It also lies on the second leg, as the first is 10 long.
    EXPECT_EQ(contact({sidePoint}, POIRef()), 15.0f);
    EXPECT_EQ(contact({}, POIRef()), -1.0f);

    // The target is reached within reach and its radius (4): from x = 19, 17 along.
    TickBrigade& aimed = enemyAt(22.0f, 20.0f);
    EXPECT_EQ(contact({sidePoint}, Point(aimed)), 15.0f) << "met before the target";
    TickBrigade& far = enemyAt(40.0f, 20.0f);
    // The far enemy would be met from x = 35, 33 along, but the target is reached at 17. The
    // target is in the enemy list as well, and counted as an enemy it would give a contact at x =
    // 17, 15 along.
    EXPECT_EQ(contact({Point(far), Point(aimed)}, Point(aimed)), -1.0f) << "the target first; it is no enemy";

    // Enemies that do not fight.
    TickBrigade& broken = enemyAt(17.0f, 24.0f);
    // These brigades stand 4 to the side of the path, well within the 5 at which a fighting one is
    // met, so their condition alone explains the -1.
    broken.SetMorale(0.0f);
    TickBrigade& running = enemyAt(17.0f, 24.0f);
    running.SetCaptive(Captive::Routing);
    TickBrigade& chained = enemyAt(17.0f, 24.0f);
    chained.SetCaptive(Captive::Slave);
    TickBrigade& yielded = enemyAt(17.0f, 24.0f);
    yielded.SetCaptive(Captive::Surrendered);
    TickBrigade& unarmedMen = Brigade(unarmed, 2, {17.0f, 24.0f});
    for (TickBrigade* b : {&broken, &running, &chained, &yielded, &unarmedMen})
        EXPECT_EQ(contact({Point(*b)}, POIRef()), -1.0f) << b->GetID();

    // Starts from a value other than -1 to show that the result is written even when there is no
    // path to follow.
    float distance = 5.0f;
    goal->FindPathContact(distance, nullptr, kReach, {sidePoint}, POIRef());
    EXPECT_EQ(distance, -1.0f) << "no path";
}

TEST_F(AIEvaluationTest, AGoalRunsTheBrigadesOfTheTaskForcesItHolds) {
    TickBrigade& mine = FrontBrigade();
    TickBrigade& other = Brigade(soldiers, 1);
    std::list<KVFactionTaskForce::BrigadeRef> list{mine.Self()};
    auto force = faction.MakeTaskForceFromRefs(L"", list, mine.GetPosition().x, mine.GetPosition().y);
    ASSERT_TRUE(force.IsValid());
    // The link runs from the brigade through its task force to the goal. The second brigade has
    // the same type and faction but is in no force, so it is not run by the goal.
    force->SetGoal(goal->GetSelf());
    EXPECT_TRUE(goal->IsBrigadeRunByGoal(mine));
    EXPECT_TRUE(goal->IsPOIRunByGoal(front));
    EXPECT_FALSE(goal->IsBrigadeRunByGoal(other));
    auto* rival = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
    // Moving the force to another goal is enough to end the first goal's hold; the brigade itself
    // is not touched. A null point is simply answered with false.
    force->SetGoal(rival->GetSelf());
    EXPECT_FALSE(goal->IsBrigadeRunByGoal(mine));
    EXPECT_FALSE(goal->IsPOIRunByGoal(POIRef()));
    EXPECT_TRUE(front->HoldsBrigade());
    // The force refers to a goal and to a brigade of the session, so it is dropped while both are
    // still there.
    faction.GetTaskForces().Clear();
}
