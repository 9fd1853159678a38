/*
 * Follows brigades through a city: numbering, the home list, entry with supplies, settling, and
 * their portraits in the side panel. The home list and the contents are separate, so a brigade may
 * be in either or both, and the panel list merges them. CreateBrigade ties the parts together: it
 * picks a type, numbers the brigade, enters it in both lists and in the effective faction, and
 * turns the panel to it if the city is selected. Lists hold references that can go dead without
 * being dropped, which several tests rely on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../brigades/BrigadeHelperTestSupport.h"
#include "CityFixture.h"
#include "../world/SidePanelWindows.h"
#include "../world/core/StandInView.h"
#include "game/present/KVWindowParams.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/gui/RV3EntityGUIElement.h"

namespace {

using namespace kvcitytest;
using kvhelpertest::HelperBrigade;
using kvhelpertest::HelperType;
using Subclass = KVBrigadeType::Subclass;

class CityHomeBrigadesTest : public CityTest {
protected:
    CityBrigadeType& Type(Subclass subclass = Subclass::None) { return Own(new CityBrigadeType(app, subclass)); }
    HelperBrigade& Brigade(KVBrigadeType& type, uint32_t units = 10, int32_t faction = 1) {
        HelperBrigade& brigade = brigades.Add(nextId++, type, units);
        brigade.SetOwnFaction(faction);
        return brigade;
    }
    // The number is set by hand because AddBrigade assigns none.
    HelperBrigade& Home(City& city, KVBrigadeType& type, int32_t number) {
        HelperBrigade& brigade = Brigade(type);
        brigade.SetHomeCityNumber(number);
        city.AddBrigade(brigade.Self());
        return brigade;
    }
    // A dead reference is shown as 0 and not skipped, so the tests can see that its place in the
    // list remains.
    static std::vector<uint32_t> HomeIds(const KVCity& city) {
        std::vector<uint32_t> ids;
        for (const KVCity::BrigadeRef& ref : city.GetHomeBrigades()) ids.push_back(ref.IsValid() ? ref->GetID() : 0);
        return ids;
    }
    static std::vector<uint32_t> Ids(const std::list<KVCmdObject::Ref>& refs) {
        std::vector<uint32_t> ids;
        for (const KVCmdObject::Ref& ref : refs) ids.push_back(ref.IsValid() ? ref->GetID() : 0);
        return ids;
    }

    kvhelpertest::HelperWorld brigades{game};
};

TEST_F(CityHomeBrigadesTest, NumbersAreTheLowestFreeAmongBrigadesOfTheSameType) {
    CityBrigadeType& foot  = Type();
    CityBrigadeType& horse = Type();
    City&            city  = AddCity(1, 10.0f);
    // Leaves 2 as the lowest gap for foot; the horse brigade holding 2 is of another type and must
    // not close it.
    for (int32_t number : {0, 1, 3}) Home(city, foot, number);
    Home(city, horse, 2);
    HelperBrigade& next = Brigade(foot);
    EXPECT_EQ(city.AssignBrigadeNumber(next), 2) << "another type's number does not block";

    // Together with the 2 added next, this takes each number from 0 to 14 once.
    for (int32_t number = 4; number < 15; ++number) Home(city, foot, number);
    Home(city, foot, 2);
    EXPECT_EQ(city.AssignBrigadeNumber(next), 0) << "all fifteen taken: a sixteenth shares 0";
    // Now 0 is held twice. Duplicates are accepted and the answer stays 0.
    Home(city, foot, 0);
    EXPECT_EQ(city.AssignBrigadeNumber(next), 0) << "and numbering goes on";

    // 15 lies outside the range 0 to 14, so a listed brigade carrying it makes the next assignment
    // throw.
    Home(city, foot, 15);
    EXPECT_EQ(ThrownMessage([&] { city.AssignBrigadeNumber(next); }), "Brigade number exceeds maximum");

    CityBrigadeType& rooted = Type();
    rooted.Def().disbandable = false;
    HelperBrigade& fixed = Brigade(rooted);
    // A new city, so that the bad number 15 in the first one cannot be the cause of the exception.
    EXPECT_EQ(ThrownMessage([&] { AddCity(1, 1.0f).AssignBrigadeNumber(fixed); }),
              "Only brigades that use unit points use brigade numbers");
}

TEST_F(CityHomeBrigadesTest, AddingAndRemovingHomeBrigades) {
    CityBrigadeType& foot = Type();
    City&            city = AddCity(1, 10.0f);
    HelperBrigade&   a    = Brigade(foot);
    HelperBrigade&   b    = Brigade(foot);
    city.AddBrigade(a.Self());
    city.AddBrigade(b.Self());
    EXPECT_EQ(HomeIds(city), (std::vector<uint32_t>{a.GetID(), b.GetID()}));
    ASSERT_TRUE(a.GetHome().IsValid());
    EXPECT_EQ(a.GetHome()->GetID(), city.GetID());
    EXPECT_EQ(a.GetHomeCityNumber(), 0) << "adding numbers nothing";

    // Saved first, because the brigade is taken out of the game below and the id is needed
    // afterwards.
    const uint32_t gone = a.GetID();
    city.AddBrigade(b.Self());  // listed twice: only the first entry goes
    a.MarkForRemoval();
    game.GetBrigades().Erase(game.TrackBrigadeById(gone));
    city.RemoveHomeBrigade(b.GetID());
    // The list was a, b, b. The removal took the first b and left a's dead entry in front.
    EXPECT_EQ(HomeIds(city), (std::vector<uint32_t>{0, b.GetID()})) << "dead entries stay";
    city.RemoveHomeBrigade(gone);
    EXPECT_EQ(HomeIds(city), (std::vector<uint32_t>{0, b.GetID()})) << "a dead entry is no match";
}

TEST_F(CityHomeBrigadesTest, CreateBrigadePicksFromTheOwnListThenTheCaptors) {
    CityBrigadeType& native = Type();
    CityBrigadeType& captorsFirst = Type();
    // AssignBrigadeNumber throws for such a type, so CreateBrigade has to skip the numbering for
    // it.
    captorsFirst.Def().disbandable = false;
    factions[1]->GetBrigadeTypes() = {&native};
    factions[2]->GetBrigadeTypes() = {&captorsFirst};
    City& city = AddCity(1, 10.0f, 2);
    city.SetPosition(RV3Vector(40.0f, 60.0f));
    // Takes number 0, so that the raised brigade must get 1 and not just keep a default of 0.
    Home(city, native, 0);

    KVBrigade* raised = city.CreateBrigade(0);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetBrigadeType(), &native);
    EXPECT_EQ(raised->GetHomeCityNumber(), 1);
    EXPECT_EQ(raised->GetOwnFactionIndex(), 1);
    // The brigade belongs to the natives by origin, yet it starts under the city's captor, whose
    // list and totals it joins.
    EXPECT_EQ(raised->GetCaptorFaction(), 2);
    RV3Vector at, goal, dir;
    raised->GetPosition2D(at);
    // The goal is the city's own position, so the new brigade has nowhere to march.
    raised->GetMoveTarget(goal);
    raised->GetDirection(dir);
    EXPECT_FLOAT_EQ(at.x, 40.0f);
    EXPECT_FLOAT_EQ(goal.y, 60.0f);
    EXPECT_FLOAT_EQ(dir.y, -1.0f);
    EXPECT_EQ(raised->GetContainer()->GetID(), city.GetID());
    EXPECT_EQ(raised->GetHome()->GetID(), city.GetID());
    EXPECT_EQ(HomeIds(city).back(), raised->GetID());
    EXPECT_EQ(factions[2]->GetBrigades().count(raised->GetID()), 1u) << "the effective faction's";
    EXPECT_EQ(factions[2]->totalsRecounts, 1);
    EXPECT_NE(raised->GetID() & KVWorldObject::kPlayIdOrMask, 0u);

    // The own list has one entry, so index 1 becomes entry 0 of the captor's list.
    KVBrigade* captors = city.CreateBrigade(1);
    ASSERT_NE(captors, nullptr);
    EXPECT_EQ(captors->GetBrigadeType(), &captorsFirst) << "past the own list: the captor's";
    EXPECT_EQ(captors->GetHomeCityNumber(), 0) << "a type without numbers keeps none";
}

TEST_F(CityHomeBrigadesTest, CreateBrigadeRefusesMissingFactionsAndTypes) {
    CityBrigadeType& native = Type();
    // Two entries counted twice make 4 the first index past the end, while index 1 is in range but
    // empty. Both give the same error.
    factions[1]->GetBrigadeTypes() = {&native, nullptr};
    City& city = AddCity(1, 10.0f);
    // Without a captor the effective faction's list is the own one again: 2 and 3 name its entries.
    EXPECT_EQ(ThrownMessage([&] { city.CreateBrigade(4); }),
              "Error creating brigade type 4 in city thebes. Type is not defined.");
    EXPECT_EQ(ThrownMessage([&] { city.CreateBrigade(1); }),
              "Error creating brigade type 1 in city thebes. Type is not defined.") << "an empty entry";
    // Neither faction exists, and the message names both the native one and the captor.
    City& lost = AddCity(7, 10.0f, 9);
    EXPECT_EQ(ThrownMessage([&] { lost.CreateBrigade(0); }), "Factions (7, 9) not defined when creating brigade.");

    // The type now yields no brigade. CreateBrigade returns null instead of throwing and must
    // leave no trace in the home list, the contents, the game or the faction's totals.
    native.makesBrigades = false;
    const std::size_t before = game.GetBrigades().Size();
    EXPECT_EQ(city.CreateBrigade(0), nullptr);
    EXPECT_TRUE(city.GetHomeBrigades().empty());
    EXPECT_TRUE(city.GetContents().empty());
    EXPECT_EQ(game.GetBrigades().Size(), before);
    EXPECT_EQ(factions[1]->totalsRecounts, 0);
}

TEST_F(CityHomeBrigadesTest, RecruitDemandIsTheMissingMenLessTheProgressMade) {
    CityBrigadeType& foot = Type();
    foot.SetUnits(20);
    foot.Set(KVBrigadeType::kRecruitsPerMan, 2.0f);
    City& city = AddCity(1, 10.0f);
    EXPECT_FLOAT_EQ(city.GetRecruitDemand(), 0.0f) << "no home brigades";
    Home(city, foot, 0);
    Home(city, foot, 1);
    // 10 units each of 20: 10 missing at 2 recruits a man, twice.
    EXPECT_FLOAT_EQ(city.GetRecruitDemand(), 40.0f);
    HelperBrigade& over = Brigade(foot, 25);
    city.AddBrigade(over.Self());
    // The surplus is cut off at zero for each brigade: 5 men too many at 2 recruits each would
    // otherwise lower the sum to 30.
    EXPECT_FLOAT_EQ(city.GetRecruitDemand(), 40.0f) << "more men than the full count add nothing";
}

TEST_F(CityHomeBrigadesTest, EnteringObjectsHandOverWhatSuppliesTheCityHasRoomFor) {
    CityBrigadeType& cart  = Type(Subclass::Caravan);
    CityBrigadeType& sheep = Type(Subclass::Sheep);
    City&            city  = AddCity(1, 12.0f);  // holds 300
    city.SetSupplies(250.0f);
    HelperBrigade& laden = Brigade(cart);
    // The city has room for 50 of these 80, so 30 stay on the cart.
    laden.AddCargo(KVCmdObject::kCargoSupplies, 80.0f);
    city.AddContained(laden.Self());
    EXPECT_FLOAT_EQ(city.GetSupplies(), 300.0f);
    EXPECT_FLOAT_EQ(laden.GetSupplies(), 30.0f);

    HelperBrigade& more = Brigade(cart);
    more.AddCargo(KVCmdObject::kCargoSupplies, 40.0f);
    city.AddContained(more.Self());
    EXPECT_FLOAT_EQ(more.GetSupplies(), 40.0f) << "a full city takes nothing";

    // Empties the city, so that lack of room cannot be why the flock keeps its load.
    city.SetSupplies(0.0f);
    HelperBrigade& flock = Brigade(sheep);
    flock.AddCargo(KVCmdObject::kCargoSupplies, 40.0f);
    city.AddContained(flock.Self());
    EXPECT_FLOAT_EQ(city.GetSupplies(), 0.0f) << "sheep give no supplies";
    // Handing over supplies does not decide entry: the full city and the sheep's refusal still let
    // the brigades in.
    EXPECT_EQ(city.GetContents().size(), 3u);
}

TEST_F(CityHomeBrigadesTest, MigrantsBecomeNativesWithTenRecruitsEach) {
    CityBrigadeType& migrants = Type(Subclass::Migrant);
    struct Case {
        // The cap is ten recruits per native, counted after the migrants have joined: 4 natives
        // allow 40. So 25 becomes 35, 30 just reaches 40, and 38 is cut from 48 to 40.
        float recruits, after;
    } const cases[] = {{25.0f, 35.0f}, {30.0f, 40.0f}, {38.0f, 40.0f}};
    for (const Case& c : cases) {
        City& city = AddCity(1, 3.0f);
        city.SetAvailableRecruits(c.recruits);
        HelperBrigade& band = Brigade(migrants);
        // Listed with the faction first, so that its absence afterwards shows that settling took
        // it out.
        factions[1]->AddBrigade(band.Self());
        city.SettleMigrants(band);
        EXPECT_FLOAT_EQ(city.GetNativePopulation(), 4.0f);
        EXPECT_FLOAT_EQ(city.GetAvailableRecruits(), c.after) << c.recruits << " recruits";
        EXPECT_TRUE(band.IsPendingRemoval());
        // The faction loses the band at once, while the brigade itself is only marked and can
        // still be asked for its id.
        EXPECT_EQ(factions[1]->GetBrigades().count(band.GetID()), 0u);
    }
}

TEST_F(CityHomeBrigadesTest, ThePanelListsTheBrigadesInsideThenTheCitysOwnAway) {
    CityBrigadeType& foot = Type();
    City&            city = AddCity(1, 10.0f);
    City&            other = AddCity(1, 10.0f);
    HelperBrigade&   atHome = Home(city, foot, 0);
    HelperBrigade&   away   = Home(city, foot, 1);
    HelperBrigade&   field  = Home(city, foot, 2);
    HelperBrigade&   guest  = Brigade(foot);
    HelperBrigade&   foreign = Home(city, foot, 3);
    // Still on the home list, but the captor makes it another faction's brigade, and the panel
    // leaves it out.
    foreign.SetCaptorFaction(2);
    city.AddContained(atHome.Self());
    city.AddContained(guest.Self());
    // Being inside another city counts as away, just like the brigade in the field that is inside
    // nothing.
    other.AddContained(away.Self());
    std::list<KVCmdObject::Ref> listed;
    city.GetContainedBrigades(listed);
    std::vector<uint32_t> ids = Ids(listed);
    // Must stop the test on failure, since the next check reads from the third entry on. Those
    // inside are atHome and guest; atHome is also on the home list but appears once.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(std::vector<uint32_t>(ids.begin() + 2, ids.end()), (std::vector<uint32_t>{away.GetID(), field.GetID()}))
        << "at home once, through the contents; another faction's not at all";
}

}  // namespace

namespace {

// The city's side panel with the portrait row and the slots it binds.
struct CityPanelWindows : SidePanelWindows {
    CityPanelWindows() {
        Add(std::make_unique<RV3EntityGUISpriteGroup>(nullptr), "GUIPortraitIcons");
        // More slots than the test has brigades, so that the emptying of unused ones can be
        // checked too.
        for (int i = 0; i < 6; ++i) {
            PortraitSlot slot;
            slot.window = Add(std::make_unique<RV3EntityGUIElement>(nullptr), "Portrait");
            portraitSlots.push_back(slot);
        }
        panelFlags = kDetailsPanel;
    }
};

// The portrait row is how a player reaches the troops inside: a slot per brigade, the ones
// inside shown bright, the city's own abroad dimmed, and the panel's own pillar shown.
TEST_F(CityHomeBrigadesTest, TheSidePanelBindsAPortraitToEachBrigadeInsideAndDimsThoseAbroad) {
    CityBrigadeType& foot = Type();
    City&            city = AddCity(1, 10.0f);
    HelperBrigade&   atHome = Home(city, foot, 0);
    HelperBrigade&   guest  = Brigade(foot);
    HelperBrigade&   field  = Home(city, foot, 1);
    city.AddContained(atHome.Self());
    city.AddContained(guest.Self());
    CityPanelWindows panel;
    panel.panelObjectId = city.GetID();
    // Both pillars start opposite to the expected state, so FillSidePanel has to change each of
    // them.
    panel.nearPillar->SetVisible(true);
    panel.midPillar->SetVisible(false);
    // The mask decides what FillSidePanel redraws; without the portrait bit the row would stay
    // unbound.
    game.GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);
    city.FillSidePanel(panel);

    // Contents come first in order of entry, then the home brigade abroad. PortraitDisable is 0
    // for bright and 1 for dimmed.
    const struct {
        const HelperBrigade* brigade;
        float dimmed;
    } expected[] = {{&atHome, 0.0f}, {&guest, 0.0f}, {&field, 1.0f}};
    for (size_t k = 0; k < std::size(expected); ++k) {
        const KVSelectionPanel::PortraitSlot& slot = panel.portraitSlots[k];
        ASSERT_EQ(expected[k].brigade, slot.object.Get()) << "slot " << k;
        EXPECT_TRUE(slot.window->IsVisible()) << "slot " << k;
        const float* disable = FindWindowVector(slot.window, "PortraitDisable");
        ASSERT_NE(nullptr, disable) << "slot " << k;
        EXPECT_EQ(expected[k].dimmed, disable[0]) << "slot " << k;
    }
    EXPECT_FALSE(panel.portraitSlots[3].object.IsValid());
    EXPECT_FALSE(panel.portraitSlots[3].window->IsVisible());
    EXPECT_EQ(3u, city.GetPanelBrigades().size()) << "the list the row scrolls over";
    EXPECT_FALSE(panel.nearPillar->IsVisible());
    EXPECT_TRUE(panel.midPillar->IsVisible());
    EXPECT_EQ(1, panel.infoPanelsHidden);

    // A refresh of the figures alone keeps the row as it is.
    city.RemoveContained(guest.GetID());
    // The guest has no home here, so leaving removes him from the list altogether. With this mask
    // the row is not rebuilt and slot 1 still shows him.
    game.GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshStatusIcons);
    city.FillSidePanel(panel);
    EXPECT_EQ(&guest, panel.portraitSlots[1].object.Get());
    game.GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshPortraits);
    city.FillSidePanel(panel);
    // The row closes up: the brigade abroad moves from slot 2 into the guest's place.
    EXPECT_EQ(&field, panel.portraitSlots[1].object.Get()) << "the guest who left loses his portrait";
}

// The scene the city turns the panel of: a stand-in world view showing a side panel.
struct PanelView : kvworldtest::StandInView {
    // The route by which the city reaches the panel: it asks the game's world view, and this one
    // answers with whatever shown points to.
    KVSelectionPanel* GetSelectionPanel() override { return shown; }
    KVSelectionPanel* shown = nullptr;
};

// Shows the panel through the game's world view for as long as it lives.
struct ShownPanel {
    // The scene's width sets how many icons fit in a row, and so the page. The game receives the
    // address of the view member, so the object must stay where it was built until it is
    // destroyed.
    ShownPanel(KVGame& game, float sceneWidth) : game(game) {
        panel.scene->SetRect(0.0f, 0.0f, sceneWidth, 1.0f);
        view.shown = &panel;
        game.SetWorldView(&view);
    }
    // The view dies with this object, so the game must let go of it first.
    ~ShownPanel() { game.SetWorldView(nullptr); }
    KVGame&          game;
    SidePanelWindows panel;
    PanelView        view;
};

// A brigade raised in the selected city lands at the end of a long portrait row; the row turns to
// the page that holds it, so the player sees what he raised.
TEST_F(CityHomeBrigadesTest, RaisingABrigadeInTheSelectedCityTurnsThePortraitRowToIt) {
    CityBrigadeType& foot = Type();
    factions[1]->GetBrigadeTypes() = {&foot};
    City& city = AddCity(1, 10.0f);
    // These are inside without having their home here, and they fill entries 0 to 4 of the panel
    // list.
    for (int k = 0; k < 5; ++k) city.AddContained(Brigade(foot).Self());
    ShownPanel shown(game, 0.95f);  // two icons a row
    city.Select();
    // Cleared after the selection, so that the full mask found below comes from CreateBrigade.
    game.GetSelectionRefresh().SetMask(0);

    KVBrigade* raised = city.CreateBrigade(0);
    ASSERT_NE(raised, nullptr);
    ASSERT_EQ(city.GetPanelBrigades().size(), 6u) << "the list is rebuilt with the new brigade";
    EXPECT_EQ(city.GetPanelBrigades().back().Get(), raised);
    // 5 divided by 2 and rounded down gives page 2, which shows entries 4 and 5.
    EXPECT_EQ(shown.panel.portraitScrollTarget, 2.0f) << "entry 5 at two a row";
    EXPECT_EQ(game.GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshAll);

    city.Deselect();
    // Back to 0 so that a turn would show: the next brigade would be entry 6, on page 3.
    shown.panel.portraitScrollTarget = 0.0f;
    ASSERT_NE(city.CreateBrigade(0), nullptr);
    EXPECT_EQ(shown.panel.portraitScrollTarget, 0.0f) << "a city not selected leaves the panel alone";
}

TEST_F(CityHomeBrigadesTest, ThePageIsTheBrigadesEntryOverTheIconsThatFitARow) {
    CityBrigadeType& foot = Type();
    City& city = AddCity(1, 10.0f);
    std::vector<uint32_t> ids;
    HelperBrigade* first = nullptr;
    for (int k = 0; k < 15; ++k) {
        HelperBrigade& brigade = Brigade(foot);
        if (!first) first = &brigade;
        city.AddContained(brigade.Self());
        ids.push_back(brigade.GetID());
    }
    std::list<KVCmdObject::Ref> listed;
    // The list must be built while the first brigade still lives; built later, it would have no
    // dead entry to count.
    city.RebuildPanelBrigades(listed);
    // A brigade gone from the world keeps its entry: the ones after it are counted past it.
    first->MarkForRemoval();
    // If dead entries were passed over in counting, ids[4] would be entry 3 on page 1 and ids[13]
    // entry 12 on page 0, and the cases below would fail.
    game.GetBrigades().Erase(game.TrackBrigadeById(ids[0]));

    const struct {
        // The page is the entry divided by the icons a row, rounded down: 4 over 2 gives 2, 13
        // over 13 gives 1, 12 over 13 gives 0. An id that matches nothing runs to the end of the
        // list, and 15 over 2 gives 7.
        float    sceneWidth;
        uint32_t brigadeId;
        float    page;
    } cases[] = {
        {0.95f, ids[4], 2.0f},   // two a row
        {0.95f, ids[1], 0.0f},
        {1.6f, ids[13], 1.0f},   // thirteen a row
        {1.6f, ids[12], 0.0f},
        {0.95f, 9999u, 7.0f},    // not listed: the list's length, 15
        {0.95f, ids[0], 7.0f},   // a dead entry is no match
    };
    for (const auto& c : cases) {
        ShownPanel shown(game, c.sceneWidth);
        // No page is negative, so a result of 0 proves that the value was written.
        shown.panel.portraitScrollTarget = -1.0f;
        // Works although the city was never selected here; it is when a brigade is raised that the
        // selection matters.
        city.ScrollToBrigade(c.brigadeId);
        EXPECT_EQ(shown.panel.portraitScrollTarget, c.page) << c.sceneWidth << " wide, brigade " << c.brigadeId;
    }

    // With no icon in a row there is nothing to divide by, so the scroll target must keep its old
    // value.
    ShownPanel narrow(game, 0.7f);  // not one icon a row
    narrow.panel.portraitScrollTarget = 3.0f;
    city.ScrollToBrigade(ids[4]);
    EXPECT_EQ(narrow.panel.portraitScrollTarget, 3.0f);
}

}  // namespace
