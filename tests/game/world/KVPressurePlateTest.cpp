#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CmdObjectTestKinds.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPressurePlateDynamic.h"
#include "game/nav/KVPressurePlateStatic.h"
#include "../session/SessionTestKinds.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLTree.h"

using namespace kvworldtest;

namespace {

// Records each step it hears as "<tag>:<plate>:<brigade ID>" in a shared log; a clone keeps the
// tag and learns its new plate.
class LoggingCallback : public KVPressurePlateCallback {
public:
    LoggingCallback(std::string tag, std::vector<std::string>& log, KVPressurePlate* plate = nullptr)
        : tag(std::move(tag)), log(log), plate(plate) {}
    bool IsActive() const override { return active; }
    void OnStep(const KVPressurePlateEvent& event) override {
        log.push_back(tag + ":" + event.plate->GetName() + ":" + std::to_string(event.brigade->GetWalkerId()) + ":" +
                      std::to_string(event.plate->GetBrigades().size()));
    }
    std::unique_ptr<KVPressurePlateCallback> Clone(KVPressurePlate& to) const override {
        auto copy = std::make_unique<LoggingCallback>(tag, log, &to);
        copy->active = active;
        return copy;
    }

    std::string               tag;
    std::vector<std::string>& log;
    KVPressurePlate*          plate;
    bool                      active = true;
};

std::string Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const RV3Exception& error) {
        return error.what();
    }
    return "<nothing raised>";
}

std::unique_ptr<KVPressurePlateStatic> Plate(const std::string& name, uint32_t region) {
    auto plate = std::make_unique<KVPressurePlateStatic>(name);
    plate->AddRegion(region);
    return plate;
}

const char kRebinding[] = "Rebinding a pressure plate more than once.  This is probably an error in a script.";

}  // namespace

// Four path regions, 1 to 4, registered with the game, and brigades of a test kind.
class mapobj_plates : public ::testing::Test {
protected:
    mapobj_plates() {
        for (int32_t id = 1; id <= 4; ++id) {
            regions.push_back(&host.game.GetRegionIndex().AddPathRegion(std::make_unique<KVPathRegion>(nullptr, id)));
        }
    }

    TestBrigade& AddBrigade(uint32_t id, int32_t region = 1, RV3Vector at = RV3Vector()) {
        TestBrigade& brigade = world.Add(new TestBrigade(&host.app, troops.get()), id);
        brigade.region = Region(region);
        brigade.at = at;
        return brigade;
    }
    KVPathRegion* Region(int32_t id) { return id > 0 ? regions.at(static_cast<size_t>(id - 1)) : nullptr; }
    // A static plate over the regions, with a circle when the radius is finite.
    KVPressurePlateStatic& AddPlate(const std::string& name, std::vector<uint32_t> ids, RV3Vector origin = RV3Vector(),
                                    float radius = KVPressurePlateStatic::kNoRadius, const std::string& city = {}) {
        auto plate = std::make_unique<KVPressurePlateStatic>(name, radius);
        for (uint32_t id : ids) plate->AddRegion(id);
        plate->SetOrigin(origin);
        plate->SetCity(city);
        plate->AddCallback(std::make_unique<LoggingCallback>("cb", log));
        KVPressurePlateStatic& added = *plate;
        manager.AddPlate(std::move(plate), host.game);
        return added;
    }

    std::vector<KVPathRegion*> regions;  // the game's

    TestApp                  host;
    TestWorld                world{host.game};
    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Catapult, 1.0f);
    KVPressurePlateManager   manager;
    std::vector<std::string> log;
};

TEST_F(mapobj_plates, CallbacksWaitingOnANameMoveToThePlateAsClones) {
    KVPressurePlateHandle& handle = manager.GetHandle("gate");
    EXPECT_FALSE(handle.IsBound());
    EXPECT_EQ(&manager.GetHandle("gate"), &handle);
    KVPressurePlate* placeholder = handle.GetPlate();
    placeholder->AddCallback(std::make_unique<LoggingCallback>("quest", log));
    placeholder->AddCallback(std::make_unique<LoggingCallback>("script", log));

    // A copy of an unbound handle has a placeholder of its own with clones of the callbacks.
    const KVPressurePlateHandle copy(handle);
    EXPECT_NE(copy.GetPlate(), placeholder);
    EXPECT_EQ(copy.GetPlate()->Callbacks().Size(), 2u);

    auto plate = Plate("gate", 4);
    KVPressurePlate* added = plate.get();
    manager.AddPlate(std::move(plate), host.game);
    EXPECT_TRUE(handle.IsBound());
    EXPECT_EQ(handle.GetPlate(), added);  // the placeholder is gone (LeakSanitizer sees it otherwise)
    ASSERT_EQ(added->Callbacks().Size(), 2u);
    EXPECT_EQ(static_cast<LoggingCallback&>(added->Callbacks().Front()).plate, added);
    EXPECT_EQ(static_cast<LoggingCallback&>(added->Callbacks().Front()).tag, "quest");

    // A bound handle's copy shares the plate.
    const KVPressurePlateHandle shared(handle);
    EXPECT_EQ(shared.GetPlate(), added);
    EXPECT_TRUE(shared.IsBound());
}

// The refused plate is deleted before it is listed or given clones, so no unbound plate is saved
// and the first plate keeps its callbacks alone.
TEST_F(mapobj_plates, ASecondPlateOfANameIsRefusedBeforeItIsListed) {
    manager.GetHandle("gate").GetPlate()->AddCallback(std::make_unique<LoggingCallback>("quest", log));
    manager.AddPlate(Plate("gate", 4), host.game);
    EXPECT_EQ(Raised([&] { manager.AddPlate(Plate("gate", 5), host.game); }), kRebinding);
    ASSERT_EQ(manager.Plates().Size(), 1u);
    EXPECT_EQ(static_cast<KVPressurePlateStatic&>(manager.Plates().Front()).GetRegions().front(), 4u);
    EXPECT_EQ(manager.Plates().Front().Callbacks().Size(), 1u);

    RV3XMLTree scenario(L"scenario");
    MakeBoundSerializer(&manager).WriteElementNotify(L"pressureplates", scenario);
    KVPressurePlateManager loaded;
    MakeBoundSerializer(&loaded).ReadElementNotify(L"pressureplates", scenario);
    loaded.InitAll(host.game);
    EXPECT_EQ(loaded.Plates().Size(), 1u);
    EXPECT_EQ(loaded.GetHandle("gate").GetPlate(), &loaded.Plates().Front());
}

TEST_F(mapobj_plates, BrigadesStandOnAPlateOnceByObjectIdAndNotifyInOrder) {
    KVPressurePlate plate("ford");
    plate.AddCallback(std::make_unique<LoggingCallback>("first", log));
    auto quiet = std::make_unique<LoggingCallback>("quiet", log);
    quiet->active = false;
    plate.AddCallback(std::move(quiet));
    plate.AddCallback(std::make_unique<LoggingCallback>("second", log));
    TestBrigade& brigade = AddBrigade(20);
    TestBrigade& other = AddBrigade(21);

    EXPECT_TRUE(plate.AddBrigade(brigade));
    EXPECT_FALSE(plate.AddBrigade(brigade));
    EXPECT_EQ(brigade.plates, std::vector<KVPressurePlate*>{&plate});  // told once
    EXPECT_TRUE(plate.AddBrigade(other));
    plate.NotifyCallbacks(brigade);
    // The list is up to date when the callbacks run; inactive callbacks are skipped.
    EXPECT_EQ(log, (std::vector<std::string>{"first:ford:20:2", "second:ford:20:2"}));

    EXPECT_TRUE(plate.RemoveBrigade(brigade));
    EXPECT_FALSE(plate.RemoveBrigade(brigade));
    EXPECT_EQ(brigade.plates.size(), 1u);  // the brigade's own list is its own business
    ASSERT_EQ(plate.GetBrigades().size(), 1u);

    // A destroyed brigade's entry reads empty instead of dangling, and a new brigade of its ID may stand.
    world.Destroy(21);
    EXPECT_EQ(plate.GetBrigades().front().Get(), nullptr);
    TestBrigade& again = AddBrigade(21);
    EXPECT_TRUE(plate.AddBrigade(again));
}

// A saved game's plates come back bound to their names, callbacks waiting on them arrive, and
// nothing is notified on the way.
TEST_F(mapobj_plates, LoadedPlatesBindTheirNamesWithoutNotifying) {
    manager.AddPlate(Plate("gate", 4), host.game);
    manager.AddPlate(Plate("ford", 3), host.game);
    RV3XMLTree scenario(L"scenario");
    MakeBoundSerializer(&manager).WriteElementNotify(L"pressureplates", scenario);

    KVPressurePlateManager loaded;
    loaded.GetHandle("ford").GetPlate()->AddCallback(std::make_unique<LoggingCallback>("quest", log));
    MakeBoundSerializer(&loaded).ReadElementNotify(L"pressureplates", scenario);
    loaded.InitAll(host.game);
    ASSERT_EQ(loaded.Plates().Size(), 2u);
    auto second = loaded.Plates().begin();
    ++second;
    KVPressurePlate& ford = *second;
    EXPECT_EQ(loaded.GetHandle("ford").GetPlate(), &ford);
    EXPECT_EQ(ford.Callbacks().Size(), 1u);
    EXPECT_TRUE(log.empty());

    // Reading again (into a game whose regions were cleared) replaces the plates and binds the names afresh.
    for (auto& region : regions) region->GetPressurePlates().clear();
    MakeBoundSerializer(&loaded).ReadElementNotify(L"pressureplates", scenario);
    loaded.InitAll(host.game);
    EXPECT_EQ(loaded.GetHandle("gate").GetPlate(), &loaded.Plates().Front());

    // Two plates of one name in a document fail the load.
    RV3XMLTree twice(L"scenario");
    KVPressurePlateManager doubled;
    doubled.Plates().PushBack(Plate("gate", 1).release());
    doubled.Plates().PushBack(Plate("gate", 2).release());
    MakeBoundSerializer(&doubled).WriteElementNotify(L"pressureplates", twice);
    KVPressurePlateManager refused;
    MakeBoundSerializer(&refused).ReadElementNotify(L"pressureplates", twice);
    EXPECT_EQ(Raised([&] { refused.InitAll(host.game); }), kRebinding);
}

TEST_F(mapobj_plates, ABrigadeStepsOnlyOnPlatesOfItsRegionWhoseCircleHoldsIt) {
    KVPressurePlateStatic& ring = AddPlate("ring", {1, 2}, RV3Vector(10, 10), 5);
    EXPECT_EQ(Region(1)->GetPressurePlates(), std::vector<KVPressurePlate*>{&ring});
    EXPECT_EQ(Region(2)->GetPressurePlates(), std::vector<KVPressurePlate*>{&ring});
    EXPECT_TRUE(Region(3)->GetPressurePlates().empty());
    struct Case {
        uint32_t  id;
        int32_t   region;
        RV3Vector at;
        bool      enters;
    };
    const Case cases[] = {
        {20, 1, RV3Vector(12, 10), true},
        {21, 2, RV3Vector(10, 14.9f), true},
        {22, 1, RV3Vector(15, 10), false},  // exactly on the circle
        {23, 1, RV3Vector(20, 10), false},
        {24, 3, RV3Vector(10, 10), false},  // the plate's centre, but a region it is not attached to
    };
    for (const Case& c : cases) {
        TestBrigade& brigade = AddBrigade(c.id, c.region, c.at);
        log.clear();
        manager.StepOnPlates(brigade);
        EXPECT_EQ(log.size(), c.enters ? 1u : 0u) << c.id;
        EXPECT_EQ(brigade.plates.size(), c.enters ? 1u : 0u) << c.id;
    }
    // Stepping again where it already stands tells nobody.
    log.clear();
    manager.StepOnPlates(*static_cast<TestBrigade*>(host.game.FindCmdObject(20).Get()));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ring.GetBrigades().size(), 2u);
}

TEST_F(mapobj_plates, PlatesOfOneRegionNotifyInItsOrderAndACityGivesTheOrigin) {
    auto city = std::make_unique<sessiontest::TestCity>(&host.app, RV3Vector(30, 30));
    city->name = "Tarsa";
    host.game.GetCities().Insert(city.release());
    AddPlate("wide", {3});
    KVPressurePlateStatic& market = AddPlate("market", {3}, RV3Vector(1, 1), 2, "Tarsa");
    EXPECT_FLOAT_EQ(market.GetOrigin().x, 30.0f);
    EXPECT_FLOAT_EQ(market.GetOrigin().y, 30.0f);
    manager.StepOnPlates(AddBrigade(20, 3, RV3Vector(31, 30)));
    EXPECT_EQ(log, (std::vector<std::string>{"cb:wide:20:1", "cb:market:20:1"}));
    log.clear();
    manager.StepOnPlates(AddBrigade(21, 3, RV3Vector(1, 1)));  // the given origin no longer counts
    EXPECT_EQ(log, (std::vector<std::string>{"cb:wide:21:2"}));
}

// The passenger is tested at its own position in its carrier's region, and gets its own region
// back even when a callback raises.
TEST_F(mapobj_plates, CarriedBrigadesStepOnThePlatesOfTheirCarriersRegion) {
    KVPressurePlateStatic& ring = AddPlate("ring", {2}, RV3Vector(10, 10), 5);
    TestBrigade& ship = AddBrigade(30, 2, RV3Vector(0, 0));
    ship.onWater = true;
    TestBrigade& passenger = AddBrigade(31, 4, RV3Vector(11, 10));
    ship.AddContained(world.Ref(31));
    manager.StepOnPlates(ship);
    EXPECT_EQ(log, (std::vector<std::string>{"cb:ring:31:1"}));
    EXPECT_EQ(passenger.region, Region(4));

    struct Raising : KVPressurePlateCallback {
        void OnStep(const KVPressurePlateEvent&) override { RV3_THROW(RV3Exception, std::string("boom"), "test"); }
        std::unique_ptr<KVPressurePlateCallback> Clone(KVPressurePlate&) const override {
            return std::make_unique<Raising>();
        }
    };
    ring.AddCallback(std::make_unique<Raising>());
    TestBrigade& second = AddBrigade(32, 4, RV3Vector(12, 10));
    ship.AddContained(world.Ref(32));
    EXPECT_EQ(Raised([&] { manager.StepOnPlates(ship); }), "boom");
    EXPECT_EQ(second.region, Region(4));
}

TEST_F(mapobj_plates, SetUpAndEntryRefuseWhatCannotBeDone) {
    struct Case {
        std::vector<uint32_t> regions;
        RV3Vector             origin;
        float                 radius;
        std::string           city;
        const char*           message;
    };
    const Case cases[] = {
        {{1}, RV3Vector(), 1, "Nowhere",
         "Could not find city named 'Nowhere' while initializing pressure plate named 'p'."},
        {{2, 99, 3}, RV3Vector(), 1, "",
         "Path finding region 99 does not exist while initializing the pressure plate manager."},
        {{}, RV3Vector(5, 0), KVPressurePlateStatic::kNoRadius, "", "Pressure plate named 'p' defines no regions and no radius."},
        {{}, RV3Vector(), 4, "", "Pressure plate named 'p' defines no regions and no origin."},
    };
    for (const Case& c : cases) {
        KVPressurePlateManager plates;
        auto plate = std::make_unique<KVPressurePlateStatic>("p", c.radius);
        for (uint32_t id : c.regions) plate->AddRegion(id);
        plate->SetOrigin(c.origin);
        plate->SetCity(c.city);
        EXPECT_EQ(Raised([&] { plates.AddPlate(std::move(plate), host.game); }), c.message);
        // The plate stays listed and bound, with what it attached before the error.
        EXPECT_EQ(plates.Plates().Size(), 1u);
        EXPECT_TRUE(plates.GetHandle("p").IsBound());
        for (auto& region : regions) region->GetPressurePlates().clear();
    }
    KVPressurePlateManager plates;
    auto plate = std::make_unique<KVPressurePlateStatic>("p");
    plate->AddRegion(2);
    plate->AddRegion(99);
    EXPECT_NE(Raised([&] { plates.AddPlate(std::move(plate), host.game); }), "<nothing raised>");
    EXPECT_EQ(Region(2)->GetPressurePlates().size(), 1u);
    Region(2)->GetPressurePlates().clear();

    const KVPressurePlate bare;
    EXPECT_EQ(Raised([&] { bare.GetOrigin(); }), "No origin associated with this pressure plate.");
    EXPECT_EQ(Raised([&] { bare.GetRadius(); }), "No radius associated with this pressure plate.");

    AddPlate("any", {1});
    TestBrigade& lost = AddBrigade(40, 0);
    troops->SetKey("brigade", "pikemen");
    EXPECT_EQ(Raised([&] { manager.StepOnPlates(lost); }),
              "Error stepping on pressure plate. Brigade does not have region defined. (40, pikemen)");
    TestBrigade& dummy = AddBrigade(41, 1);
    dummy.SetDummy(true);
    std::unique_ptr<KVBrigadeType> caravans = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Caravan, 0);
    TestBrigade& caravan = world.Add(new TestBrigade(&host.app, caravans.get()), 42);
    caravan.region = Region(1);
    log.clear();
    manager.StepOnPlates(dummy);
    manager.StepOnPlates(caravan);
    EXPECT_TRUE(log.empty());
}

TEST_F(mapobj_plates, ADynamicPlateFindsItsBrigadeByTagAndForgetsItWhenItDies) {
    AddPlate("camp", {1});
    // The game's own list holds the brigade, as scripts find brigades there.
    auto* scout = new TestBrigade(&host.app, troops.get());
    scout->SetID(50);
    scout->region = Region(1);
    scout->at = RV3Vector(3, 3);
    scout->SetScriptTag("scout");
    const RV3PtrList<KVBrigade>::iterator listed(host.game.GetBrigades().PushBack(scout));
    host.game.RegisterCmdObject(KVCmdObject::Ref(listed));
    auto follower = std::make_unique<KVPressurePlateDynamic>("follow", "scout", 6.0f);
    KVPressurePlateDynamic& plate = *follower;
    manager.AddPlate(std::move(follower), host.game);
    EXPECT_EQ(plate.GetBrigade(), scout);
    EXPECT_EQ(scout->followers, std::vector<KVPressurePlateDynamic*>{&plate});
    EXPECT_EQ(log, (std::vector<std::string>{"cb:camp:50:1"}));  // stepped on the plates where it stands
    host.game.GetBrigades().Erase(listed);
    EXPECT_EQ(plate.GetBrigade(), nullptr);

    // No brigade of the tag: nothing happens.
    manager.AddPlate(std::make_unique<KVPressurePlateDynamic>("nobody", "ghost", 6.0f), host.game);
    EXPECT_EQ(static_cast<KVPressurePlateDynamic&>(*manager.GetHandle("nobody").GetPlate()).GetBrigade(), nullptr);
}

TEST_F(mapobj_plates, ABrigadeLeavesPlatesOutsideTheirCircleOrItsRegion) {
    KVPressurePlateStatic& ring = AddPlate("ring", {1, 2}, RV3Vector(10, 10), 5);
    KVPressurePlateStatic& field = AddPlate("field", {1});
    struct Case {
        const char* what;
        int32_t     region;
        RV3Vector   to;
        const char* left;  // the plates left, in the brigade's order
    };
    const Case cases[] = {
        {"stays inside both", 1, RV3Vector(11, 10), ""},
        {"exactly on the circle stays", 1, RV3Vector(15, 10), ""},
        {"outside the circle, still in the field", 1, RV3Vector(15.1f, 10), "ring,"},
        {"a region without the field, inside the circle", 2, RV3Vector(10, 12), "field,"},
        {"no region at all leaves both", 0, RV3Vector(10, 10), "ring,field,"},
    };
    uint32_t id = 60;
    for (const Case& c : cases) {
        TestBrigade& brigade = AddBrigade(id++, 1, RV3Vector(10, 10));
        manager.StepOnPlates(brigade);
        ASSERT_EQ(brigade.plates.size(), 2u) << c.what;
        brigade.region = Region(c.region);
        brigade.at = c.to;
        log.clear();
        KVPressurePlateManager::LeavePlates(brigade, brigade.plates);
        std::string left;
        for (const std::string& line : log) left += line.substr(3, line.find(':', 3) - 3) + ",";
        EXPECT_EQ(left, c.left) << c.what;
        // The brigade's list and the plates' lists agree afterwards.
        for (KVPressurePlateStatic* plate : {&ring, &field}) {
            const bool listed = std::find(brigade.plates.begin(), brigade.plates.end(), plate) != brigade.plates.end();
            bool onPlate = false;
            for (const auto& entry : plate->GetBrigades()) onPlate |= entry.Get() == &brigade;
            EXPECT_EQ(listed, onPlate) << c.what << " " << plate->GetName();
        }
    }
    // A plate the brigade lists but no longer lists it is dropped without a notification.
    TestBrigade& stray = AddBrigade(70, 0);
    stray.plates.push_back(&ring);
    log.clear();
    KVPressurePlateManager::LeavePlates(stray, stray.plates);
    EXPECT_TRUE(stray.plates.empty());
    EXPECT_TRUE(log.empty());
}

// The plates are read before the brigades; each brigade's saved names put it back on its plates
// silently. A name no plate took is skipped instead of leaving the brigade on a placeholder.
TEST_F(mapobj_plates, SavedBrigadesGoBackOnTheirPlatesWithoutNotifying) {
    KVPressurePlateManager& plates = host.game.GetPressurePlateManager();
    for (const char* name : {"gate", "ford"}) {
        auto plate = std::make_unique<KVPressurePlateStatic>(name);
        plate->AddRegion(1);
        plates.AddPlate(std::move(plate), host.game);
    }
    TestBrigade& brigade = AddBrigade(80, 1);
    plates.StepOnPlates(brigade);
    RV3XMLTree scenario(L"scenario"), saved(L"brigade");
    MakeBoundSerializer(&plates).WriteElementNotify(L"pressureplates", scenario);
    KVPressurePlateManager::WriteStandingPlates(brigade.plates, saved);
    std::string ghost = "ghost";
    MakeBoundSerializer(&ghost).WriteElementNotify(L"pressureplate", saved);

    for (auto& region : regions) region->GetPressurePlates().clear();
    KVPressurePlateManager loaded;
    loaded.GetHandle("ford").GetPlate()->AddCallback(std::make_unique<LoggingCallback>("quest", log));
    MakeBoundSerializer(&loaded).ReadElementNotify(L"pressureplates", scenario);
    loaded.InitAll(host.game);
    TestBrigade& back = AddBrigade(81, 1);
    loaded.ReadStandingPlates(back, saved);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(back.plates.size(), 2u);
    EXPECT_EQ(back.plates[0], loaded.GetHandle("gate").GetPlate());
    EXPECT_EQ(back.plates[1], loaded.GetHandle("ford").GetPlate());
    EXPECT_EQ(loaded.GetHandle("ford").GetPlate()->GetBrigades().front().Get(), &back);
    EXPECT_FALSE(loaded.GetHandle("ghost").IsBound());
    // Standing there already, the brigade's next step tells nobody.
    loaded.StepOnPlates(back);
    EXPECT_TRUE(log.empty());
}
