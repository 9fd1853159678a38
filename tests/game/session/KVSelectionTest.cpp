/*
 * Exercises the selection and highlight lists of a KVGame against a small prepared world of
 * brigades, one city and one building. The tests hand object references to the game's selection,
 * then read back the ordered list and the flags that the objects carry themselves, since the two
 * are separate and have to agree. A destroyed object stays in the list as a dead reference until a
 * walk over the list drops it, so the raw entries and a counting call can give different answers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <string>

#include "SessionTestKinds.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/world/KVSelectionRefresh.h"

namespace {

using kvworldtest::TestBrigade;
using sessiontest::Made;
using sessiontest::TestCity;

// The player (faction 1) has brigades 1 and 5 (5 under the fog) and the
// group led by the dummy 10 with the followers 11 and 12; faction 2 has
// brigade 2 in view, brigade 3 under the fog and brigade 4 never seen; city
// 20 and building 30 belong to the player.
class SelectionWorld {
public:
    SelectionWorld() {
        Brigade(1, 1);
        Brigade(2, 2);
        Brigade(3, 2).SetFogFlags(true, true);
        Brigade(4, 2).SetFogFlags(false, false);
        Brigade(5, 1).SetFogFlags(true, true);
        TestBrigade& leader = Brigade(10, 1);
        TestBrigade& first = Brigade(11, 1);
        TestBrigade& second = Brigade(12, 1);
        leader.SetDummy(true);
        // Links 10 to 11 and 11 to 12, which makes one chain behind the dummy leader.
        kvworldtest::LinkBrigades(leader, 2, first);
        kvworldtest::LinkBrigades(first, 3, second);
        Visible(*game.GetCities().Insert(Made<TestCity>(20, &host.app)), 1);
        Visible(*game.GetBuildings().Insert(Made<kvworldtest::TestBuilding>(30, &host.app, 1.0f, false)), 1);
        // Cleared after the setup, so whatever a test finds in the mask was put there by
        // selecting.
        game.GetSelectionRefresh().SetMask(0);
    }
    // The brigades are removed while the whole game still stands, before the members are
    // destroyed.
    ~SelectionWorld() { game.GetBrigades().Clear(); }

    // The references keep the order of the ids, and the order counts: {2, 1} selects 2, because
    // the first accepted object settles the faction. With no ids the selection gets an empty list.
    void Select(std::initializer_list<uint32_t> ids, bool additive = false, bool group = false) {
        std::list<KVGame::CmdObjectRef> candidates;
        for (uint32_t id : ids) candidates.push_back(game.FindCmdObject(id));
        game.GetSelection().SetSelection(candidates, additive, group);
    }
    // The selection in order, as "1 2 3" ("dead" for a destroyed object).
    std::string Selection() const {
        // Walks the raw entries without dropping dead ones, so a test can see whether a destroyed
        // object is still listed.
        std::string text;
        for (const KVGame::CmdObjectRef& entry : game.GetSelection().GetEntries())
            text += (text.empty() ? "" : " ") + (entry.IsValid() ? std::to_string(entry->GetID()) : "dead");
        return text;
    }
    // The same by ID.
    std::string SortedSelection() const {
        // The map sorts by ID and merges repeats, which gives the same form as Flagged and lets
        // the two be compared as text.
        std::map<uint32_t, bool> ids;
        for (const KVGame::CmdObjectRef& entry : game.GetSelection().GetEntries())
            if (entry.IsValid()) ids[entry->GetID()] = true;
        std::string text;
        for (const auto& [id, present] : ids) text += (text.empty() ? "" : " ") + std::to_string(id);
        return text;
    }
    // The objects whose selected flag is set, by ID.
    std::string Flagged() {
        std::map<uint32_t, KVCmdObject*> objects;
        for (auto it = game.GetBrigades().Begin(); it.IsValid(); ++it) objects[it->GetID()] = it.Get();
        // The city and the building are looked up by ID and added to the brigades; an object that
        // is not found is skipped below.
        for (uint32_t id : {20u, 30u}) objects[id] = game.FindCmdObject(id).Get();
        std::string text;
        for (const auto& [id, object] : objects)
            if (object && object->IsSelected()) text += (text.empty() ? "" : " ") + std::to_string(id);
        return text;
    }
    // The ID has to be one of the brigades made in the constructor, since the result is
    // dereferenced without a test for null.
    TestBrigade& Brigade(uint32_t id) { return *static_cast<TestBrigade*>(game.GetBrigadeById(id)); }

    // Declared before host and so destroyed after it, because the brigades in the game are given a
    // pointer to this type.
    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::General, 1.0f);
    kvworldtest::TestApp         host;
    // Refers into host, which therefore has to be declared first.
    KVGame&                      game = host.game;

private:
    TestBrigade& Brigade(uint32_t id, int32_t faction) {
        auto* brigade = Made<TestBrigade>(id, &host.app, troops.get());
        Visible(*brigade, faction);
        game.AddBrigade(brigade);
        return *brigade;
    }
    // Objects start in view with the flags (false, true). The constructor then sets (true, true)
    // for a brigade under the fog and (false, false) for one never seen.
    static void Visible(KVCmdObject& object, int32_t faction) {
        object.SetOwnFaction(faction);
        object.SetFogFlags(false, true);
    }
};

TEST(sessionSelectionTest, SelectingFollowsTheKindFactionFogAndGroupRules) {
    struct Case {
        const char*                          name;
        std::function<void(SelectionWorld&)> act;
        const char*                          selection;
    };
    const Case cases[] = {
        {"an empty list with additive off clears",
         [](SelectionWorld& w) {
             // Something is selected first, so the empty result shows that the second call cleared
             // it.
             w.Select({1});
             w.Select({});
         },
         ""},
        {"a city then a building: the first only", [](SelectionWorld& w) { w.Select({20, 30}); }, "20"},
        {"two factions: the first accepted one's", [](SelectionWorld& w) { w.Select({2, 1}); }, "2"},
        {"an enemy under the fog", [](SelectionWorld& w) { w.Select({3}); }, ""},
        {"an enemy never seen", [](SelectionWorld& w) { w.Select({4}); }, ""},
        {"an enemy under the fog while debugging",
         [](SelectionWorld& w) {
             // Debugging lifts the fog rule for both kinds of hidden enemy: 3 is under the fog and
             // 4 was never seen.
             w.host.app.SetDebug(1);
             w.Select({3, 4});
         },
         "3 4"},
        {"the player's brigade under the fog", [](SelectionWorld& w) { w.Select({5}); }, "5"},
        {"a brigade then a city: brigades only", [](SelectionWorld& w) { w.Select({1, 20, 5}); }, "1 5"},
        {"additive reselect deselects",
         [](SelectionWorld& w) {
             // Starts from "1 5"; the additive call finds 1 already selected and takes it out,
             // leaving "5".
             w.Select({1, 5});
             w.Select({1}, true);
         },
         "5"},
        {"reselect without additive keeps it",
         [](SelectionWorld& w) {
             w.Select({1});
             w.Select({1});
         },
         "1"},
        {"group select takes a dummy-led group whole", [](SelectionWorld& w) { w.Select({11}, false, true); },
         "10 11 12"},
        {"doing it again additively deselects it whole",
         [](SelectionWorld& w) {
             // The second call names another follower than the first, yet all of 10, 11 and 12 go,
             // so a group is switched off through whichever of its followers is clicked.
             w.Select({11}, false, true);
             w.Select({12}, true, true);
         },
         ""},
        {"clicking the dummy itself takes its group", [](SelectionWorld& w) { w.Select({10}); }, "10 11 12"},
        {"the followers one by one bring in the leader",
         [](SelectionWorld& w) {
             // The leader comes last in "11 12 10" because it is added once the last missing
             // follower is selected.
             w.Select({11}, true);
             w.Select({12}, true);
         },
         "11 12 10"},
        {"deselecting a follower drops the leader",
         [](SelectionWorld& w) {
             // From "10 11 12", taking out 11 also takes out the leader 10, since the group is no
             // longer whole; 12 stays.
             w.Select({11}, false, true);
             w.Select({11}, true);
         },
         "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so neither the selection nor the debug setting carries over.
        SelectionWorld world;
        c.act(world);
        EXPECT_EQ(c.selection, world.Selection());
        EXPECT_EQ(world.SortedSelection(), world.Flagged()) << "flags follow the list";
        // The mask was 0 before the case ran, so a full refresh is asked for even where nothing
        // ended up selected.
        EXPECT_EQ(0xFFu, world.game.GetSelectionRefresh().GetMask());
    }
}

TEST(sessionSelectionTest, ASelectionPutsTheGameSceneInSelectMode) {
    SelectionWorld world;
    sessiontest::RecordingGameScene scene;
    world.game.SetGameScene(&scene);
    // An empty list is enough to bring up the select page.
    world.Select({});
    EXPECT_EQ(KVEntityGameScene::kCommandPageSelect, scene.GetCommandPage());
    // The scene was declared after the world and is destroyed before it, so it is detached here to
    // keep the game from holding a pointer to a dead scene.
    world.game.SetGameScene(nullptr);
}

TEST(sessionSelectionTest, DeselectingRunsTheObjectsDeselectInAnyCase) {
    SelectionWorld world;
    TestBrigade& outside = world.Brigade(2);
    // Sets the brigade's own flag without entering it in the selection list.
    outside.Select();
    world.game.GetSelection().DeselectObject(&outside);
    EXPECT_FALSE(outside.IsSelected()) << "deselected though it was not in the selection";
    world.Select({1, 5});
    world.game.GetSelection().DeselectObject(&world.Brigade(1));
    EXPECT_EQ("5", world.Selection());
    world.game.GetSelection().DeselectObject(nullptr);
    // Replaces the 5 selected above. Brigade 11 belongs to a group but is taken alone here.
    world.game.GetSelection().SelectObject(11);
    EXPECT_EQ("11", world.Selection()) << "one object instead of the selection";
    // No object has the ID 99, and the call leaves the current selection as it was.
    world.game.GetSelection().SelectObject(99);
    EXPECT_EQ("11", world.Selection());
}

TEST(sessionSelectionTest, ADestroyedObjectLeavesADeadEntryThatWalksDrop) {
    SelectionWorld world;
    world.Select({20});
    EXPECT_EQ(world.game.FindCmdObject(20).Get(), world.game.GetSelection().GetPrimarySelection(KVWorldObject::kTypeCity));
    // The city is selected, but asking for a brigade has to answer null instead of an object of
    // another kind.
    EXPECT_EQ(nullptr, world.game.GetSelection().GetPrimarySelection(KVWorldObject::kTypeBrigade));
    world.game.GetCities().Erase(world.game.GetCities().FindById(20));
    EXPECT_EQ("dead", world.Selection());
    EXPECT_EQ(nullptr, world.game.GetSelection().GetPrimarySelection(KVWorldObject::kTypeAny));
    EXPECT_FALSE(world.game.GetSelection().TrackPrimarySelection(KVWorldObject::kTypeAny).IsValid());
    EXPECT_EQ(0u, world.game.GetSelection().CountSelected(KVWorldObject::kTypeAny));
    // The walks above have dropped the dead entry, so the text is empty and no longer "dead".
    EXPECT_EQ("", world.Selection());

    world.Select({1, 5});
    EXPECT_EQ(2u, world.game.GetSelection().CountSelected(KVWorldObject::kTypeBrigade));
    EXPECT_EQ(0u, world.game.GetSelection().CountSelected(KVWorldObject::kTypeCity));
}

TEST(sessionSelectionTest, TheGroupLeaderIsAnsweredOnlyForAWholeGroup) {
    SelectionWorld world;
    world.Select({11}, false, true);
    EXPECT_EQ(&world.Brigade(10), world.game.GetSelection().GetSelectedGroupLeader(0));
    // Called on the brigade itself and not through the selection: one follower without its flag is
    // enough for the leader to be withheld.
    world.Brigade(12).Deselect();
    EXPECT_EQ(nullptr, world.game.GetSelection().GetSelectedGroupLeader(0)) << "a follower is not selected";
    world.Select({1});
    EXPECT_EQ(nullptr, world.game.GetSelection().GetSelectedGroupLeader(0)) << "a brigade of no group";
    world.Select({});
    EXPECT_EQ(nullptr, world.game.GetSelection().GetSelectedGroupLeader(0));
}

TEST(sessionSelectionTest, HighlightsAppendWithoutSearchingAndClearByKind) {
    SelectionWorld world;
    KVGame& game = world.game;
    const KVGame::CmdObjectRef brigade = game.FindCmdObject(1);
    const KVGame::CmdObjectRef city = game.FindCmdObject(20);

    // An empty reference is answered with 0 and adds nothing, as the count of 2 below confirms.
    EXPECT_EQ(0, game.GetSelection().Highlight(KVGame::CmdObjectRef(), false));
    EXPECT_EQ(1, game.GetSelection().Highlight(brigade, false));
    // True keeps the earlier highlights and appends; false, as in the call before, starts a new
    // list.
    EXPECT_EQ(1, game.GetSelection().Highlight(brigade, true));
    EXPECT_EQ(2u, game.GetSelection().CountHighlighted(KVWorldObject::kTypeAny)) << "the same object twice counts twice";

    // The return value tells whether the object was a brigade: the city gives 0 but is still
    // appended, which makes three entries with the brigade listed twice.
    EXPECT_EQ(0, game.GetSelection().HighlightBrigade(city, true, 7));
    EXPECT_TRUE(city->IsHovered()) << "the city stays highlighted";
    EXPECT_EQ(3u, game.GetSelection().CountHighlighted(KVWorldObject::kTypeAny));
    EXPECT_EQ(1, game.GetSelection().HighlightBrigade(game.FindCmdObject(5), true, 42));
    EXPECT_EQ(42, world.Brigade(5).GetHoverValue());
    EXPECT_EQ(city.Get(), game.GetSelection().GetFirstHighlighted(KVWorldObject::kTypeCity));
    EXPECT_EQ(brigade.Get(), game.GetSelection().GetFirstHighlighted(KVWorldObject::kTypeBrigade));

    // Four entries are listed here: brigade 1 twice, the city and brigade 5. Clearing the brigades
    // removes three of them, both entries of brigade 1 included, and leaves the city.
    game.GetSelection().ClearHighlighted(KVWorldObject::kTypeBrigade);
    EXPECT_FALSE(brigade->IsHovered());
    EXPECT_EQ(1u, game.GetSelection().CountHighlighted(KVWorldObject::kTypeAny));
    game.GetSelection().UnhighlightObject(city.Get());
    EXPECT_FALSE(city->IsHovered());
    EXPECT_EQ(0u, game.GetSelection().CountHighlighted(KVWorldObject::kTypeAny));

    game.GetSelection().Highlight(brigade, true);
    EXPECT_EQ(1, game.GetSelection().Highlight(city, false)) << "a new highlight clears the others";
    EXPECT_FALSE(brigade->IsHovered());
    // Destroys the city while it is highlighted, so that the walks below meet a dead entry and
    // have to drop it.
    game.GetCities().Erase(game.GetCities().FindById(20));
    EXPECT_FALSE(game.GetSelection().TrackFirstHighlighted(KVWorldObject::kTypeAny).IsValid());
    EXPECT_EQ(0u, game.GetSelection().CountHighlighted(KVWorldObject::kTypeAny));
}

}  // namespace
