// The demo campaign played to its ends from the title menu, as a player plays it: "New campaign",
// the demo campaign, its difficulty, and the game opens over the player's soldiers in the west
// fields; the time let run with the pause key, and the game saved through the in-game menu. Lost:
// the strategos, walked alone onto the way Kyme's soldiers take when they march out to war, is
// sent against them with a right click on their figures, falls, and the campaign says so
// ("Defeat") and stops. Won: the defeat's message closed, the save loaded through the menu, the
// player's hoplites sent onto Kyme's city and the scouts onto its farm with clicks on what the
// picture shows take both, and the campaign says so ("Victory") and stops. One program start
// serves both.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MapPointer.h"
#include "PlayTest.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/dialogs/KVMessageWindow.h"
#include "game/session/KVGame.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVSelection.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

class DemoCampaignEnds : public playtest::MapPointerPlayTest {
protected:
    KVBrigade& Tagged(const char* tag) const {
        KVBrigade* brigade = Game().FindBrigadeByTag(tag);
        EXPECT_NE(brigade, nullptr) << tag;
        return *brigade;
    }

    // The title of the message window the campaign opened, empty while none shows.
    std::wstring ShownMessageTitle() const {
        const auto* message = dynamic_cast<const KVMessageWindow*>(FindWindow(typeid(KVMessageWindow)));
        return message && IsShown(*message) ? message->GetTitleText() : std::wstring();
    }

    // The wheel turned back a notch at a time until every one of the points is in view.
    void BringIntoView(const std::vector<RV3Vector>& points) {
        const auto allShown = [&] {
            for (const RV3Vector& point : points)
                if (!OnScreen(point)) return false;
            return true;
        };
        for (int notch = 0; notch < 14 && !allShown(); ++notch) {
            Wheel(-1);
            ASSERT_TRUE(RunFrames(20));
        }
        ASSERT_TRUE(allShown()) << "the wheel never brought them all into view";
    }

    // A click on the troop's figures selects it alone. The pointer rests there first until the
    // tooltip names it: near the window's edge an interface button may lie over the figures, and
    // another troop's figures or marker over them, and the click would go to that instead.
    void Select(KVBrigade& troop) {
        ASSERT_NO_FATAL_FAILURE(BringIntoView({troop.GetPosition()}));
        const std::optional<RV3Vector> at = PointAtNamed(troop, troop.GetDisplayName());
        ASSERT_TRUE(at) << troop.GetScriptTag() << " shows no figures that its tooltip names";
        ASSERT_TRUE(Click(static_cast<int>(at->x), static_cast<int>(at->y)));
        ASSERT_TRUE(RunFrames(2));
        ASSERT_EQ(std::vector<KVBrigade*>{&troop}, Game().GetSelection().GetLiveBrigades());
    }

    // The troop selected, then a right click on the target's figures sends it there, the wheel's
    // default order on it.
    void SendAgainst(KVBrigade& troop, const KVCmdObject& target) {
        ASSERT_NO_FATAL_FAILURE(Select(troop));
        // A target far off is brought into view after the click: zoomed out that far, a lone
        // general's figure is too small to click.
        if (!OnScreen(target.GetPosition())) {
            ASSERT_TRUE(JumpTo(target.GetPosition())) << "the mini-map does not show the target";
            ASSERT_TRUE(RunFrames(20));
        }
        ASSERT_NO_FATAL_FAILURE(BringIntoView({target.GetPosition()}));
        // Unseen in the fog, a place is sought where it stands, with a right click on the ground
        // there (a move).
        const KVCity* city = dynamic_cast<const KVCity*>(&target);
        const KVBrigade* brigade = target.ToBrigade();
        if (city || brigade) {
            const std::wstring name = city ? std::wstring(L"Kyme (") : brigade->GetDisplayName();
            const std::optional<RV3Vector> at = PointAtNamed(target, name);
            ASSERT_TRUE(at) << "no point of the target in view names it";
            ASSERT_TRUE(Click(static_cast<int>(at->x), static_cast<int>(at->y), Button::Right));
        } else if (!ClickFigures(target, Button::Right)) {
            const std::optional<RV3Vector> ground = PixelOfMapPoint(target.GetPosition());
            ASSERT_TRUE(ground) << "the target's ground is not in view";
            ASSERT_TRUE(Click(static_cast<int>(ground->x), static_cast<int>(ground->y), Button::Right));
        }
        const KVEntityCommand* order = troop.GetPendingCommand();
        ASSERT_NE(order, nullptr) << troop.GetScriptTag() << " is given no order";
        if (brigade)
            EXPECT_EQ(order->GetTargetBrigade(), brigade) << troop.GetScriptTag() << " is not sent against them";
        ASSERT_TRUE(RunFrames(2));
    }

    // Time let run: the campaign opens paused, and a tip or an alert pauses it again.
    bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
        return RunUntil(
            [&] {
                if (done()) return true;
                if (ShowsPauseIcon() && ShownMessageTitle().empty()) PressBinding(L"Pause");
                return false;
            },
            maxFrames);
    }
};

TEST_F(DemoCampaignEnds, LostWhenTheStrategosFallsAloneAgainstKymesSoldiersThenFromTheSaveWonByTakingKymeAndItsFarm) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null}));
    ASSERT_TRUE(RunToTitleMenu());
    ASSERT_TRUE(StartNewCampaignFromMenu(L"normal"));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunFrames(10));
    ASSERT_EQ("Abdera", Game().GetFaction(Game().GetPlayerFactionIndex())->GetTypeName());
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(SaveFromMenu(L"beforekyme"));
    PressBinding(L"CancelAndMenu");
    ASSERT_TRUE(RunUntil([this] { return !TitleMenu(); }, 300));

    // Lost: the strategos alone against Kyme's soldiers in the field. They leave their city to
    // war on the ridge (the ridge's archers meet them there, and with the archers beside him the
    // strategos would win), so he is sent at once to wait for them on their way, east of the
    // fields, and once he stands there and they are out he is sent against them with a right
    // click on their figures.
    {
        KVBrigade& strategos = Tagged("strategos");
        const KVCity* kyme = Game().FindCityByName("Kyme");
        ASSERT_NE(kyme, nullptr);
        const RV3Vector onTheirWay(74.5f, 85.8f);
        // The view brought between them, away from the panels round the window's edges.
        const RV3Vector& from = strategos.GetPosition();
        ASSERT_TRUE(JumpTo(RV3Vector((from.x + onTheirWay.x) * 0.5f, (from.y + onTheirWay.y) * 0.5f)));
        ASSERT_TRUE(RunFrames(2));
        ASSERT_NO_FATAL_FAILURE(BringIntoView({strategos.GetPosition(), onTheirWay}));
        ASSERT_NO_FATAL_FAILURE(Select(strategos));
        const std::optional<RV3Vector> ground = PixelOfMapPoint(onTheirWay);
        ASSERT_TRUE(ground && ClearOfPanels(*ground));
        ASSERT_TRUE(Click(static_cast<int>(ground->x), static_cast<int>(ground->y), Button::Right));
        ASSERT_TRUE(RunFrames(2));
        ASSERT_NE(strategos.GetPendingCommand(), nullptr) << "the strategos is given no order";
        const auto standsOnTheirWay = [&] {
            return strategos.IsIdle() && strategos.GetPosition().Distance(onTheirWay) < 1.5f;
        };
        ASSERT_TRUE(PlayUntil(standsOnTheirWay, 2000)) << "the strategos never reaches their way";

        KVBrigade* band = nullptr;
        ASSERT_TRUE(PlayUntil(
            [&] {
                for (KVBrigade& brigade : Game().GetBrigades())
                    if (brigade.GetFactionIndex() == kyme->GetFactionIndex() && !brigade.GetContainer().IsValid() &&
                        brigade.GetUnitCount() >= 5 && brigade.GetPosition().Distance(kyme->GetPosition()) > 25.0f)
                        band = &brigade;
                return band != nullptr;
            },
            3000))
            << "Kyme's soldiers never march out";
        ASSERT_LT(band->GetPosition().Distance(kyme->GetPosition()), onTheirWay.Distance(kyme->GetPosition()))
            << "Kyme's soldiers passed him before he stood on their way";
        // The time paused while the player aims: the figures stand still between the pointer
        // finding them and the click. The view brought round him, away from the window's edges.
        PressBinding(L"Pause");
        ASSERT_TRUE(RunFrames(2));
        ASSERT_TRUE(Game().GetGameTime().IsPaused());
        ASSERT_TRUE(JumpTo(strategos.GetPosition())) << "the mini-map does not show the strategos";
        Wheel(2);
        ASSERT_TRUE(RunFrames(20));
        ASSERT_NO_FATAL_FAILURE(SendAgainst(strategos, *band));
        // The strategos is looked up by his tag: fallen, he is gone.
        EXPECT_TRUE(PlayUntil([&] { return !ShownMessageTitle().empty(); }, 3000))
            << "the strategos still stands: " << (Game().FindBrigadeByTag("strategos") != nullptr);
        EXPECT_EQ(Game().FindBrigadeByTag("strategos"), nullptr);
        EXPECT_EQ(ShownMessageTitle(), L"Defeat");
        EXPECT_TRUE(Game().GetGameTime().IsPaused()) << "the lost campaign plays on";
    }

    // Won, from the save made at the start: the defeat's message closed by its button, the save
    // loaded through the menu, the hoplites sent onto Kyme's city and the scouts onto its farm.
    // Kyme's soldiers, drawn out against the hoplites, leave the city empty behind them, and the
    // hoplites at its edge take it.
    {
        auto* message = Find<KVMessageWindow>();
        ASSERT_NE(message, nullptr);
        auto* buttons = dynamic_cast<RV3EntityGUIPageLayout*>(message->FindChild("Buttons", kRV3ClassGPLO, true));
        ASSERT_TRUE(buttons && ClickLink(*buttons, L"ok"));
        ASSERT_TRUE(RunUntil([&] { return ShownMessageTitle().empty(); }, 120)) << "the defeat's message stays";
        ASSERT_TRUE(LoadFromMenu(L"beforekyme"));
        ASSERT_NE(Game().FindBrigadeByTag("strategos"), nullptr) << "the save holds the strategos as he stood";
        const KVCity* kyme = Game().FindCityByName("Kyme");
        const KVCmdObject* farm = Game().FindBuildingByTag("kymefarm").Get();
        ASSERT_TRUE(kyme && farm);
        const int32_t abdera = Game().GetPlayerFactionIndex();
        ASSERT_NE(kyme->GetFactionIndex(), abdera);
        ASSERT_NE(farm->GetFactionIndex(), abdera);

        ASSERT_NO_FATAL_FAILURE(SendAgainst(Tagged("westhoplites"), *kyme));
        ASSERT_NO_FATAL_FAILURE(SendAgainst(Tagged("westscouts"), *farm));
        EXPECT_TRUE(PlayUntil([&] { return !ShownMessageTitle().empty(); }, 6000))
            << "no end: Kyme's city is faction " << kyme->GetFactionIndex() << ", its farm " << farm->GetFactionIndex();
        EXPECT_EQ(ShownMessageTitle(), L"Victory");
        EXPECT_EQ(kyme->GetFactionIndex(), abdera);
        EXPECT_EQ(farm->GetFactionIndex(), abdera);
        EXPECT_TRUE(Game().GetGameTime().IsPaused()) << "the won campaign plays on";
    }
}

}  // namespace
