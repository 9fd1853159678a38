/*
 * Drives the game scene's on-screen panels through a headless fixture: a test changes the game
 * (day, tuning, selection, text size, pause), calls one update method of the scene, then reads
 * back page text, window colours, panel fields or captured log messages. Nothing refreshes between
 * those calls, so the order of change, step and update is itself under test. Several tests call
 * the same update twice to show that it acts only on a change. The second fixture adds a display,
 * a cursor and portrait windows, because highlighting depends on where the mouse is.
 */
#include <gtest/gtest.h>

#include "../world/GameTextTables.h"
#include "GameSceneTestSupport.h"
#include "game/KVLanguageModule.h"
#include "game/map/KVMapRegion.h"
#include "game/session/KVSelection.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageEntry.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3Display.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "game/app/settings/KVSettings.h"

namespace {

using gamescenetest::GameSceneFixture;
using gamescenetest::Text;
using gamescenetest::UnlaidPage;

class GameScenePanelsTest : public GameSceneFixture {
protected:
    // Searches the scene's tree for the page and joins the text of its top-level XML elements. A
    // missing page and a page without text both give an empty string.
    std::string PageText(const std::string& name) {
        auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(scene->FindChild(name, kRV3ClassGPLO, true));
        std::string text;
        if (page)
            for (RV3XMLElement* child : page->GetPageTexture().GetXML().GetChildren()) text += Text(*child);
        return text;
    }
    // The reference is taken before the move because the unique_ptr is empty afterwards. The item
    // container then owns the window, so the reference holds only while the window stays in it.
    RV3EntityGUIWindow& AddWindow(const std::string& name) {
        auto window = std::make_unique<RV3EntityGUIWindow>(nullptr);
        RV3EntityGUIWindow& added = *window;
        Items().AddChild(std::move(window), name, 0.0f);
        return added;
    }
    // Gives the index of the string that combines two entries, the same value the scene keeps in
    // seasonTextIndex; the season goes first and the part second.
    static uint32_t Pair(uint32_t first, uint32_t second) { return GetLanguage(kLanguageKV).GetPairIndex(first, second); }

    kvworldtest::GameTextTables texts;
};

// The days sit on the edges. Day 30.0 still counts as early and 60.0 as middle, while 31.0 and
// 60.2 have moved on, so a third includes its last day. The quarter works the other way: 90.0 is
// already early spring. Day 359.9 is 89.9 days into the last quarter, hence late fall.
TEST_F(GameScenePanelsTest, TheSeasonTextNamesTheThirdOfTheQuarter) {
    AddPage("SeasonText");
    struct Case {
        float    day;
        uint32_t season, part;
    };
    // Winter 1833, spring 1831, fall 1827; early 1828, middle 1830, late 1829.
    const Case cases[] = {{0.0f, 1833, 1828},  {30.0f, 1833, 1828}, {31.0f, 1833, 1830}, {60.0f, 1833, 1830},
                          {60.2f, 1833, 1829}, {90.0f, 1831, 1828}, {359.9f, 1827, 1829}};
    for (const Case& c : cases) {
        game->SetGameDay(c.day);
        scene->UpdateSeasonText();
        const uint32_t index = Pair(c.season, c.part);
        EXPECT_EQ(static_cast<int32_t>(index), scene->seasonTextIndex) << "day " << c.day;
        EXPECT_EQ("<p align='center'>" + ToUTF8(GetLanguage(kLanguageKV).GetString(index)->text) + "</p>",
                  PageText("SeasonText"))
            << "day " << c.day;
    }
}

TEST_F(GameScenePanelsTest, MonthsElevenAndTwelvePostTheWinterMessagesWithTheRoundedRates) {
    AddPage("SeasonText");
    struct Scene : gamescenetest::TestScene {
        using TestScene::TestScene;
        // Captures each message in place of the inherited handling, so a test can count them and
        // read their markup. The item is moved, since it is taken by value.
        void AddLogMessage(MessageLogItem item) override { log.push_back(std::move(item)); }
        std::vector<MessageLogItem> log;
    };
    // A second scene over the fixture's game: it sees the same day and tuning but keeps its own
    // log.
    Scene recording(game);
    recording.SetSize(4.0f / 3.0f, 1.0f);
    KVTuning tuning = game->GetTuning();
    // The winter message is worked out from these two rates: the share is 0.5 / 2.0 = 25 percent,
    // and the rate is 0.5 * 5 = 2.5, which rounds up to 3.
    tuning.fallFarmRate = 2.0f;
    tuning.winterFarmRate = 0.5f;
    game->SetTuning(tuning);

    game->SetGameDay(30.0f);
    recording.UpdateSeasonText();
    EXPECT_EQ(1u, game->GetSeasonPart());
    EXPECT_TRUE(recording.log.empty()) << "month 1 has no message";

    game->SetGameDay(330.0f);
    recording.UpdateSeasonText();
    ASSERT_EQ(1u, recording.log.size());
    EXPECT_EQ(ToUTF8(GetLanguage(kLanguageKV).GetString(1341)->text), Text(*recording.log[0].markup));
    EXPECT_EQ(4, recording.log[0].sound);
    EXPECT_FALSE(recording.log[0].continued);

    // 360 / 30 gives month 12, not 0: the day is not wrapped at the year's end, and the twelfth
    // month has a message of its own.
    game->SetGameDay(360.0f);
    recording.UpdateSeasonText();
    EXPECT_EQ(12u, game->GetSeasonPart()) << "the month is not taken within the year";
    ASSERT_EQ(2u, recording.log.size());
    const RV3XMLTree& winter = *recording.log[1].markup;
    EXPECT_EQ("<b id='rate'>3</b>", Text(*winter.FindChildById(L"rate", true))) << "iround(2.5) is 3";
    EXPECT_EQ("<b id='ratepercent'>25</b>", Text(*winter.FindChildById(L"ratepercent", true)));

    // The day has not moved, so the month equals the one already handled and the log must stay at
    // two entries.
    recording.UpdateSeasonText();
    EXPECT_EQ(2u, recording.log.size()) << "each month posts once";
}

// A fall that yields nothing leaves the other seasons no share of it: the
// message shows a dash, never the least integer a rounded NaN or infinity gives.
TEST_F(GameScenePanelsTest, ASeasonsShareOfAFallThatYieldsNothingIsADash) {
    struct Scene : gamescenetest::TestScene {
        using TestScene::TestScene;
        void AddLogMessage(MessageLogItem item) override { log.push_back(std::move(item)); }
        std::vector<MessageLogItem> log;
    };
    struct Case {
        const char* name;
        float       summer, fall;
        const char* rate;
        const char* share;
    };
    // The rate shown is the summer rate times 5 and the share is summer / fall in percent: 1 and 4
    // give 5 and 25. Zero or negative fall leaves the rate readable and dashes only the share.
    // With 1e30 both results are beyond an integer, so both become dashes.
    const Case cases[] = {
        {"nothing of nothing", 0.0f, 0.0f, "0", "\u2013"},
        {"something of nothing", 4.0f, 0.0f, "20", "\u2013"},
        {"a negative fall", 4.0f, -1.0f, "20", "\u2013"},
        {"a rate past any count", 1e30f, 2.0f, "\u2013", "\u2013"},
        {"a share", 1.0f, 4.0f, "5", "25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene recording(game);
        recording.SetSize(4.0f / 3.0f, 1.0f);
        KVTuning tuning = game->GetTuning();
        tuning.summerFarmRate = c.summer;
        tuning.fallFarmRate = c.fall;
        game->SetTuning(tuning);
        // The game outlives each case's scene and remembers the last month handled. Without this
        // reset the second case would already be at month 6 and post no message.
        game->SetSeasonPart(0);
        game->SetGameDay(180.0f);  // month 6: summer
        recording.UpdateSeasonText();
        ASSERT_EQ(1u, recording.log.size());
        const RV3XMLTree& summer = *recording.log[0].markup;
        EXPECT_EQ(std::string("<b id='rate'>") + c.rate + "</b>", Text(*summer.FindChildById(L"rate", true)));
        EXPECT_EQ(std::string("<b id='ratepercent'>") + c.share + "</b>",
                  Text(*summer.FindChildById(L"ratepercent", true)));
    }
}

TEST_F(GameScenePanelsTest, TheRegionIsLookedUpAtMostOnceASecondAndNamedOnlyOnceDiscovered) {
    AddPage("MapRegion");
    auto owned = std::make_unique<KVMapRegion>();
    // A square around the origin, wide enough to contain the point the scene looks up.
    owned->SetOutline({RV3Vector(-10.0f, -10.0f), RV3Vector(10.0f, -10.0f), RV3Vector(10.0f, 10.0f),
                       RV3Vector(-10.0f, 10.0f)});
    RV3LanguageEntry title;
    title.text = L"Westmarch";
    // The region stores only a pointer, so the local entry has to stay alive through every update
    // that may print the name.
    owned->m_titleText = &title;
    KVMapRegion& region = game->GetRegionIndex().AddMapRegion(std::move(owned));

    scene->UpdateRegionName();
    EXPECT_EQ(&region, scene->GetLastRegion()) << "the first call looks at once";
    EXPECT_EQ("", PageText("MapRegion")) << "not discovered";

    region.m_discovered = true;
    // Clears the remembered region so that the next checks can tell a fresh lookup from a stale
    // result. It does not restart the wait: 600 ms after the first lookup nothing happens, and at
    // 1200 ms the region is found again.
    scene->ForgetShownRegion();
    Step(600.0f);
    scene->UpdateRegionName();
    EXPECT_EQ(nullptr, scene->GetLastRegion()) << "within the second";
    Step(600.0f);
    scene->UpdateRegionName();
    EXPECT_EQ(&region, scene->GetLastRegion());
    EXPECT_EQ("Westmarch", PageText("MapRegion"));
}

TEST_F(GameScenePanelsTest, DeselectingHidesTheDetailsAndCommandPanelsAndANewOwnerStartsAtItsFirstRow) {
    kvtest::FakeWorld world(*game, {7, 8});
    RV3EntityGUIWindow& title = AddWindow("DetailsTitle");
    RV3EntityGUIWindow& info = AddWindow("TradeRouteStatusText");
    world.Ref(7)->SetFogFlags(false, true);
    game->GetSelection().SetSelection({world.Ref(7)}, false, false);
    ASSERT_EQ(1u, game->CountSelected(0));
    // Both values start away from zero, so the reset on a change of owner is visible.
    scene->portraitScroll = scene->portraitScrollTarget = 2.0f;
    scene->UpdateGUI();
    // These are flag bits, with several panels showing at once; that the object's id is also 7 is
    // a coincidence.
    EXPECT_EQ(7u, scene->KVEntityWorldScene::panelFlags);
    EXPECT_EQ(7u, scene->panelObjectId);
    EXPECT_EQ(0.0f, scene->portraitScroll) << "a new owner starts with its first row";
    scene->portraitScrollTarget = 2.0f;
    scene->UpdateGUI();
    EXPECT_EQ(2.0f, scene->portraitScrollTarget) << "the same owner keeps its row";

    game->GetSelection().ClearSelection();
    scene->UpdateGUI();
    EXPECT_EQ(1u, scene->KVEntityWorldScene::panelFlags) << "only the mini-map panel stays";
    EXPECT_EQ(0u, scene->panelObjectId);
    EXPECT_FALSE(title.IsVisible());
    EXPECT_FALSE(info.IsVisible());
    EXPECT_TRUE(info.IsDisabled());
}

// The panel a selection shows: the city a selected brigade stands in, so the city's portrait row
// and troop orders stay in view, else the first selected object's own.
struct PanelPlaceForTest : kvtest::FakeCmdObject {
    explicit PanelPlaceForTest(int kind) : kind(kind) {}
    bool IsKindOf(int32_t code) const override { return code == kind || KVCmdObject::IsKindOf(code); }
    int32_t GetObjectType() const override { return kind; }
    // Counts calls instead of filling anything, which reveals whose panel the scene chose to
    // build.
    void FillSidePanel(KVSelectionPanel&) override { ++filled; }
    int kind;
    int filled = 0;
};

TEST_F(GameScenePanelsTest, ABrigadeSelectedInsideACityShowsTheCitysPanel) {
    // Declared before the references and therefore destroyed after them, as locals go in reverse
    // order.
    RV3PtrList<KVCmdObject> objects;
    std::map<uint32_t, KVCmdObject::Ref> refs;
    std::map<uint32_t, PanelPlaceForTest*> places;
    const auto make = [&](uint32_t id, int kind) {
        auto* place = new PanelPlaceForTest(kind);
        place->SetID(id);
        place->SetFogFlags(false, true);
        refs[id] = KVCmdObject::Ref(objects.PushBack(place));
        places[id] = place;
        game->RegisterCmdObject(refs[id]);
    };
    make(1, KVWorldObject::kTypeCity);
    make(2, KVWorldObject::kTypeBrigade);  // a ship, which carries troops
    make(10, KVWorldObject::kTypeBrigade);  // inside the city
    make(11, KVWorldObject::kTypeBrigade);  // inside the city
    make(12, KVWorldObject::kTypeBrigade);  // in the field
    make(13, KVWorldObject::kTypeBrigade);  // aboard the ship
    for (uint32_t id : {10u, 11u}) refs[id]->SetContainerRef(refs[1]);
    refs[13]->SetContainerRef(refs[2]);

    struct Case {
        std::vector<uint32_t> selected;
        uint32_t shown;
        const char* why;
    };
    // The container's panel is used only if the container is a city and the whole selection shares
    // it. Brigades 10 and 12 do not, so the first selected wins; 13 has a container, but its kind
    // is brigade.
    const Case cases[] = {
        {{10}, 1, "one brigade inside the city"},
        {{11, 10}, 1, "all of the city's garrison"},
        {{1}, 1, "the city itself"},
        {{12}, 12, "a brigade in the field shows its own"},
        {{10, 12}, 10, "inside and outside: the first selected"},
        {{13}, 13, "a brigade aboard a ship keeps its own"},
    };
    for (const Case& c : cases) {
        // Order matters here: with a mixed selection the first entry decides the panel.
        std::list<KVCmdObject::Ref> selection;
        for (uint32_t id : c.selected) selection.push_back(refs[id]);
        game->GetSelection().SetSelection(selection, false, false);
        // The same objects serve every case, so the counters restart to let exactly one fill be
        // expected.
        for (auto& [id, place] : places) place->filled = 0;
        scene->UpdateGUI();
        EXPECT_EQ(c.shown, scene->panelObjectId) << c.why;
        EXPECT_EQ(1, places[c.shown]->filled) << c.why << ": the panel's object fills it";
    }
    // The selection still refers to objects local to this test, while the game belongs to the
    // fixture and lives longer.
    game->GetSelection().Reset();
}

// The player's text size scales the pages' own em sizes; it is set again only once it changed.
TEST_F(GameScenePanelsTest, TheTextSizeReachesThePagesOnceItChanges) {
    RV3ExpressionManager* expressions = RV3ExpressionManager::Instance();
    ASSERT_NE(expressions, nullptr);
    pageType.SetEmSizeExpression(expressions->ParseExpression("0.02f"));
    UnlaidPage& tracker = AddPage("QuestTracker");
    UnlaidPage& log = AddPage("MessageLog");
    pageType.AddInstance();
    auto owned = std::make_unique<UnlaidPage>(&pageType);
    UnlaidPage& tooltip = *owned;
    scene->AddChild(std::move(owned), "Tooltip", 0.0f);
    KVSettings& settings = *game->GetSettings();

    settings.GUIFontScale = 1.5f;
    scene->ApplyFontScale();
    for (const UnlaidPage* page : {&tracker, &log, &tooltip}) EXPECT_FLOAT_EQ(page->GetEmSize(), 0.03f);
    // A marker value no scale would produce: if the next call wrote the pages again, it would be
    // replaced by 0.03.
    tracker.SetEmSize(0.5f);
    scene->ApplyFontScale();
    EXPECT_FLOAT_EQ(tracker.GetEmSize(), 0.5f) << "the same size: the pages are left as they are";
    // The scale applies to the type's own 0.02, giving 0.018. Scaling the current size instead
    // would compound to 0.03 * 0.9 = 0.027.
    settings.GUIFontScale = 0.9f;
    scene->ApplyFontScale();
    for (const UnlaidPage* page : {&tracker, &log, &tooltip}) EXPECT_FLOAT_EQ(page->GetEmSize(), 0.018f);
}

TEST_F(GameScenePanelsTest, ThePauseButtonPulsesOnTheRealClock) {
    RV3EntityGUIWindow& pause = AddWindow("Pause");
    scene->hudButtons[KVEntityGameScene::kHudPause] = &pause;
    game->SetPaused(true);
    // Steps add up, so the samples fall 125, 250 and 500 ms after the start. The shade climbs from
    // 0.75 to 1.0 and is back at 0.5, although the game is paused throughout.
    const std::pair<float, float> cases[] = {{125.0f, 0.75f}, {125.0f, 1.0f}, {250.0f, 0.5f}};
    for (const auto& [ms, shade] : cases) {
        Step(ms);
        scene->UpdatePauseColour();
        EXPECT_FLOAT_EQ(shade, pause.GetColour()[0]) << game->GetGameTime().GetRealClock();
        EXPECT_FLOAT_EQ(shade, pause.GetColour()[2]);
        EXPECT_FLOAT_EQ(1.0f, pause.GetAlpha());
    }
    game->SetPaused(false);
    // No step comes before this call, so the clock still stands where the paused shade was 0.5;
    // full colour shows that unpausing ends the pulse at once.
    scene->UpdatePauseColour();
    EXPECT_FLOAT_EQ(1.0f, pause.GetColour()[1]);
}

}  // namespace

namespace {

// Portraits of the details panel under a cursor the test places on the screen.
class GameScenePortraitHighlightTest : public gamescenetest::GameSceneFixture {
protected:
    // The world member is initialised before this body runs, so its references can be used here.
    // Clip position (0, 0) is the middle of the screen: the rectangle of 7 spans it, while that of
    // 8 begins at x = 5 and misses it.
    GameScenePortraitHighlightTest() : GameSceneFixture(SessionOf({}, -1, true)) {
        session.GetDisplay()->AttachDevice(gfx9::null::CreateTestDevice());
        session.GetPrimaryScreen()->SetSize(1024, 768);
        session.GetCursorManager().SetClipPosition(RV3Vector(0.0f, 0.0f));
        scene->KVEntityWorldScene::panelFlags = KVEntityWorldScene::kPanelDetails;
        for (uint32_t id : {7u, 8u}) {
            auto window = std::make_unique<RV3EntityGUIWindow>(nullptr);
            window->SetRect(id == 7 ? -10.0f : 5.0f, -10.0f, 20.0f, 20.0f);  // only 7 under the cursor
            // The slot keeps a raw pointer, taken before the window moves into the item container
            // that owns it.
            scene->portraitSlots.push_back({window.get(), world.Ref(id)});
            Items().AddChild(std::move(window), "Portrait", 0.0f);
        }
    }
    // Runs before the world member is destroyed, so neither the selection nor the slots still
    // refer to its objects when they go.
    ~GameScenePortraitHighlightTest() override {
        game->GetSelection().Reset();
        scene->portraitSlots.clear();
    }
    // Lists the highlighted ids in order, separated by spaces. An expired reference reads as
    // "dead", so a leftover entry cannot pass for an empty highlight.
    std::string Highlighted() {
        std::string ids;
        for (const KVCmdObject::Ref& entry : game->GetSelection().GetHighlighted())
            ids += (ids.empty() ? "" : " ") + (entry.IsValid() ? std::to_string(entry->GetID()) : "dead");
        return ids;
    }
    kvtest::FakeWorld world{*game, {7, 8}};
};

TEST_F(GameScenePortraitHighlightTest, APortraitUnderTheCursorIsHighlightedUnlessTheWorldOrABoxDragHasTheMouse) {
    scene->DoHighlight();
    EXPECT_EQ("7", Highlighted());

    scene->dragMode = 0;
    scene->dragState = 2;
    scene->DoHighlight();
    EXPECT_EQ("", Highlighted()) << "a box drag ignores the portraits";
    // Each condition is undone before the next is tried, so every empty result has a single cause.
    scene->dragState = 0;

    scene->mouseOverWorld = true;
    scene->DoHighlight();
    EXPECT_EQ("", Highlighted());
    scene->mouseOverWorld = false;

    // The slot and its window remain under the cursor; only the object behind them is gone.
    world.Destroy(7);
    scene->DoHighlight();
    EXPECT_EQ("", Highlighted()) << "a dead portrait's object gives the mouse to the world";
}

}  // namespace
