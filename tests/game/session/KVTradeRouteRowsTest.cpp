// Trade routes in saved games: each route's "traderoute" row with its caravans,
// saved, loaded and saved again to the same bytes, and the rows a load refuses.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <functional>
#include <sstream>
#include <string>

#include "SavedSessionWorld.h"
#include "SessionFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "rv3/entities/RV3EntityManager.h"
#include "game/routes/KVTradeRoute.h"
#include "game/session/KVGame.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3PathSegmentSerializer.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace {

using State = KVTradeRoute::RouteState;

// Gives each test a session world of its own to read route rows into, with helpers that build a
// row, load it into a new route and make a brigade to carry a caravan. The rows refer to objects
// of that world by ID: 500 and 501 serve as the two ends of a valid route.
class traderouteRows : public testing::Test {
protected:
    traderouteRows() {
        // Removes what an earlier test or run has saved, so a test cannot load a stale file.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        world.GiveSessionState();
        auto& entities = dynamic_cast<RV3EntityManager&>(*world.GetEntityManager());
        // Sets the brigade type for land caravans, since loading a caravan without a "brigadeid"
        // has to make a brigade for it.
        world.game->EditTuning().specialBrigadeTypes[KVSession::kBrigadeLandCaravan] =
            dynamic_cast<KVBrigadeType*>(entities.FindEntityType("brigade", "sessionfoot", KVBrigadeType::kClassId));
    }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

    // A straight path's two ends, x and y of each.
    using Ends = std::array<float, 4>;
    // The path is 10 long and runs due east, which matches the "pathlength" of 10 in the rows. A
    // position p along it lies at x = 190 + p, so 2 is (192, 86) and 4 is (194, 86).
    static constexpr Ends kStraightEast = {190.0f, 86.0f, 200.0f, 86.0f};

    // A row's element from its text, with a straight path between the ends when asked.
    static std::unique_ptr<RV3XMLTree> Row(const std::string& text, bool withPath = false,
                                           const Ends& ends = kStraightEast) {
        auto tree = std::make_unique<RV3XMLTree>();
        tree->LoadTextFromMemory(text.data(), text.data() + text.size());
        if (withPath) {
            // Held as a pointer to the base type, because the serializer is bound to such a
            // pointer and writes the element from it. The cast below is sound, as the segment was
            // made on this line.
            std::unique_ptr<RV3PathSegment> path = std::make_unique<RV3LineSegment>();
            static_cast<RV3LineSegment&>(*path).SetPoints(ends[0], ends[1], ends[2], ends[3]);
            // Adds "path" under the row's root, beside the elements that came from the text.
            MakeBoundSerializer(&path).WriteElementNotify(L"path", *tree);
        }
        return tree;
    }
    // A route made empty, as a load makes it, and read from the row: "read", or the refusal's message.
    std::string Read(const std::string& text, bool withPath = false, KVTradeRoute** out = nullptr,
                     const Ends& ends = kStraightEast) {
        auto* route = new KVTradeRoute(&world);
        // The route joins the game before it is read and stays there even when the row is refused,
        // so callers clear the game's routes before they use the same ends again.
        world.game->AddTradeRoute(route);
        // Set before Load runs, so the caller gets the route even if the row is refused; the test
        // with two factions needs its ID for the expected message.
        if (out) *out = route;
        try {
            route->Load(*Row(text, withPath, ends));
        } catch (const RV3Exception& e) {
            // An RV3Exception alone becomes text; another kind of exception leaves the helper and
            // fails the test.
            return e.NarrowMessage();
        }
        return "read";
    }
    KVBrigade& CaravanBrigade() {
        // Stands at (192, 86), the point two along the straight path, where the rows place their
        // caravan.
        return world.MakeBrigade("sessionfoot", RV3Vector(192.0f, 86.0f), RV3Vector(1.0f, 0.0f));
    }

    // Declared before the world, so the tables and the clock are in place while it is built and
    // outlive it.
    savedsession::BuiltStringTables tables;
    savedsession::FixedClock        clock;
    savedsession::SessionWorld      world;

private:
    // One path for all tests of the fixture, so file names have to differ only within a test.
    std::filesystem::path m_folder = std::filesystem::path(KESTRION_TEST_HOME) / "trade-route-rows";
};

TEST_F(traderouteRows, RoutesInEveryStateWithTheirCaravansSaveLoadAndSaveToTheSameBytes) {
    // Made before the row, which has to name the brigade by its ID.
    KVBrigade& carrier = CaravanBrigade();
    // The route's direction is "fwrd" and its caravan's is "fwd". They are given opposite values
    // here, so a reader that mixed them up would fail the check below.
    const std::string active = "<traderoute><state>active</state><pathlength>10</pathlength>"
                               "<startnodeid>500</startnodeid><startobjid>500</startobjid>"
                               "<endnodeid>501</endnodeid><endobjid>501</endobjid>"
                               "<startpos>190 86</startpos><endpos>200 86</endpos><lastinterupt>3.5</lastinterupt>"
                               "<fwrd>false</fwrd>"
                               "<caravan><state>normal</state><fwd>true</fwd><trgtpathpos>2</trgtpathpos>"
                               "<pathpos>2</pathpos><trgtpos>192 86</trgtpos><alpha>1</alpha><cargo>12.5</cargo>"
                               "<brigadeid>" + std::to_string(carrier.GetID()) + "</brigadeid></caravan>"
                               "</traderoute>";
    KVTradeRoute* route = nullptr;
    ASSERT_EQ(Read(active, true, &route), "read");
    EXPECT_EQ(route->GetState(), State::Active);
    EXPECT_FALSE(route->IsForward()) << "\"fwrd\"";
    ASSERT_EQ(route->GetCaravans().size(), 1u);
    EXPECT_EQ(route->GetCaravans().front().brigade.Get(), &carrier);
    // The row holds the link in one direction, from caravan to brigade; loading has to set the
    // brigade's link back to the route as well.
    EXPECT_EQ(carrier.GetTradeRoute().Get(), route) << "the brigade is the route's again";
    EXPECT_EQ(world.game->GetBuildings().FindById(500)->GetTradeRoute().Get(), route);
    EXPECT_FALSE(route->GetFootprint().empty()) << "an active route crosses its patches again";
    // An ID of 0 means no node or object, so nothing is looked up, and the row does not clash with
    // the active route that already holds 500 and 501. The same goes for the next row.
    ASSERT_EQ(Read("<traderoute><state>detaching</state><startnodeid>0</startnodeid><startobjid>0</startobjid>"
                   "<endnodeid>0</endnodeid><endobjid>0</endobjid></traderoute>"),
              "read");
    ASSERT_EQ(Read("<traderoute><state>delete</state><startnodeid>0</startnodeid><startobjid>0</startobjid>"
                   "<endnodeid>0</endnodeid><endobjid>0</endobjid></traderoute>"),
              "read");
    // The camera's starting point lies off this small map, and reading a focus point holds it
    // to the terrain: put it on the map first.
    world.camera->SetMapPosition(RV3Vector(100.0f, 60.0f));
    // Saves once as text and once as binary, with all three routes still in the game.
    for (bool plain : {true, false})
        EXPECT_EQ("same", world.RoundTrip(Path(plain ? "plain" : "binary"), plain)) << plain;
}

// A caravan is set on its road by the path's direction and length: a load that gave them back
// rounded would turn every caravan of a built road off the original's line. The road runs
// askew, so neither has a short decimal form.
TEST_F(traderouteRows, AnAskewPathsDirectionAndLengthComeBackBitForBit) {
    const std::string row = "<traderoute><state>active</state><pathlength>12.86</pathlength>"
                            "<startnodeid>500</startnodeid><startobjid>500</startobjid>"
                            "<endnodeid>501</endnodeid><endobjid>501</endobjid></traderoute>";
    KVTradeRoute* route = nullptr;
    // The ends differ by 10.3 and 7.7, so the length is the root of 106.09 + 59.29 = 165.38, about
    // 12.86, in agreement with the row's "pathlength".
    ASSERT_EQ(Read(row, true, &route, {190.0f, 86.0f, 200.3f, 93.7f}), "read");
    const auto& saved = dynamic_cast<const RV3LineSegment&>(*route->GetPath());
    world.camera->SetMapPosition(RV3Vector(100.0f, 60.0f));
    // Compares the bit patterns, so a value that is off in its last digit fails where a tolerance
    // would let it pass.
    const auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
    for (bool plain : {true, false}) {
        const std::string path = Path(plain ? "askew-plain" : "askew-binary");
        world.Save(path, plain);
        // A new world for each format, so what is compared below can come from nowhere but the
        // file.
        savedsession::SessionWorld fresh;
        fresh.Load(path);
        const KVTradeRoute* loaded = nullptr;
        // The loaded route is another object in another world, so it is found by its ID.
        for (const KVTradeRoute& each : fresh.game->GetTradeRoutes())
            if (each.GetID() == route->GetID()) loaded = &each;
        // Stops the test before the dereference below if the route or its path did not come back.
        ASSERT_TRUE(loaded && loaded->GetPath()) << plain;
        const auto& read = dynamic_cast<const RV3LineSegment&>(*loaded->GetPath());
        EXPECT_EQ(bits(read.GetLength()), bits(saved.GetLength())) << plain;
        EXPECT_EQ(bits(read.GetDirection().x), bits(saved.GetDirection().x)) << plain;
        EXPECT_EQ(bits(read.GetDirection().y), bits(saved.GetDirection().y)) << plain;
        EXPECT_EQ(bits(read.GetEnd().y), bits(saved.GetEnd().y)) << plain;
    }
}

using savedtext::Text;

// Every element of a route and of its caravan away from its default: read in, saved, read into a
// fresh route and saved again, each field comes back as it was and the text is the same.
TEST_F(traderouteRows, EveryFieldAwayFromItsDefaultComesBackInAFreshRoute) {
    KVBrigade& carrier = CaravanBrigade();
    const std::string carrierId = std::to_string(carrier.GetID());
    using Caravan = KVTradeCaravan;
    // One table serves three purposes: its names and texts build the row, its checks test the
    // loaded objects, and its texts are looked for in the saved output. A field added to the
    // format needs one entry here.
    struct Field {
        const char* name;
        std::string text;
        std::function<void(KVTradeRoute&, const Caravan&)> check;
    };
    // The fractions are sums of powers of two, such as 0.375 = 1/4 + 1/8, so floats hold them
    // exactly and both the values and their text can be compared for equality.
    const Field route[] = {
        {"state", "building", [](KVTradeRoute& r, const Caravan&) { EXPECT_EQ(r.GetState(), State::Building); }},
        {"pathlength", "10", [](KVTradeRoute& r, const Caravan&) { EXPECT_EQ(r.GetLength(), 10.0f); }},
        {"startnodeid", "500", [](KVTradeRoute& r, const Caravan&) { EXPECT_EQ(r.GetStartNodeId(), 500u); }},
        {"startobjid", "500", [](KVTradeRoute& r, const Caravan&) { EXPECT_EQ(r.GetStartObjId(), 500u); }},
        {"startpos", "190.5 86.25",
         [](KVTradeRoute& r, const Caravan&) { EXPECT_EQ(r.GetStartPos(), RV3Vector(190.5f, 86.25f)); }},
        {"endnodeid", "501", [](KVTradeRoute& r, const Caravan&) { EXPECT_EQ(r.GetEndNodeId(), 501u); }},
        {"endobjid", "501", [](KVTradeRoute& r, const Caravan&) { EXPECT_EQ(r.GetEndObjId(), 501u); }},
        {"endpos", "199.5 86.75",
         [](KVTradeRoute& r, const Caravan&) { EXPECT_EQ(r.GetEndPos(), RV3Vector(199.5f, 86.75f)); }},
        {"waterroute", "true", [](KVTradeRoute& r, const Caravan&) { EXPECT_TRUE(r.IsWaterRoute()); }},
        {"build", "0.375", [](KVTradeRoute& r, const Caravan&) { EXPECT_EQ(r.GetBuild(), 0.375f); }},
        {"lastinterupt", "3.5", [](KVTradeRoute& r, const Caravan&) { EXPECT_EQ(r.GetLastInterrupt(), 3.5f); }},
        {"fwrd", "false", [](KVTradeRoute& r, const Caravan&) { EXPECT_FALSE(r.IsForward()); }},
        {"upgrade", "2", [](KVTradeRoute& r, const Caravan&) { EXPECT_EQ(r.GetUpgradeLevel(), 2u); }},
    };
    // These elements go inside "caravan". "state" occurs in both tables with different values, so
    // the route's state and the caravan's cannot be taken for each other.
    const Field caravan[] = {
        {"state", "retreating",
         [](KVTradeRoute&, const Caravan& c) { EXPECT_EQ(c.state, Caravan::CaravanState::Retreating); }},
        {"fwd", "false", [](KVTradeRoute&, const Caravan& c) { EXPECT_FALSE(c.forward); }},
        {"trgtpathpos", "3", [](KVTradeRoute&, const Caravan& c) { EXPECT_EQ(c.targetPathPos, 3.0f); }},
        {"pathpos", "2", [](KVTradeRoute&, const Caravan& c) { EXPECT_EQ(c.pathPos, 2.0f); }},
        {"trgtpos", "192 86", [](KVTradeRoute&, const Caravan& c) { EXPECT_EQ(c.targetPos, RV3Vector(192.0f, 86.0f)); }},
        {"alpha", "0.5", [](KVTradeRoute&, const Caravan& c) { EXPECT_EQ(c.alpha, 0.5f); }},
        {"cargo", "12.5", [](KVTradeRoute&, const Caravan& c) { EXPECT_EQ(c.cargo, 12.5f); }},
        {"brigadeid", carrierId,
         [&carrier](KVTradeRoute&, const Caravan& c) { EXPECT_EQ(c.brigade.Get(), &carrier); }},
    };
    // Joins the fields in table order, so {"build", "0.375"} becomes <build>0.375</build>.
    const auto elements = [](const auto& fields) {
        std::string text;
        for (const Field& f : fields) text += std::string("<") + f.name + ">" + f.text + "</" + f.name + ">";
        return text;
    };
    // A failed ASSERT in here ends the lambda and not the test, which then goes on with its next
    // step.
    const auto checkEvery = [&](KVTradeRoute& r, const char* which) {
        SCOPED_TRACE(which);
        // Has to hold before front() is called below, which is undefined on an empty list.
        ASSERT_EQ(r.GetCaravans().size(), 1u);
        for (const Field& f : route) {
            SCOPED_TRACE(f.name);
            f.check(r, r.GetCaravans().front());
        }
        for (const Field& f : caravan) {
            SCOPED_TRACE(std::string("caravan ") + f.name);
            f.check(r, r.GetCaravans().front());
        }
        ASSERT_NE(r.GetPath(), nullptr);
        EXPECT_FLOAT_EQ(r.GetPath()->GetLength(), 10.0f) << "\"path\"";
    };

    KVTradeRoute* first = nullptr;
    ASSERT_EQ(Read("<traderoute>" + elements(route) + "<caravan>" + elements(caravan) + "</caravan></traderoute>",
                   true, &first),
              "read");
    checkEvery(*first, "read");
    RV3XMLTree saved(L"traderoute");
    first->Save(saved);
    const std::string text = Text(saved);
    // Looks for the route's own fields in the form the row gave them. The caravan's fields are
    // covered by the second checkEvery and by the comparison of both texts.
    for (const Field& f : route)
        EXPECT_NE(text.find(std::string("<") + f.name + ">" + f.text + "<"), std::string::npos) << f.name;
    // Frees buildings 500 and 501: with the first route still there, the second load would be
    // refused because the building already has a trade route. The pointer first is not to be used
    // after this.
    world.game->GetTradeRoutes().Clear();

    auto* fresh = new KVTradeRoute(&world);
    world.game->AddTradeRoute(fresh);
    fresh->Load(saved);
    checkEvery(*fresh, "fresh");
    RV3XMLTree again(L"traderoute");
    fresh->Save(again);
    // Equal texts show that a field survives a second pass too, including one that the tables do
    // not list.
    EXPECT_EQ(Text(again), text);
}

TEST_F(traderouteRows, TheReadersDefaultsAndFixUps) {
    struct Case {
        const char* name;
        std::string row;
        bool path;
        std::function<void(KVTradeRoute&)> check;
    };
    // The two ends without "startpos" and "endpos", shared by the rows, so each case adds just the
    // elements it is about.
    const std::string ends = "<startnodeid>500</startnodeid><startobjid>500</startobjid>"
                             "<endnodeid>501</endnodeid><endobjid>501</endobjid>";
    const Case cases[] = {
        {"defaults left out: initializing, built, forward, level 0", "<traderoute>" + ends + "</traderoute>", false,
         [](KVTradeRoute& r) {
             // None of these elements is in the row. A missing "build" reads as 1 and not 0, so a
             // row without it counts as fully built.
             EXPECT_EQ(r.GetState(), State::Initializing);
             EXPECT_FLOAT_EQ(r.GetBuild(), 1.0f);
             EXPECT_TRUE(r.IsForward());
             EXPECT_EQ(r.GetUpgradeLevel(), 0u);
             EXPECT_FLOAT_EQ(r.GetLastInterrupt(), 0.0f);
         }},
        {"an initializing route's ends at (0, 0) are its nodes' entrances", "<traderoute>" + ends + "</traderoute>",
         false,
         [this](KVTradeRoute& r) {
             // The row gives no positions, so both ends start at (0, 0) and are replaced by the
             // exits of the buildings 500 and 501.
             EXPECT_EQ(r.GetStartPos(), world.game->GetBuildings().FindById(500)->GetExit());
             EXPECT_EQ(r.GetEndPos(), world.game->GetBuildings().FindById(501)->GetExit());
         }},
        {"a caravan without \"brigadeid\" gets a brigade at its \"pathpos\"",
         "<traderoute><state>active</state><pathlength>10</pathlength>" + ends +
             "<caravan><state>exiting</state><pathpos>4</pathpos></caravan></traderoute>",
         true,
         [](KVTradeRoute& r) {
             // Stops this check before front() if the caravan was not read.
             ASSERT_EQ(r.GetCaravans().size(), 1u);
             const KVTradeCaravan& caravan = r.GetCaravans().front();
             EXPECT_TRUE(caravan.forward) << "\"fwd\" left out keeps a new caravan's direction";
             ASSERT_TRUE(caravan.brigade.IsValid());
             // The path starts at x = 190 and "pathpos" is 4, so the target is x = 194, although
             // the row has no "trgtpos".
             EXPECT_NEAR(caravan.targetPos.x, 194.0f, 1e-3f) << "the brigade stands where the caravan is";
         }},
    };
    for (const Case& c : cases) {
        KVTradeRoute* route = nullptr;
        ASSERT_EQ(Read(c.row, c.path, &route), "read") << c.name;
        c.check(*route);
        // The cases use the same two buildings, so each route has to go before the next row is
        // read.
        world.game->GetTradeRoutes().Clear();
    }
}

TEST_F(traderouteRows, EachRefusalNamesWhatItCouldNotFind) {
    KVTradeRoute* first = nullptr;
    // Reads a complete route that takes both buildings, so that a second row naming one of them is
    // refused.
    const auto taken = [&] {
        return Read("<traderoute><startnodeid>500</startnodeid><startobjid>500</startobjid>"
                   "<endnodeid>501</endnodeid><endobjid>501</endobjid></traderoute>",
                    false, &first);
    };
    // Most rows are XML read as they stand. "taken" and "two factions" are markers for cases that
    // need more setup, and a message of "?" stands for a refusal whose wording is not compared.
    struct Case {
        std::string row;
        std::string message;
    };
    // The rows for a missing object name 520 as their node, which is found, so that loading gets
    // past the node and fails on the object.
    const Case cases[] = {
        {"<traderoute><startnodeid>9999</startnodeid></traderoute>",
         "Error loading trade route. Could not find start node with id 9999."},
        {"<traderoute><startnodeid>520</startnodeid><startobjid>9998</startobjid></traderoute>",
         "Error loading trade route. Could not find start obj with id 9998."},
        {"<traderoute><endnodeid>9997</endnodeid></traderoute>",
         "Error loading trade route. Could not find end node with id 9997."},
        {"<traderoute><endnodeid>520</endnodeid><endobjid>9996</endobjid></traderoute>",
         "Error loading trade route. Could not find end obj with id 9996."},
        {"taken", "Error loading trade route. Building already has a trade route. 500"},
        {"<traderoute><state>detaching</state><caravan><brigadeid>9995</brigadeid></caravan></traderoute>",
         "Error loading trade route. Could not caravan brigade (9995)."},
        {"<traderoute><state>sideways</state></traderoute>", "?"},
        {"two factions", "The saved game is damaged: trade route %ID% joins places of two factions."},
    };
    for (const Case& c : cases) {
        if (c.row == "taken") {
            ASSERT_EQ(taken(), "read");
            // Naming building 500 as the start node is enough for the refusal; the row needs no
            // end.
            EXPECT_EQ(Read("<traderoute><startnodeid>500</startnodeid></traderoute>"), c.message);
            world.game->GetTradeRoutes().Clear();
            continue;
        }
        if (c.row == "two factions") {
            auto& end = dynamic_cast<KVCmdObject&>(world.game->GetObjectById(501));
            const int32_t faction = end.GetOwnFactionIndex();
            // Moves just the end building to another faction, so the two ends no longer match.
            end.SetOwnFaction(faction + 1);
            KVTradeRoute* route = nullptr;
            const std::string message = Read("<traderoute><startnodeid>500</startnodeid><startobjid>500</startobjid>"
                                             "<endnodeid>501</endnodeid><endobjid>501</endobjid></traderoute>",
                                             false, &route);
            std::string expected = c.message;
            // The ID is given out when the route is made, so the expected text is completed here,
            // from the route that Read hands out in spite of the refusal.
            expected.replace(expected.find("%ID%"), 4, std::to_string(route->GetID()));
            EXPECT_EQ(message, expected) << "the game's text, naming the route";
            // Puts the faction back, because the cases share one world.
            end.SetOwnFaction(faction);
            world.game->GetTradeRoutes().Clear();
            continue;
        }
        const std::string message = Read(c.row);
        // A refused row leaves its route half read: the check before a load keeps such rows out.
        world.game->GetTradeRoutes().Clear();
        if (c.message == "?")
            EXPECT_NE(message, "read") << "an unknown state name is refused";
        else
            EXPECT_EQ(message, c.message);
    }
}

}  // namespace
