// The tutorial as a player plays it on the smallest screen the game offers, begun from the title
// menu's chooser: the view opens where the tutorial's scenario puts it, among the tutorial's own
// troops only, and every lesson to the tutorial's end is played by input alone, every click aimed
// where the figures are drawn, on the ground or on the strategy map. The view is moved, zoomed and
// turned; Corvane is picked from Abdera's panel, led out and into the Companions, who take on
// supplies at the ridge's farm and take Kyme; the trade routes are laid by a right click from the
// farm and from the capital onto Kyme; the labourers, found on the mini-map, are sent to each
// building site from the wheel, the tooltip over each filled in; last, raiders come, and the
// player looks at them with the key of their alert, pauses, sends the Companions against them
// and lets time run, and the tutorial ends. Every caption a lesson can show fits the caption
// line, and the captions call the places and troops what the world shows them as.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "HudLayout.h"
#include "MapPointer.h"
#include "PlayTest.h"
#include "SmallScreenSettings.h"
#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraLogic.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/dialogs/KVEntityCampaignBox.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVAlertManager.h"
#include "game/hud/KVCaptionManager.h"
#include "game/hud/KVContextWheel.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scripts/KVTutorialScriptCommands.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/session/KVSelection.h"
#include "game/world/KVSelectionPanel.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using playtest::Device;

// The capital on the ridge, and the farm on the ridge where the Companions take on supplies.
constexpr uint32_t kAldessa = 700;
constexpr uint32_t kRidgeFarm = 3248;

class TutorialFromTheMenu : public playtest::MapPointerPlayTest {
protected:
    // Frames of the virtual clock in a second of real time, near enough.
    static constexpr int kSecond = 62;

    // The tooltip of what the pointer is on shows, with every key and command it names filled in.
    void ExpectTheTooltipFilledIn(const std::string& what) {
        const std::wstring shown = ShownTooltipText();
        EXPECT_FALSE(shown.empty()) << what << ": no tooltip";
        EXPECT_EQ(playtest::LeftPlaceholder(shown), "") << what << ": " << ToUTF8(shown);
    }

    // The captions call the tutorial's places and troops what the world calls them, on the
    // map's labels, in its tooltips and panels: each caption holds the display name of every
    // object it names (the lessons know them by their script tags, which the player never sees).
    void ExpectCaptionsNameWhatTheWorldShows() {
        KVCmdObject* capital = Game().FindCmdObjectByName("Aldessa").Get();
        KVCmdObject* second = Game().FindCmdObjectByName("Elmara").Get();
        KVCmdObject* general = Game().FindBrigadeByTag("Corvane");
        KVCmdObject* troop = Game().FindBrigadeByTag("Companions");
        ASSERT_TRUE(capital && second && general && troop);
        const std::pair<const char*, std::vector<KVCmdObject*>> rows[] = {
            {"TutorialCaptionSelectAldessa", {capital}},
            {"TutorialCaptionSelectCorvaneAldessa", {general, capital}},
            {"TutorialCaptionCaptureElmara", {second, troop}},
            {"TutorialCaptionConnectElmaraAldessa", {second, capital}},
            {"TutorialCaptionConnectFarmElmara", {second}},
            {"TutorialCaptionSelectCorvane", {general}},
            {"TutorialCaptionMergeCompanions", {general, troop}},
            {"TutorialCaptionSelectCompanions", {troop}},
        };
        for (const auto& [caption, named] : rows)
            for (KVCmdObject* object : named) {
                const std::wstring shown = object->GetDisplayName();
                EXPECT_FALSE(shown.empty()) << object->GetScriptTag();
                EXPECT_NE(KVGameText(caption).find(shown), std::wstring::npos)
                    << caption << " does not call " << object->GetScriptTag() << " '" << ToUTF8(shown) << "': "
                    << ToUTF8(KVGameText(caption));
            }
    }

    // The caption line does not wrap: a text wider than its page loses its end at the page's edge,
    // and one that breaks into a second line loses that line below the page. Empty when the text
    // on the line, laid out by the page, fits it; else both sizes in page pixels.
    static std::string Overflow(RV3EntityGUIPageLayout& page) {
        page.UpdateLayout();
        const RV3PageLayoutTexture& line = page.GetPageTexture();
        if (page.contentSize.width <= line.width && page.contentSize.height <= line.height) return {};
        return std::to_string(page.contentSize.width) + " x " + std::to_string(page.contentSize.height) +
               " pixels on a line of " + std::to_string(line.width) + " x " + std::to_string(line.height);
    }

    // Every tutorial text the lessons show, alone and followed by the way out of the tutorial (a
    // lesson shows most of them with it during its first seconds), then the HUD's own notices:
    // the alert bar's pause captions and first-time tips, and the lost campaign's line.
    void ExpectEveryCaptionFitsTheLine() {
        KVCaptionManager& captions = GameScene()->GetCaptionManager();
        ASSERT_NE(captions.page, nullptr);
        RV3EntityGUIPageLayout& page = *captions.page;
        const RV3Language&      table = GetLanguage(kLanguageKV);
        int                     measured = 0;
        for (uint32_t index = 0; index < table.IndexCount(); ++index) {
            const std::string&      name = table.GetName(index);
            const RV3LanguageEntry* entry = nullptr;
            if (name.rfind("Tutorial", 0) != 0 || name == "TutorialCancel" || !table.TryGetString(index, entry))
                continue;
            for (const bool trailer : {false, true}) {
                captions.SetCaption(static_cast<int32_t>(index), trailer);
                captions.Update();
                EXPECT_EQ(Overflow(page), "")
                    << name << (trailer ? " with the way out: " : ": ") << ToUTF8(entry->text);
            }
            ++measured;
        }
        EXPECT_GE(measured, 40) << "the tutorial's texts were found by their names";
        captions.ClearCaption();

        std::vector<std::pair<std::string, RV3XMLTree>> notices;
        for (const char* name : {"AlertPause_EnemySighted", "AlertPause_LowOnFood", "AlertPause_UnderAttack"}) {
            RV3XMLTree markup;
            markup.LoadTextFromMemory(ToUTF8(KVGameText(name)));
            notices.emplace_back(name, std::move(markup));
        }
        for (const char* name :
             {"AlertTip_FirstEnemy", "AlertTip_DolmarchSpotted", "AlertTip_FirstRaiders", "CorvaneLost"})
            notices.emplace_back(name, RV3XMLTree(nullptr, new RV3XMLCData(KVGameText(name))));
        for (const auto& [name, text] : notices) {
            captions.QueueCaption(text, 0.0f);
            captions.Update();
            EXPECT_EQ(Overflow(page), "") << name << ": " << ToUTF8(KVGameText(name.c_str()));
            captions.queue.clear();
        }
    }

    std::string TutorialCaption() const {
        const KVCaptionManager& captions = GameScene()->GetCaptionManager();
        const RV3Language&      table = GetLanguage(kLanguageKV);
        if (captions.lastIndex <= 0 || static_cast<uint32_t>(captions.lastIndex) >= table.IndexCount()) return {};
        return table.GetName(static_cast<uint32_t>(captions.lastIndex));
    }
    bool UntilCaption(const std::string& caption, int maxFrames) {
        return RunUntil([&] { return TutorialCaption() == caption; }, maxFrames);
    }
    // The share of what the brigade can carry that it carries in supplies.
    static float Stocked(KVCmdObject& brigade) {
        return brigade.GetCargo(KVCmdObject::kCargoSupplies) / brigade.GetSupplyCapacity();
    }
    bool TutorialRuns() const {
        for (RV3Script& script : App().GetScriptManager().GetScripts())
            for (RV3ScriptCommand& command : script.GetCommands())
                if (dynamic_cast<KVScriptCommandTutorialStep*>(&command)) return true;
        return false;
    }

    // The words a link shows: the text of its markup, in document order.
    static std::wstring ShownText(const RV3XMLTree& element) {
        std::wstring shown;
        for (const RV3XMLElement* child : element.GetChildren()) {
            if (const RV3XMLCData* text = child->AsCData())
                shown += text->GetString().Get();
            else if (const RV3XMLTree* tree = child->AsTree())
                shown += ShownText(*tree);
        }
        return shown;
    }

    // The object's figures clicked once they show clear of the panels and stand still on the
    // screen: a player waits for the view to come to rest before aiming.
    void ClickOn(const KVCmdObject& object, Button button = Button::Left) {
        ASSERT_NO_FATAL_FAILURE(UntilAtRestInView(object));
        ASSERT_TRUE(ClickFigures(object, button)) << ToUTF8(object.GetDisplayName()) << " went out of view";
        ASSERT_TRUE(RunFrames(2));
    }

    // The right button held on the object's figures, once they stand still, opens the wheel on its
    // default there; the pointer goes to the order wanted (the default, or the slot to its right),
    // which is to be of that kind, and let go gives it to the brigade.
    void OrderFromTheWheel(const KVCmdObject& object, bool toTheRight, int32_t kind, KVBrigade& brigade) {
        ASSERT_NO_FATAL_FAILURE(UntilAtRestInView(object));
        ASSERT_TRUE(PointAtFigures(object));
        ASSERT_TRUE(RunFrames(2));
        ASSERT_NO_FATAL_FAILURE(ExpectTheTooltipFilledIn(ToUTF8(object.GetDisplayName())));
        int x = 0, y = 0;
        Window().CursorPosition(x, y);
        Window().PostMessage({plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, plat::MakeLParam(x, y), plat::MsecNow()});
        ASSERT_TRUE(RunFrames(kSecond / 4));
        // Past the wheel's dead zone towards the slot on its right.
        if (toTheRight)
            for (int step = 0; step < 8; ++step) ASSERT_TRUE(MovePointerBy(20, 0));
        const KVEntityCommand* offered = GameScene()->GetContextWheel().GetCurrentCommand();
        ASSERT_NE(nullptr, offered) << ToUTF8(object.GetDisplayName()) << ": the wheel offers nothing";
        EXPECT_EQ(kind, offered->GetCommandKind()) << offered->GetCommandType()->GetTypeName();
        Window().CursorPosition(x, y);
        Window().PostMessage({plat::WM_RBUTTONUP, 0, plat::MakeLParam(x, y), plat::MsecNow()});
        ASSERT_TRUE(RunFrames(1));
        const KVEntityCommand* order = brigade.GetPendingCommand();
        ASSERT_NE(nullptr, order) << ToUTF8(object.GetDisplayName()) << ": no order is given";
        EXPECT_EQ(kind, order->GetCommandKind()) << order->GetCommandType()->GetTypeName();
    }

    // Frames until the object's figures show clear of the panels and stand still on the screen: a
    // player waits for the view to come to rest before aiming, and when a panel of the interface
    // stands over what he aims at, moves the view with the arrow keys until it shows clear.
    void UntilAtRestInView(const KVCmdObject& object) {
        std::optional<RV3Vector> last;
        int                      still = 0, hidden = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                const std::optional<RV3Vector> now = FigurePixel(object);
                still = now && last && now->Distance(*last) < 1.0f ? still + 1 : 0;
                hidden = now ? 0 : hidden + 1;
                last = now;
                if (hidden >= kSecond / 2) {
                    hidden = 0;
                    ShiftViewTowards(object);
                }
                return still >= kSecond / 4;
            },
            8 * kSecond))
            << ToUTF8(object.GetDisplayName()) << (last ? " does not come to rest in view" : " is not in view");
    }

    // The map grabbed with the middle button at the screen's middle and dragged by where the
    // object's place is drawn off the middle, which brings it there: nothing while it is not on
    // screen.
    void ShiftViewTowards(const KVCmdObject& object) {
        const std::optional<RV3Vector> at = PlacePixel(object.GetPosition());
        if (!at) return;
        uint32_t width = 0, height = 0;
        Window().ClientSize(width, height);
        const int middleX = static_cast<int>(width / 2), middleY = static_cast<int>(height / 2);
        const int dx = middleX - static_cast<int>(at->x), dy = middleY - static_cast<int>(at->y);
        Drag(middleX, middleY, middleX + dx, middleY + dy, Button::Middle);
    }

    // Frames until the view has stood still for a quarter of a second: false when it keeps moving.
    bool ViewAtRest(int maxFrames = 8 * kSecond) {
        const CameraLogic* camera = dynamic_cast<CameraLogic*>(Game().GetCameraLogic());
        if (!camera) return false;
        CameraLogic::View last{camera->GetMapPosition(), camera->GetNormalizedZoom(), camera->GetAngle()};
        int               still = 0;
        return RunUntil(
            [&] {
                const CameraLogic::View now{camera->GetMapPosition(), camera->GetNormalizedZoom(), camera->GetAngle()};
                const bool moved = now.mapPosition.Distance(last.mapPosition) > 0.01f ||
                                   std::fabs(now.normalizedZoom - last.normalizedZoom) > 1e-3f ||
                                   std::fabs(now.angle - last.angle) > 1e-3f;
                still = moved ? 0 : still + 1;
                last = now;
                return still >= kSecond / 4;
            },
            maxFrames);
    }

    // A pixel of open ground the player sees a few steps from the place on the side facing
    // `towards`, clear of the panels, where the tooltip names nothing under the pointer: of a ring
    // of points about the place, the nearest to `towards` that is open.
    std::optional<RV3Vector> OpenGroundNear(const RV3Vector& place, const RV3Vector& towards) {
        for (const float away : {8.0f, 11.0f, 14.0f}) {
            std::vector<RV3Vector> ring;
            for (int step = 0; step < 12; ++step) {
                const float turn = static_cast<float>(step) * 0.5235988f;
                ring.emplace_back(place.x + away * std::cos(turn), place.y + away * std::sin(turn));
            }
            std::sort(ring.begin(), ring.end(), [&](const RV3Vector& a, const RV3Vector& b) {
                return a.Distance(towards) < b.Distance(towards);
            });
            for (const RV3Vector& at : ring) {
                const std::optional<RV3Vector> pixel = PixelOfMapPoint(at);
                if (!pixel || !ClearOfPanels(*pixel)) continue;
                if (!MovePointer(static_cast<int>(pixel->x), static_cast<int>(pixel->y)) || !RunFrames(1)) return {};
                // The tooltip tells of nothing under the pointer: at most of where the troop
                // selected stands.
                if (const std::wstring tip = ShownTooltipText(); tip.empty() || tip.rfind(L"Inside a city", 0) == 0)
                    return pixel;
            }
        }
        return std::nullopt;
    }

    // The portrait of the troop in the panel of the place selected, clicked: the troop alone selected.
    void PickFromThePanel(KVBrigade& troop) {
        const RV3EntityGUIWindow* portrait = nullptr;
        ASSERT_TRUE(RunUntil(
            [&] {
                for (const KVSelectionPanel::PortraitSlot& slot : GameScene()->portraitSlots)
                    if (slot.object.Get() == &troop && slot.window && IsShown(*slot.window)) portrait = slot.window;
                return portrait != nullptr;
            },
            kSecond))
            << "the panel shows no portrait of " << ToUTF8(troop.GetDisplayName());
        ASSERT_TRUE(ClickWindow(*portrait));
        ASSERT_TRUE(RunUntil([&] { return Game().GetSelection().GetLiveBrigades() == std::vector<KVBrigade*>{&troop}; },
                             kSecond))
            << "the portrait does not pick " << ToUTF8(troop.GetDisplayName());
    }
};

TEST_F(TutorialFromTheMenu, ThePlayerChoosesTheTutorialAndPlaysEveryLessonByInputToItsEnd) {
    ASSERT_NO_FATAL_FAILURE(StartGame({Device::Null, {}, kvtest::kSmallScreenSettings}));
    ASSERT_TRUE(RunToTitleMenu());

    // New campaign, the tutorial in the chooser's list, Next, the difficulty, Start.
    ASSERT_TRUE(ClickLink(*TitleLinks(), L"new"));
    KVEntityCampaignBox* box = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (box = Find<KVEntityCampaignBox>()) != nullptr && IsShown(*box); }, 2 * kSecond));
    auto* list = dynamic_cast<RV3EntityGUIPageLayout*>(box->FindChild("List", kRV3ClassGPLO, true));
    auto* buttons = dynamic_cast<RV3EntityGUIPageLayout*>(box->FindChild("Buttons", kRV3ClassGPLO, true));
    ASSERT_TRUE(list && buttons);
    const std::wstring tutorialName = KVGameText("CampaignList_Tutorial");
    ASSERT_TRUE(ClickLinkWhere(*list, [&](const RV3XMLTree& link) {
        return ShownText(link).find(tutorialName) != std::wstring::npos;
    })) << "the chooser lists no " << ToUTF8(tutorialName);
    ASSERT_TRUE(ClickLink(*buttons, L"next"));
    ASSERT_TRUE(ClickLink(*list, L"normal"));
    ASSERT_TRUE(ClickLink(*buttons, L"next"));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(TutorialRuns()) << "the tutorial's lessons do not run";

    // The map dragged with the middle button.
    ASSERT_TRUE(UntilCaption("TutorialCaptionCameraPan", kSecond)) << "the first lesson shows " << TutorialCaption();
    EXPECT_FALSE(GameScene()->GetCaptionManager().lastTrailer);
    // The scenario's opening view over the ridge, Abdera and the Companions, at its zoom: no other
    // campaign's opening moved it (the one loaded behind the title menu), nor brought its troops.
    auto* camera = dynamic_cast<CameraLogic*>(Game().GetCameraLogic());
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->GetMapPosition().x, 90.0f, 0.5f);
    EXPECT_NEAR(camera->GetMapPosition().y, 50.0f, 0.5f);
    EXPECT_NEAR(camera->GetNormalizedZoom(), 2.0f, 1e-3f);
    for (const KVBrigade& brigade : Game().GetBrigades())
        EXPECT_NE(brigade.GetScriptTag(), "westscouts") << "the demo campaign's scouts joined the tutorial";
    ASSERT_TRUE(RunFrames(kSecond / 2));
    EXPECT_EQ(TutorialCaption(), "TutorialCaptionCameraPan") << "the lesson waits for the player";
    ASSERT_NO_FATAL_FAILURE(playtest::ExpectTheLogTheSeasonAndTheCaptionApart(*this));
    uint32_t width = 0, height = 0;
    Window().ClientSize(width, height);
    const int middleX = static_cast<int>(width / 2), middleY = static_cast<int>(height / 2);
    ASSERT_TRUE(Drag(middleX, middleY, middleX + 120, middleY + 40, Button::Middle));
    ASSERT_TRUE(UntilCaption("TutorialCaptionCameraZoomRotate", kSecond)) << "after the drag: " << TutorialCaption();

    // The wheel zooms and Q, held, turns the view.
    for (int notch = 0; notch < 4; ++notch) {
        Wheel(-1);
        ASSERT_TRUE(RunFrames(kSecond / 4));
    }
    EXPECT_EQ(TutorialCaption(), "TutorialCaptionCameraZoomRotate") << "a zoom alone is not the lesson";
    KeyDown('Q');
    ASSERT_TRUE(RunFrames(kSecond));
    KeyUp('Q');
    ASSERT_TRUE(UntilCaption("TutorialCaptionUnpause", kSecond)) << "after the zoom and the turn: " << TutorialCaption();

    // The pause key lets time run.
    ASSERT_TRUE(Game().GetGameTime().IsPaused()) << "the tutorial opens paused";
    EXPECT_TRUE(ShowsPauseIcon()) << "the tutorial stands paused with no pause icon shown";
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Pause"));
    ASSERT_FALSE(Game().GetGameTime().IsPaused());

    // Corvane is inside Abdera: a click on the city shows who is inside, and his portrait picks
    // him; the lesson then asks for the way out.
    KVBrigade* corvane = Game().FindBrigadeByTag("Corvane");
    auto* aldessa = dynamic_cast<KVCity*>(Game().FindCmdObject(kAldessa).Get());
    ASSERT_TRUE(corvane && aldessa);
    ASSERT_EQ(corvane->GetContainer().Get(), aldessa);
    ASSERT_TRUE(UntilCaption("TutorialCaptionSelectAldessa", kSecond)) << "the exit lesson shows " << TutorialCaption();
    ASSERT_NO_FATAL_FAILURE(ClickOn(*aldessa));
    ASSERT_EQ(aldessa, Game().GetSelection().GetPrimarySelection(0)) << "a click on Abdera selects it";
    ASSERT_TRUE(UntilCaption("TutorialCaptionSelectCorvaneAldessa", 2)) << TutorialCaption();
    ASSERT_NO_FATAL_FAILURE(PickFromThePanel(*corvane));
    ASSERT_TRUE(UntilCaption("TutorialCaptionExit", 2)) << TutorialCaption();

    // The lesson's view comes to rest on Abdera; a right click on open ground below its walls
    // leads Corvane out, and the tutorial goes on to joining the Companions.
    ASSERT_TRUE(ViewAtRest());
    ASSERT_TRUE(OnScreen(aldessa->GetPosition())) << "the exit lesson's view leaves Abdera out";
    // He is to join the Companions on the ridge below: the player sends him out on their side.
    KVBrigade* companions = Game().FindBrigadeByTag("Companions");
    ASSERT_NE(nullptr, companions);
    const std::optional<RV3Vector> outside = OpenGroundNear(aldessa->GetPosition(), companions->GetPosition());
    ASSERT_TRUE(outside) << "no open ground in view around Abdera";
    ASSERT_TRUE(Click(static_cast<int>(outside->x), static_cast<int>(outside->y), Button::Right));
    ASSERT_TRUE(RunUntil([&] { return !corvane->GetContainer().IsValid(); }, 4 * kSecond))
        << "Corvane stays inside Abdera";
    ASSERT_TRUE(UntilCaption("TutorialCaptionMergeCompanions", kSecond)) << "after the exit: " << TutorialCaption();

    // The view turns to Corvane and the Companions; a right click on the Companions sends him to
    // lead them, and once he has joined them the tutorial goes on to their supplies.
    // Zoomed out to hold them both, the view shows the strategy map, where the Companions stand as
    // their miniature.
    ASSERT_TRUE(ViewAtRest());
    const uint32_t ownMen = companions->GetUnitCount();
    ASSERT_NO_FATAL_FAILURE(ClickOn(*companions, Button::Right));
    ASSERT_TRUE(UntilCaption("TutorialCaptionMergeHelp", kSecond)) << "after the order: " << TutorialCaption();
    // He walks round the ridge's shoulder to them, half a minute's march, and stops at their side.
    ASSERT_TRUE(RunUntil([&] { return corvane->GetPosition().Distance(companions->GetPosition()) < 4.0f; }, 45 * kSecond))
        << "Corvane stands at " << corvane->GetPosition().x << ", " << corvane->GetPosition().y
        << " and the Companions at " << companions->GetPosition().x << ", " << companions->GetPosition().y;
    ASSERT_TRUE(RunUntil([&] { return corvane->GetContainer().Get() == companions; }, 4 * kSecond))
        << "Corvane stands beside the Companions without joining them";
    // His man marches in their ranks from then on.
    const uint32_t ranks = companions->GetUnitCount();
    EXPECT_EQ(ownMen + 1, ranks) << "Corvane's man is not in the Companions' ranks";
    ASSERT_TRUE(RunUntil([&] { return TutorialCaption() != "TutorialCaptionMergeHelp"; }, 7 * kSecond))
        << "the merge lesson holds after he joined";
    // The Companions come short of supplies: the lesson turns the view to them and the ridge's
    // farm, and a right click on the farm sends them to gather there until they are well stocked.
    ASSERT_TRUE(UntilCaption("TutorialCaptionResupplyFarm", kSecond)) << "after the merge: " << TutorialCaption();
    ASSERT_EQ(std::vector<KVBrigade*>{companions}, Game().GetSelection().GetLiveBrigades());
    KVCmdObject* farm = Game().FindCmdObject(kRidgeFarm).Get();
    ASSERT_NE(nullptr, farm);
    ASSERT_LT(Stocked(*companions), 0.9f) << "the Companions need no supplies";
    ASSERT_TRUE(ViewAtRest());
    ASSERT_NO_FATAL_FAILURE(ClickOn(*farm, Button::Right));
    ASSERT_TRUE(UntilCaption("TutorialCaptionCaptureElmara", 60 * kSecond))
        << "the Companions carry " << Stocked(*companions) << " of what they can; the lesson shows "
        << TutorialCaption();
    ASSERT_GT(Stocked(*companions), 0.9f);

    // Kyme: with the Companions picked out the view holds both them and the town; a right click on
    // the town sends them to take it. They march there, take it without a fight, and once it is
    // Abdera's the tutorial goes on to the trade routes, beginning with the town's farm.
    auto* kyme = dynamic_cast<KVCity*>(Game().FindCmdObjectByName("Elmara").Get());
    ASSERT_NE(nullptr, kyme);
    if (Game().GetSelection().GetLiveBrigades() != std::vector<KVBrigade*>{companions})
        ASSERT_NO_FATAL_FAILURE(ClickOn(*companions));
    // The Companions may still be on their way to the farm, the view following them: it needs to
    // hold both, not to stand still.
    RunUntil([&] { return OnScreen(companions->GetPosition()) && OnScreen(kyme->GetPosition()); }, 8 * kSecond);
    EXPECT_TRUE(OnScreen(companions->GetPosition()) && OnScreen(kyme->GetPosition()))
        << "the lesson's view leaves out " << (OnScreen(kyme->GetPosition()) ? "the Companions" : "Kyme");
    ASSERT_NO_FATAL_FAILURE(ClickOn(*kyme, Button::Right));
    ASSERT_TRUE(UntilCaption("TutorialCaptionCapturing", 90 * kSecond))
        << "the lesson shows " << TutorialCaption() << "; the Companions stand at " << companions->GetPosition().x
        << ", " << companions->GetPosition().y;
    ASSERT_TRUE(RunUntil([&] { return TutorialCaption() != "TutorialCaptionCapturing"; }, 60 * kSecond))
        << "the capture of Kyme holds";
    EXPECT_EQ(Game().GetPlayerFactionIndex(), kyme->GetFactionIndex()) << "Kyme is not taken";
    EXPECT_EQ(ranks, companions->GetUnitCount()) << "the Companions fought on their way";
    ASSERT_EQ("TutorialCaptionSelectFarm", TutorialCaption()) << "after Kyme the lessons skip the trade routes";

    // The farm north of Kyme: the lesson turns the view to it, a click selects it, and the route
    // from it is laid onto Kyme with the right button.
    KVEntityBuilding* kymeFarm = Game().GetBuildings().FindByName("Elmara Farm").Get();
    ASSERT_NE(nullptr, kymeFarm);
    ASSERT_TRUE(ViewAtRest());
    ASSERT_NO_FATAL_FAILURE(ClickOn(*kymeFarm));
    ASSERT_EQ(kymeFarm, Game().GetSelection().GetPrimarySelection(0)) << "a click on the farm selects it";
    ASSERT_TRUE(UntilCaption("TutorialCaptionConnectFarmElmara", 2)) << TutorialCaption();
    ASSERT_TRUE(ViewAtRest());
    ASSERT_NO_FATAL_FAILURE(ClickOn(*kyme, Button::Right));
    ASSERT_TRUE(UntilCaption("TutorialCaptionFarmTradeRoutes", kSecond)) << "after the route: " << TutorialCaption();

    // The lesson tells of farms' routes for ten seconds, then turns the view to Abdera: a click
    // selects the capital, and its route is laid onto Kyme with the right button.
    ASSERT_TRUE(UntilCaption("TutorialCaptionSelectAldessa", 11 * kSecond)) << "after the farm: " << TutorialCaption();
    ASSERT_TRUE(ViewAtRest());
    ASSERT_NO_FATAL_FAILURE(ClickOn(*aldessa));
    ASSERT_EQ(aldessa, Game().GetSelection().GetPrimarySelection(0)) << "a click on Abdera selects it";
    ASSERT_TRUE(UntilCaption("TutorialCaptionConnectElmaraAldessa", 2)) << TutorialCaption();
    ASSERT_TRUE(ViewAtRest());
    ASSERT_NO_FATAL_FAILURE(ClickOn(*kyme, Button::Right));
    ASSERT_TRUE(UntilCaption("TutorialCaptionCityTradeRoutes", kSecond)) << "after the route: " << TutorialCaption();
    EXPECT_TRUE(aldessa->HasRoute(static_cast<int32_t>(kyme->GetID())));

    // The building lessons ask for the builders; the lesson names no place, and the player finds
    // the labourers where the mini-map shows them, in the fields' north-west corner, and jumps there.
    KVBrigade* labourers = Game().FindBrigadeByTag("Labourers");
    ASSERT_NE(nullptr, labourers);
    ASSERT_TRUE(UntilCaption("TutorialConstructSelectUnits", 11 * kSecond)) << "after the routes: " << TutorialCaption();
    ASSERT_TRUE(JumpTo(labourers->GetPosition())) << "the mini-map does not show the labourers' corner";
    ASSERT_TRUE(ViewAtRest());
    ASSERT_NO_FATAL_FAILURE(ClickOn(*labourers));
    ASSERT_EQ(std::vector<KVBrigade*>{labourers}, Game().GetSelection().GetLiveBrigades());

    // Each site in turn: the lesson turns the view to it, the right button held on it opens the
    // wheel, and let go on the build order sends the labourers; once the work is begun the lesson
    // praises it for ten seconds and goes on. The walls are the city's: the wheel opens there on
    // the way in, and the build order lies on its right.
    struct Lesson {
        const char* site;
        const char* asks;
        bool        toTheRight;
        const char* praise;
    };
    const Lesson lessons[] = {
        {"Fort Site", "TutorialConstructRightClick", false, "TutorialConstructDoneFort"},
        {"Mine Site", "TutorialConstructRightClick", false, "TutorialConstructDoneMine"},
        {"Outpost Site", "TutorialConstructRightClick", false, "TutorialConstructDoneOutpost"},
        {"Aldessa", "TutorialConstructCircleMenu", true, "TutorialConstructDoneWalls"},
    };
    for (const Lesson& lesson : lessons) {
        KVCmdObject* site = Game().FindCmdObjectByName(lesson.site).Get();
        ASSERT_NE(nullptr, site) << lesson.site;
        ASSERT_TRUE(UntilCaption(lesson.asks, 11 * kSecond)) << lesson.site << ": the lesson shows " << TutorialCaption();
        const auto* building = dynamic_cast<const KVEntityBuilding*>(site);
        if (building) EXPECT_EQ(building->GetConstructionStage(), 0.0f) << lesson.site << " is built before the lesson";
        ASSERT_TRUE(ViewAtRest());
        ASSERT_NO_FATAL_FAILURE(OrderFromTheWheel(*site, lesson.toTheRight, KVEntityCommandType::kConstruct, *labourers));
        const RV3Vector setOut = labourers->GetPosition();
        bool            working = false;
        ASSERT_TRUE(RunUntil(
            [&] {
                working = working || TutorialCaption() == "TutorialConstructUnitMoving";
                return TutorialCaption() == lesson.praise;
            },
            120 * kSecond))
            << lesson.site << ": the lesson shows " << TutorialCaption() << "; the labourers stand at "
            << labourers->GetPosition().x << ", " << labourers->GetPosition().y;
        if (building) {
            EXPECT_TRUE(working) << lesson.site << ": the lesson never saw the work under way";
            EXPECT_GT(building->GetConstructionStage(), 0.01f) << lesson.site;
        }
        EXPECT_GT(labourers->GetPosition().Distance(setOut), setOut.Distance(site->GetPosition()) / 4.0f)
            << lesson.site << " rose while the labourers stood where they were given the order";
    }

    // The closing lesson: raiders of Kyme come down the fields, and their alert starts it. The
    // key the caption names takes the view to them, and the lesson explains the alert lights.
    ASSERT_TRUE(UntilCaption("TutorialCaptionNextVisibleEnemy", 12 * kSecond))
        << "after the walls: " << TutorialCaption() << (TutorialRuns() ? "" : "; the tutorial has ended");
    KVBrigade* raiders = Game().FindBrigadeByTag("raiders");
    ASSERT_NE(nullptr, raiders);
    EXPECT_EQ(raiders, GameScene()->GetAlertManager().GetFirstAlertObject().Get());
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"NextEnemyNews"));
    ASSERT_TRUE(UntilCaption("TutorialCaptionAlertLights", 4 * kSecond)) << "after the key: " << TutorialCaption();
    // The view goes to the Companions, and a click picks them.
    ASSERT_TRUE(UntilCaption("TutorialCaptionSelectCompanions", 7 * kSecond)) << TutorialCaption();
    ASSERT_NO_FATAL_FAILURE(ClickOn(*companions));
    ASSERT_EQ(std::vector<KVBrigade*>{companions}, Game().GetSelection().GetLiveBrigades());
    // The view goes to the raiders; the player pauses, sends the Companions against them with the
    // right button and lets time run again; the lesson watches the attack begin, and the tutorial ends.
    // (The view follows them as they march: with time stopped it comes to rest.)
    ASSERT_TRUE(UntilCaption("TutorialCaptionAttackUnit", kSecond)) << TutorialCaption();
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Pause"));
    ASSERT_TRUE(Game().GetGameTime().IsPaused());
    ASSERT_TRUE(ViewAtRest());
    ASSERT_NO_FATAL_FAILURE(ClickOn(*raiders, Button::Right));
    const KVEntityCommand* attack = companions->GetPendingCommand();
    ASSERT_TRUE(attack && attack->GetCommandKind() == KVEntityCommandType::kAttack)
        << "the right click on the raiders gives " << (attack ? attack->GetCommandType()->GetTypeName() : "no order");
    ASSERT_TRUE(UntilCaption("TutorialCaptionUnpauseCompanions", 2)) << "with time stopped: " << TutorialCaption();
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Pause"));
    ASSERT_TRUE(UntilCaption("TutorialCaptionPausing", 2)) << "with time running: " << TutorialCaption();
    ASSERT_TRUE(RunUntil([&] { return !TutorialRuns(); }, 13 * kSecond)) << "the tutorial goes on showing " << TutorialCaption();

    // On the smallest screen every caption a lesson can show fits the caption line, and the
    // captions call the places and troops what the world shows them as.
    ASSERT_EQ(width, 800u);
    ASSERT_NO_FATAL_FAILURE(ExpectEveryCaptionFitsTheLine());
    ASSERT_NO_FATAL_FAILURE(ExpectCaptionsNameWhatTheWorldShows());
}

}  // namespace
