/*
 * Checks the page that an alert light opens: its markup, its place beside the light and what its
 * links do. Most tests put brigades in the fixture's world, raise alerts on a light and then call
 * ShowAlertPage, which builds the text from the alerts held at that moment. Clicks go straight to
 * OnPageLink with an anchor, and their effect is read from the recorded camera moves, the game's
 * auto-pause flags or the console lines. The last test opens the page with the cursor and lets
 * frames keep it up to date.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "AlertTestSupport.h"
#include "rv3/script/RV3LogConsole.h"
#include "rv3/script/RV3ScriptManager.h"

namespace alertpagetest {

using namespace alerttest;
using Light = KVAlertManager::AlertLights;

class AlertPageTest : public AlertFixture {
protected:
    // The checked-in markup, without the file's last line end.
    std::string Expected(const std::string& name) {
        std::string text = ReadFile(KESTRION_TEST_DATA_DIR "/hud/" + name);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }
    // Gives copies of the lines, so a list taken before a click does not change with it. If the
    // log goes to another kind of place, the list is empty.
    std::vector<std::wstring> ConsoleLines() {
        auto* console = dynamic_cast<RV3LogConsole*>(session.GetScriptManager().GetConsoleScript().LogPlace().get());
        if (!console) return {};
        const std::list<std::wstring>& lines = console->GetBuffer().GetLines();
        return {lines.begin(), lines.end()};
    }
    // The page's first link with the attribute.
    RV3XMLTree* Link(const wchar_t* attribute) {
        RV3XMLTree* found = nullptr;
        // Held in a std::function captured by reference so that it can call itself. It goes depth
        // first, which makes the first match the first in document order.
        const std::function<void(const RV3XMLTree&)> walk = [&](const RV3XMLTree& tree) {
            for (RV3XMLElement* child : tree.GetChildren()) {
                auto* element = dynamic_cast<RV3XMLTree*>(child);
                // Text nodes fail the cast; once a link is found, the remaining nodes are skipped
                // as well.
                if (!element || found) continue;
                if (element->GetName() == L"a" && element->FindAttribute(attribute)) found = element;
                walk(*element);
            }
        };
        walk(page->GetXML());
        // Null when no link has the attribute. The tests dereference the result at once, so the
        // page must already hold that link.
        return found;
    }
    void Click(RV3XMLTree& anchor) { alerts->OnPageLink({page, &anchor}); }
    // Clicks an anchor that is not on the page, which allows values the page itself would not
    // write.
    void Click(const wchar_t* attribute, const std::wstring& value) {
        RV3XMLTree anchor(L"a");
        anchor.SetAttribute(attribute, new RV3XMLCData(value));
        Click(anchor);
    }
};

TEST_F(AlertPageTest, TheListGroupsAlertsByNamedRegionWithLinksToEachAndTheKeyHint) {
    Brigade(202, kEnemy, {2.0f, 2.0f});
    Brigade(201, kEnemy, {3.0f, 2.0f});
    Brigade(203, kEnemy, {14.0f, 2.0f});  // in the region without a display name
    Brigade(204, kEnemy, {4.0f, 2.0f});
    // Raised out of numeric order, so a list sorted by id would differ from one in order of
    // raising.
    for (uint32_t id : {202u, 201u, 203u, 204u}) Raise(Light::UnitVisibleLight, id);
    world.Destroy(204);  // gone objects are left out
    alerts->ShowAlertPage(Light::UnitVisibleLight);
    EXPECT_EQ(PageText(), Expected("alert_page_visible.xml"));
    EXPECT_EQ(alerts->GetShownPage(), Light::UnitVisibleLight);
    EXPECT_TRUE(page->IsVisible());
    // Beside its light, with the background under it.
    EXPECT_FLOAT_EQ(page->GetPos().x, 0.2f + 0.0125f);
    EXPECT_FLOAT_EQ(page->GetPos().y, 0.05f - 0.01f + 0.0125f);
    // The page is inset by 0.0125 on both sides of its background: 0.4 - 2 * 0.0125 = 0.375.
    EXPECT_FLOAT_EQ(page->GetWidth(), 0.375f);
    EXPECT_FLOAT_EQ(backgroundWindow->GetPos().x, 0.2f);
    EXPECT_FLOAT_EQ(backgroundWindow->GetWidth(), 0.4f);
    // The height depends on the text, so only its limits are checked: the two margins alone,
    // 0.025, and a page of 0.375 with them.
    EXPECT_GE(backgroundWindow->GetHeight(), 0.025f);
    EXPECT_LE(backgroundWindow->GetHeight(), 0.375f + 0.025f);
    EXPECT_TRUE(backgroundWindow->IsVisible());

    alerts->ShowAlertPage(-1);
    EXPECT_FALSE(page->IsVisible());
    EXPECT_FALSE(backgroundWindow->IsVisible());
    EXPECT_EQ(alerts->GetShownPage(), -1);
}

TEST_F(AlertPageTest, ALightWithoutAlertsSaysSoAndOneWithOnlyNamelessRegionsListsNothing) {
    alerts->ShowAlertPage(Light::BuildingLight);
    EXPECT_EQ(PageText(), Expected("alert_page_empty.xml"));

    Brigade(211, kPlayer, {14.0f, 2.0f}).SetSupplies(0.0f);
    Raise(Light::BuildingLight, 211);
    alerts->ShowAlertPage(Light::BuildingLight);
    // The light does hold an alert, so the empty text must not appear, yet a region without a
    // display name gets no links.
    EXPECT_EQ(PageText().find("Nothing to report"), std::string::npos);
    EXPECT_EQ(PageText().find("gotoid"), std::string::npos);
}

TEST_F(AlertPageTest, TheAutoPauseBoxFlipsTheLightsFlagAndRebuildsThePage) {
    alerts->ShowAlertPage(Light::UnitAttackLight);
    EXPECT_NE(PageText().find("src='unchecked'"), std::string::npos);
    // A copy, because the click rebuilds the page and with it the link inside.
    RV3XMLTree box = *Link(L"auto-pause");
    Click(box);
    EXPECT_TRUE(game->GetAutoPause(KVGame::kAutoPauseCombat));
    EXPECT_FALSE(game->GetAutoPause(KVGame::kAutoPauseSupply));
    EXPECT_NE(PageText().find("oversrc='checkedlit' src='checked'"), std::string::npos);
    EXPECT_EQ(alerts->GetShownPage(), Light::UnitAttackLight);
    // The same unchanged anchor turns the flag off again: a click flips the game's current state
    // and does not set one carried by the link.
    Click(box);
    EXPECT_FALSE(game->GetAutoPause(KVGame::kAutoPauseCombat));
}

TEST_F(AlertPageTest, LinksMoveTheCameraToTheRegionInTheStrategyViewOrToTheObject) {
    west->fogCells.fill(0);  // explored: the normal view keeps the camera's zoom
    Brigade(221, kEnemy, {2.0f, 2.0f});
    Raise(Light::UnitVisibleLight, 221);
    alerts->ShowAlertPage(Light::UnitVisibleLight);

    Click(*Link(L"gotostrategypos"));
    ASSERT_EQ(camera->moves.size(), 1u);
    EXPECT_NEAR(camera->moves[0].x, 22.0f / 3.0f, 0.01f);  // the region's centre, written with two decimals
    EXPECT_NEAR(camera->moves[0].y, 11.0f / 3.0f, 0.01f);
    EXPECT_FLOAT_EQ(camera->zooms[0], 125.0f);  // the strategy view's distance
    Click(L"gotopos", L"5.00, 6.00");
    // Unlike the strategy link, this one leaves the camera at its own distance, 123 against 125.
    EXPECT_FLOAT_EQ(camera->zooms.back(), 123.0f);
    Click(*Link(L"gotoid"));
    ASSERT_EQ(camera->moves.size(), 3u);
    EXPECT_FLOAT_EQ(camera->moves.back().x, 2.0f);
}

TEST_F(AlertPageTest, ALinkThatNamesNoPlaceWritesAConsoleLineAndEndsTheClick) {
    struct Case {
        const wchar_t* attribute;
        std::wstring   value, line;
    };
    // The first two values are well-formed points outside the world's patches; the last two cannot
    // be read as a pair of numbers.
    const Case cases[] = {
        {L"gotostrategypos", L"500.00, 2.00",
         L"scriptman: Error trying to move camera to pos (500.00, 2.00). Patch not found at that location"},
        {L"gotopos", L"-3.00, 2.00",
         L"scriptman: Error trying to move camera to pos (-3.00, 2.00). Patch not found at that location"},
        {L"gotostrategypos", L"2.00; 2.00", L"scriptman: Bad lexical cast."},
        {L"gotopos", L"two, three", L"scriptman: Bad lexical cast."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.value));
        // The console keeps the lines of earlier cases, so each case counts from where it starts.
        const std::size_t before = ConsoleLines().size();
        EXPECT_NO_THROW(Click(c.attribute, c.value));
        const std::vector<std::wstring> lines = ConsoleLines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back(), c.line);
        EXPECT_TRUE(camera->moves.empty());
    }
}

}  // namespace alertpagetest

namespace alertpagetest {

// The page is built when the mouse reaches the light; alerts raised or
// dropped while it rests there show on the next frame, not at the next opening.
TEST_F(AlertPageTest, AnOpenPageFollowsTheAlertsOfItsLight) {
    alerts->cursor = {0.22f, 0.02f};  // on the enemies light
    Frame();
    ASSERT_EQ(alerts->GetShownPage(), Light::UnitVisibleLight);
    EXPECT_EQ(PageText().find("gotoid"), std::string::npos);

    Brigade(231, kEnemy, {2.0f, 2.0f});
    Raise(Light::UnitVisibleLight, 231);
    Frame();
    EXPECT_NE(PageText().find("gotoid='231'"), std::string::npos) << PageText();

    world.Destroy(231);
    Frame();
    // The link goes with its object, but the page stays open because the cursor still rests on the
    // light.
    EXPECT_EQ(PageText().find("gotoid"), std::string::npos) << PageText();
    EXPECT_EQ(alerts->GetShownPage(), Light::UnitVisibleLight);
}

}  // namespace alertpagetest
