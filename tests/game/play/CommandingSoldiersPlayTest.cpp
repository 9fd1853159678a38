// The demo campaign's soldiers as a player commands them: the hoplites in the west fields are the
// player's and are drawn from the first frames; the pointer on them picks them out, a click selects
// them, and a right click on the open field beyond (the context wheel's default there, a move)
// sends them walking there, as does dragging them from where they stand to the field (the move
// issued where the button is let go). The panel's buttons set their pace and bring the view back to
// them; each formation button sets its formation, and the column marches them to the field in a
// column narrower than the line they stood in; the stop button halts them on their way, the camp
// button makes them camp round a fire they light, and the button shown in its place then breaks the
// camp. The troops below stand in a saved game of the player's, beside what they are sent against.
// A raid: a troop of the player's beside a farm of the enemy's, picked with a click, is
// sent to burn its crops from the context wheel; the men walk over, settle at the farm and set it
// alight. Then a hill fort of the player's is pulled down the same way, from the wheel's left slot
// on it, down to its ruins. Then a troop short of food is sent from the wheel on the player's
// capital to its supplies, walks into reach of its stores and eats its fill there, and the same men
// raise the city's walls from the wheel and pull them down again. Last, Kyme, the enemy's, is taken
// by a troop sent against it with a right click on the city, and two more go in at its gate the
// same way; the city clicked, its panel's portraits pick the troops inside, and its
// buttons load the city's food onto a band of labourers' carts and disband the garrison.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MapPointer.h"
#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFarm.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/hud/KVCommandSlot.h"
#include "game/hud/KVContextWheel.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVScreenAnchor.h"
#include "game/world/KVWorldObject.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "rv3/2d/RV3VectorOps.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

// The hoplites of the demo campaign, in the west fields at (40, 60) facing east.
constexpr uint32_t kHoplites = 65536;

class CommandingSoldiers : public playtest::MapPointerPlayTest {
protected:

    KVBrigade* Hoplites() const { return dynamic_cast<KVBrigade*>(Game().FindCmdObject(kHoplites).Get()); }
    // The game started on the demo campaign (or the command line's other world), the hoplites seen
    // to be the player's and drawn, the wheel turned back until they and the field east of them are
    // in view, and a click on them selecting them alone.
    void SelectTheHoplitesWithTheFieldInView(const std::wstring& world = playtest::kDemoCampaign) {
        ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {world}}));
        Window().SetCursorPosition(960, 400);
        ASSERT_TRUE(RunToGameScene());
        KVBrigade* hoplites = Hoplites();
        ASSERT_NE(nullptr, hoplites);
        const KVEntityFaction* owner = hoplites->GetOwnFaction();
        ASSERT_NE(nullptr, owner) << "the campaign's factions are made";
        EXPECT_EQ(Game().GetPlayerFactionIndex(), hoplites->GetOwnFactionIndex()) << "the player's soldiers";
        EXPECT_EQ("Abdera", owner->GetTypeName());
        ASSERT_TRUE(RunFrames(10));
        EXPECT_TRUE(hoplites->IsDrawn(KVWorldObject::kAnyDetail)) << "the player's soldiers are drawn";
        EXPECT_TRUE(Game().GetSelection().GetLiveBrigades().empty());

        // The player turns the wheel back a notch at a time, each given a second to settle, until
        // the hoplites and the field east of them (on the way to the ridge) are in view.
        start = hoplites->GetPosition();
        target = RV3Vector(start.x + 14.0f, start.y);
        for (int notch = 0; notch < 12 && !(OnScreen(start) && OnScreen(target)); ++notch) {
            Wheel(-1);
            ASSERT_TRUE(RunFrames(60));
        }
        ASSERT_TRUE(OnScreen(start) && OnScreen(target)) << "the wheel never brought the hoplites into view";
        ASSERT_TRUE(ClickFigures(*hoplites)) << "the hoplites show no figures";
        ASSERT_TRUE(RunFrames(2));
        const std::vector<KVBrigade*> selected = Game().GetSelection().GetLiveBrigades();
        ASSERT_EQ(1u, selected.size()) << "a click selects the hoplites alone";
        EXPECT_EQ(hoplites, selected.front());
    }

    // The wheel turned back a notch at a time until the troop and its target (what) are in view,
    // and a click on the troop selecting it alone.
    void SelectWithTargetInView(KVBrigade& troop, const RV3Vector& target, const char* what) {
        for (int notch = 0; notch < 8 && !(OnScreen(troop.GetPosition()) && OnScreen(target)); ++notch) {
            Wheel(-1);
            ASSERT_TRUE(RunFrames(30));
        }
        ASSERT_TRUE(OnScreen(troop.GetPosition()) && OnScreen(target)) << "the troop and " << what << " are not in view";
        ASSERT_TRUE(ClickFigures(troop)) << "the troop shows no figures";
        ASSERT_TRUE(RunFrames(2));
        ASSERT_EQ(std::vector<KVBrigade*>{&troop}, Game().GetSelection().GetLiveBrigades());
    }

    // The selected brigade's status rows under the panel's portrait (units, morale, food,
    // experience...) each show their whole line inside their box, beside the icon that says what
    // they count. The box is as many pixels wide at any screen height as its text is long, both
    // scaling with it; a row longer than its box loses its end ("Morale 100 of 1").
    void ExpectTheStatusRowsFitTheirBoxes() {
        ASSERT_TRUE(RunFrames(2));
        int shown = 0;
        const KVEntityGameScene& scene = *GameScene();
        for (std::size_t i = 0; i < scene.unitTexts.size(); ++i) {
            RV3EntityGUIPageLayout* row = scene.unitTexts[i];
            if (!row || !IsShown(*row)) continue;
            ++shown;
            EXPECT_LE(row->contentSize.width, row->GetPageTexture().width)
                << "the row \"" << ToUTF8(scene.unitTextMacros[i].Expand()) << "\" runs out of its box";
        }
        EXPECT_GE(shown, 3) << "units, morale and food at least";
    }

    // The campaign opens paused: the player lets the time run with the pause key, and the
    // hoplites walk to the field.
    void TheyWalkToTheField() {
        ASSERT_NO_FATAL_FAILURE(LetTimeRun());
        EXPECT_TRUE(RunUntil([&] { return target.Distance(Hoplites()->GetPosition()) < 3.0f; }, 2400))
            << "the hoplites end " << target.Distance(Hoplites()->GetPosition()) << " from where they were sent";
        EXPECT_GT(start.Distance(Hoplites()->GetPosition()), 10.0f) << "they walked the field";
    }

    // The right button on the field: the wheel's default order there, a move to that point.
    void OrderThemToTheField() {
        const std::optional<RV3Vector> field = PixelOfMapPoint(target);
        ASSERT_TRUE(field) << "the field is not in view";
        ASSERT_TRUE(Click(static_cast<int>(field->x), static_cast<int>(field->y), Button::Right));
        const KVEntityCommand* order = Hoplites()->GetPendingCommand();
        ASSERT_NE(nullptr, order) << "the order is given";
        EXPECT_EQ(KVEntityCommandType::kMove, order->GetCommandKind()) << "a right click on the ground is a move";
    }

    // The right button held at the pixel opens the wheel; the pointer drawn towards one of its
    // eight slots (round from the top: 2 on the right, 5 below on the left, 6 on the left) picks
    // it, which is to offer that order, and the button let go there gives the order.
    void OrderFromTheWheel(const RV3Vector& at, int slot, const std::string& order, KVBrigade& brigade) {
        static constexpr float kDiagonal = 0.707f;
        static const RV3Vector kTowards[KVContextWheel::kSlotCount] = {
            {0.0f, -1.0f}, {kDiagonal, -kDiagonal}, {1.0f, 0.0f},  {kDiagonal, kDiagonal},
            {0.0f, 1.0f},  {-kDiagonal, kDiagonal}, {-1.0f, 0.0f}, {-kDiagonal, -kDiagonal}};
        const int x0 = static_cast<int>(at.x), y0 = static_cast<int>(at.y);
        Window().PostMessage({plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, plat::MakeLParam(x0, y0), plat::MsecNow()});
        ASSERT_TRUE(RunFrames(4));
        ASSERT_NE(nullptr, GameScene()->GetContextWheel().GetCurrentCommand()) << "the wheel offers nothing";
        const int dx = static_cast<int>(std::lround(30.0f * kTowards[slot].x));
        const int dy = static_cast<int>(std::lround(30.0f * kTowards[slot].y));
        int x = x0, y = y0;
        for (int step = 0; step < 5; ++step) {
            Window().CursorPosition(x, y);
            x += dx;
            y += dy;
            Window().SetCursorPosition(x, y);
            Window().PostMessage({plat::WM_MOUSEMOVE, plat::MK_RBUTTON, plat::MakeLParam(x, y), plat::MsecNow()});
            ASSERT_TRUE(RunFrames(1));
        }
        const KVEntityCommand* offered = GameScene()->GetContextWheel().GetCurrentCommand();
        ASSERT_NE(nullptr, offered);
        EXPECT_EQ(order, offered->GetCommandType()->GetTypeName()) << "the wheel's slot " << slot << " offers another order";
        EXPECT_FALSE(offered->HasError()) << order << " is offered, but refused";
        Window().PostMessage({plat::WM_RBUTTONUP, 0, plat::MakeLParam(x, y), plat::MsecNow()});
        ASSERT_TRUE(RunFrames(1));
        const KVEntityCommand* given = brigade.GetPendingCommand();
        ASSERT_NE(nullptr, given) << "no order is given";
        EXPECT_EQ(order, given->GetCommandType()->GetTypeName());
    }

    // The commands the panel's buttons show, slot by slot ("" where a slot shows none).
    std::vector<std::string> ShownCommands() const {
        std::vector<std::string> shown;
        for (uint32_t slot = 0; slot < KVEntityGameScene::kCommandSlotCount; ++slot) {
            const KVCommandSlot& at = GameScene()->GetCommandSlot(slot);
            const bool offered = at.button && IsShown(*at.button) && at.command && at.command->GetCommandType() &&
                                 !at.command->HasError();
            shown.push_back(offered ? at.command->GetCommandType()->GetTypeName() : std::string());
        }
        return shown;
    }

    // The player clicks the panel's button that offers the command.
    bool ClickCommand(const std::string& command) {
        const std::vector<std::string> shown = ShownCommands();
        std::string listed;
        for (uint32_t slot = 0; slot < shown.size(); ++slot) {
            if (shown[slot] == command) return ClickWindow(*GameScene()->GetCommandSlot(slot).button);
            listed += (shown[slot].empty() ? "-" : shown[slot]) + " ";
        }
        ADD_FAILURE() << "the panel offers no " << command << " button: " << listed;
        return false;
    }

    // How far apart across their facing the hoplites' men stand: the width of their ranks.
    float RankWidth() const {
        RV3Vector facing;
        Hoplites()->GetDirection(facing);
        const RV3Vector across(-facing.y, facing.x);
        float low = 0.0f, high = 0.0f;
        bool first = true;
        for (const KVBrigade::UnitEntry& entry : Hoplites()->GetUnits()) {
            const KVEntityUnit* unit = entry.unit.Get();
            if (!unit) continue;
            const float at = rv3geom::Dot(across, unit->GetPosition());
            low = first ? at : std::min(low, at);
            high = first ? at : std::max(high, at);
            first = false;
        }
        return high - low;
    }

    // A camp fire stands there, filed where the world scene looks for the props it draws.
    bool CampFireNear(const RV3Vector& point) const {
        std::vector<KVEntityTerrainProp*> near;
        Game().GetTerrainProps().QuerySquare(point.x - 3.0f, point.y - 3.0f, point.x + 3.0f, point.y + 3.0f, near);
        for (const KVEntityTerrainProp* prop : near)
            if (prop->GetType() && prop->GetType()->GetTypeName() == "campfire") return true;
        return false;
    }

    RV3Vector start;
    RV3Vector target;
};

TEST_F(CommandingSoldiers, AClickSelectsTheHoplitesAndARightClickOnTheFieldSendsThemWalkingThere) {
    ASSERT_NO_FATAL_FAILURE(SelectTheHoplitesWithTheFieldInView());
    ASSERT_NO_FATAL_FAILURE(ExpectTheStatusRowsFitTheirBoxes());
    ASSERT_NO_FATAL_FAILURE(OrderThemToTheField());
    ASSERT_NO_FATAL_FAILURE(TheyWalkToTheField());
}

TEST_F(CommandingSoldiers, AClickSelectsTheHoplitesDraggingThemToTheFieldSendsThemThereTheRunAndWalkButtonsSetTheirPaceAndTheViewComesBackToThem) {
    ASSERT_NO_FATAL_FAILURE(SelectTheHoplitesWithTheFieldInView());
    const std::optional<RV3Vector> field = PixelOfMapPoint(target);
    ASSERT_TRUE(field) << "the field is not in view";
    const std::optional<RV3Vector> from = FigurePixel(*Hoplites());
    ASSERT_TRUE(from) << "the hoplites no longer show their figures";
    ASSERT_TRUE(Drag(static_cast<int>(from->x), static_cast<int>(from->y), static_cast<int>(field->x),
                     static_cast<int>(field->y)));
    EXPECT_NE(nullptr, Hoplites()->GetPendingCommand()) << "the order is given";
    // The run button sends them at the double, and the walk button shown in its place brings
    // them back to a walk.
    ASSERT_TRUE(ClickCommand("run"));
    ASSERT_TRUE(RunFrames(2));
    EXPECT_TRUE(Hoplites()->IsSprinting()) << "the run button does not make them run";
    ASSERT_TRUE(ClickCommand("walk"));
    ASSERT_TRUE(RunFrames(2));
    EXPECT_FALSE(Hoplites()->IsSprinting()) << "the walk button does not bring them back to a walk";
    ASSERT_NO_FATAL_FAILURE(TheyWalkToTheField());
    // The view gone elsewhere, the panel's button that centres the camera on the selection brings
    // it back to the hoplites, in the middle of the screen.
    ASSERT_TRUE(JumpTo(RV3Vector(30.0f, 100.0f))) << "the mini-map does not show Kyme's fields";
    ASSERT_TRUE(RunFrames(28));
    ASSERT_FALSE(OnScreen(Hoplites()->GetPosition())) << "the view never left the hoplites";
    ASSERT_TRUE(ClickCommand("centercameraselect"));
    uint32_t width = 0, height = 0;
    Window().ClientSize(width, height);
    const RV3Vector middle(0.5f * static_cast<float>(width), 0.5f * static_cast<float>(height));
    EXPECT_TRUE(RunUntil(
        [&] {
            const std::optional<RV3Vector> at = PixelOfMapPoint(Hoplites()->GetPosition());
            return at && at->Distance(middle) < 0.15f * static_cast<float>(height);
        },
        120))
        << "the hoplites are not in the middle of the view";
}

// The men take their places in the new formation as they march.
TEST_F(CommandingSoldiers, EachFormationButtonSetsItsFormationAndTheColumnMarchesTheHoplitesToTheFieldInAColumn) {
    ASSERT_NO_FATAL_FAILURE(SelectTheHoplitesWithTheFieldInView());
    const float lineWidth = Hoplites()->GetFormation()->GetWidth(), ranks = RankWidth();
    // The formations are a page of their own, opened by the formation button, with the fronts
    // bent either way on a further page; each button there sets the men's formation and closes
    // the pages.
    const struct {
        std::vector<std::string> pages;
        const char*              button;
        FormationKind            kind;
    } formations[] = {
        {{"formationmenu"}, "formationopen", FormationKind::Open},
        {{"formationmenu"}, "formationwedge", FormationKind::Wedge},
        {{"formationmenu"}, "formationchevron", FormationKind::Chevron},
        {{"formationmenu"}, "formationcircle", FormationKind::Circle},
        {{"formationmenu"}, "formationring", FormationKind::Ring},
        {{"formationmenu", "formationadvanced"}, "formationconvex", FormationKind::Convex},
        {{"formationmenu", "formationadvanced"}, "formationconcave", FormationKind::Concave},
        {{"formationmenu"}, "formationline", FormationKind::Line},
    };
    for (const auto& [pages, button, kind] : formations) {
        for (const std::string& page : pages) {
            ASSERT_TRUE(ClickCommand(page));
            ASSERT_TRUE(RunFrames(2));
        }
        ASSERT_TRUE(ClickCommand(button));
        ASSERT_TRUE(RunFrames(2));
        const FormationKind set = Hoplites()->GetTargetFormation()->GetFormationType()->GetFormationKind();
        EXPECT_STREQ(FormationKindName(static_cast<int32_t>(kind)), FormationKindName(static_cast<int32_t>(set)))
            << "the " << button << " button";
        // A dozen men stand a few paces across in any of them.
        const float width = Hoplites()->GetTargetFormation()->GetWidth();
        EXPECT_TRUE(width > 0.5f && width < 15.0f) << button << ": the men stand " << width << " across";
    }
    ASSERT_TRUE(ClickCommand("formationmenu"));
    ASSERT_TRUE(RunFrames(2));
    ASSERT_TRUE(ClickCommand("formationcolumn"));
    ASSERT_TRUE(RunFrames(2));
    EXPECT_LT(Hoplites()->GetFormation()->GetWidth(), lineWidth * 0.75f) << "the column is no narrower than the line";
    ASSERT_NO_FATAL_FAILURE(OrderThemToTheField());
    ASSERT_NO_FATAL_FAILURE(TheyWalkToTheField());
    EXPECT_TRUE(RunUntil([&] { return RankWidth() < ranks * 0.75f; }, 600))
        << "the men stand " << RankWidth() << " across, as they did in line (" << ranks << ")";
}

// The world of the troops sent out below, a saved game of the player's: Kyme's farm north of its
// city, for the player to raid, and the hill fort in the fields' corner, the player's, to pull
// down; the player's capital Abdera on the ridge, picked by a shape that stands wide of its
// centre, and Kyme, the enemy's, on the lake's west shore; a troop of the player's beside each.
const std::string kTroopsWorld = "fieldorders";
constexpr uint32_t kFarm = 730;
constexpr uint32_t kFort = 3270;
constexpr uint32_t kAbderaCity = 700;
constexpr uint32_t kKymeCity = 720;

TEST_F(CommandingSoldiers, TheStopButtonHaltsTheHoplitesTheCampButtonMakesThemCampAndTheWheelSendsMenToBurnAFarmPullDownAFortFetchSuppliesRaiseAndRazeCityWallsTakeACityAndGoIn) {
    const std::wstring world = PlaceSavedGame(kTroopsWorld);
    ASSERT_NO_FATAL_FAILURE(SelectTheHoplitesWithTheFieldInView(world));
    // Sent towards the field, they stand where they are once the stop button is clicked.
    ASSERT_NO_FATAL_FAILURE(OrderThemToTheField());
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
    ASSERT_TRUE(RunUntil([&] { return start.Distance(Hoplites()->GetPosition()) > 0.5f; }, 200)) << "they never set out";
    ASSERT_TRUE(ClickCommand("stop"));
    ASSERT_TRUE(RunFrames(2));
    EXPECT_EQ(nullptr, Hoplites()->GetPendingCommand()) << "the stop button leaves them their order";
    ASSERT_TRUE(RunFrames(30));
    const RV3Vector stopped = Hoplites()->GetPosition();
    ASSERT_TRUE(RunFrames(30));
    EXPECT_LT(stopped.Distance(Hoplites()->GetPosition()), 0.2f) << "they walk on after the stop button";
    EXPECT_GT(target.Distance(Hoplites()->GetPosition()), 5.0f) << "they got to the field all the same";
    ASSERT_FALSE(Hoplites()->IsCamping());
    ASSERT_TRUE(ClickCommand("camp"));
    EXPECT_TRUE(RunUntil([&] { return Hoplites()->IsCamping(); }, 600)) << "the hoplites never camp";
    // They light a fire where they stand.
    EXPECT_TRUE(RunUntil([&] { return CampFireNear(Hoplites()->GetPosition()); }, 600)) << "no camp fire is lit";
    EXPECT_EQ(FormationKind::Camp, Hoplites()->GetTargetFormation()->GetFormationType()->GetFormationKind()) << "the men gather round it";
    ASSERT_TRUE(RunFrames(10));
    ASSERT_TRUE(ClickCommand("campbreak"));
    EXPECT_TRUE(RunUntil([&] { return !Hoplites()->IsCamping(); }, 600)) << "the camp is never broken";

    // The same run goes on to a raid: the player looks over to the troop beside the enemy's farm
    // (a right click on the mini-map there), picks it with a click and sends it with the context
    // wheel to burn the farm's crops.
    auto* farm = dynamic_cast<KVEntityFarm*>(Game().FindCmdObject(kFarm).Get());
    ASSERT_NE(nullptr, farm);
    ASSERT_FALSE(Game().IsPlayerFaction(farm->GetOwnFactionIndex())) << "the farm is not the enemy's";
    KVBrigade* torches = Game().FindBrigadeByTag("torches");
    ASSERT_NE(nullptr, torches) << "the saved game holds no troop by the farm";
    const RV3Vector farmAt = farm->GetPosition();
    const RV3Vector torchesAt = torches->GetPosition();
    ASSERT_TRUE(JumpTo(RV3Vector(0.5f * (torchesAt.x + farmAt.x), 0.5f * (torchesAt.y + farmAt.y))))
        << "the mini-map does not show the farm";
    ASSERT_NO_FATAL_FAILURE(SelectWithTargetInView(*torches, farmAt, "the farm"));

    // The right button held on the farm opens the wheel; the pointer drawn to the left picks its
    // left slot, the burning of the crops, and the button let go gives the order.
    const std::optional<RV3Vector> onFarm = PointAtNamed(*farm, L"Farm");
    ASSERT_TRUE(onFarm) << "the pointer picks out no farm";
    ASSERT_NO_FATAL_FAILURE(OrderFromTheWheel(*onFarm, 6, "burncrops", *torches));

    // The men walk over, settle at the farm and set it alight: the fire spreads over the crops.
    const RV3Vector sentFrom = torches->GetPosition();
    EXPECT_TRUE(RunUntil([&] { return farm->IsBurning(); }, 1200))
        << "the farm never burns; the troop stands " << torches->GetPosition().Distance(farmAt) << " from it";
    EXPECT_GT(sentFrom.Distance(torches->GetPosition()), 2.0f) << "the fire was set from where they stood";
    // Four men take more than a moment to set a whole farm alight.
    EXPECT_LT(farm->GetActiveBurnLevel(), 1.0f) << "the crops were ablaze at the first moment of work";
    EXPECT_TRUE(RunUntil([&] { return farm->GetBurnLevel() > 0.0f; }, 300)) << "the fire spreads over no crops";

    // Then the player's own hill fort pulled down, which no one guards: the troop beside it is
    // looked at, picked with a click and sent from the wheel's left slot to pull it down; the men
    // walk over and the fort comes down to its ruins, which no one holds.
    KVEntityBuilding* fort = Game().GetBuildings().FindById(kFort).Get();
    ASSERT_NE(nullptr, fort);
    ASSERT_TRUE(Game().IsPlayerFaction(fort->GetOwnFactionIndex()));
    ASSERT_EQ(1.0f, fort->GetConstructionStage()) << "the fort does not stand whole";
    const RV3Vector fortAt = fort->GetPosition();
    KVBrigade* wreckers = Game().FindBrigadeByTag("wreckers");
    ASSERT_NE(nullptr, wreckers) << "the saved game holds no troop by the fort";
    ASSERT_TRUE(JumpTo(wreckers->GetPosition())) << "the mini-map does not show the fort's corner";
    ASSERT_TRUE(RunFrames(28));
    ASSERT_NO_FATAL_FAILURE(SelectWithTargetInView(*wreckers, fortAt, "the fort"));
    const std::optional<RV3Vector> onFort = PointAtNamed(*fort, L"Hill fort");
    ASSERT_TRUE(onFort) << "the pointer picks out no fort";
    ASSERT_NO_FATAL_FAILURE(OrderFromTheWheel(*onFort, 6, "destruct", *wreckers));
    const RV3Vector wreckersFrom = wreckers->GetPosition();
    EXPECT_TRUE(RunUntil([&] { return fort->GetConstructionStage() < 1.0f; }, 900))
        << "the fort is never pulled down; the troop stands " << wreckers->GetPosition().Distance(fortAt) << " from it";
    EXPECT_GT(wreckersFrom.Distance(wreckers->GetPosition()), 1.0f) << "the fort was pulled down from where they stood";
    // Pulled down to nothing, the ruins go to no one and keep the least trace of the fort.
    EXPECT_TRUE(RunUntil([&] { return !Game().IsPlayerFaction(fort->GetOwnFactionIndex()); }, 600))
        << "the fort stands at " << fort->GetConstructionStage();
    EXPECT_LE(fort->GetConstructionStage(), 0.01f);

    // The player loads the saved game afresh from the menu, for the troops by the cities, whose
    // walks and works are long: from here the machine draws 15 frames a second, so that they take a
    // quarter of the frames. The menu key first lets go of the troop selected, then opens the menu;
    // the loaded game opens paused, and the player lets the time run at once.
    SetFrameWorkMs(67);
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"CancelAndMenu"));
    EXPECT_TRUE(Game().GetSelection().GetLiveBrigades().empty()) << "the menu key keeps the troop selected";
    ASSERT_TRUE(LoadFromMenu(world)) << "the saved game does not load from the menu";
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
    // The player turns the wheel back a little to look over more of the land (short of the strategy
    // map), each notch given a second to settle.
    for (int notch = 0; notch < 2; ++notch) {
        Wheel(-1);
        ASSERT_TRUE(RunFrames(15));
    }

    // A troop of the player's, far down the fields from Abdera and short of food, is looked at,
    // picked with a click and sent from the wheel's slot below on the left on the city to its
    // supplies: the men walk until the city's stores are in reach, stop there and eat their fill
    // from them.
    KVCity* abdera = Game().GetCities().FindById(kAbderaCity).Get();
    ASSERT_NE(nullptr, abdera);
    const RV3Vector cityAt = abdera->GetPosition();
    KVBrigade* hungry = Game().FindBrigadeByTag("hungry");
    ASSERT_NE(nullptr, hungry) << "the saved game holds no hungry troop";
    ASSERT_GT(abdera->GetSupplies(), 0.3f * hungry->GetSupplyCapacity()) << "the city's stores were emptied";
    ASSERT_FALSE(abdera->IsInReach(hungry)) << "the troop starts in reach of the city's stores";
    ASSERT_TRUE(JumpTo(hungry->GetPosition())) << "the mini-map does not show the hungry troop";
    ASSERT_TRUE(RunFrames(28));
    const float rations = hungry->GetSupplies();
    EXPECT_LT(rations, 0.1f * hungry->GetSupplyCapacity()) << "the troop's food rose before it was sent for more";
    ASSERT_TRUE(ClickFigures(*hungry)) << "the hungry troop shows no figures";
    ASSERT_TRUE(RunFrames(2));
    ASSERT_EQ(std::vector<KVBrigade*>{hungry}, Game().GetSelection().GetLiveBrigades());
    // The player looks over to the city, the troop still selected.
    ASSERT_TRUE(JumpTo(RV3Vector(96.0f, 40.0f))) << "the mini-map does not show Abdera";
    ASSERT_TRUE(RunFrames(28));
    ASSERT_EQ(std::vector<KVBrigade*>{hungry}, Game().GetSelection().GetLiveBrigades()) << "the look over lost the troop";
    std::optional<RV3Vector> onCity = PointAtNamed(*abdera, L"Abdera (");
    ASSERT_TRUE(onCity) << "the pointer picks out no Abdera";
    ASSERT_NO_FATAL_FAILURE(OrderFromTheWheel(*onCity, 5, "movesupplyrange", *hungry));
    const RV3Vector hungryFrom = hungry->GetPosition();
    EXPECT_TRUE(RunUntil([&] { return hungry->GetSupplies() > 0.3f * hungry->GetSupplyCapacity(); }, 600))
        << "the troop holds " << hungry->GetSupplies() << " of " << hungry->GetSupplyCapacity() << " and stands "
        << hungry->GetPosition().Distance(cityAt) << " from the city, which holds " << abdera->GetSupplies();
    EXPECT_TRUE(abdera->IsInReach(hungry));
    EXPECT_GT(hungryFrom.Distance(hungry->GetPosition()), 2.0f) << "the troop ate from where it stood";
    EXPECT_GT(hungry->GetPosition().Distance(cityAt), 20.0f) << "the troop walked on past the edge of the stores' reach";

    // The same men, below the city now, raise its walls from the wheel's right slot on it, from its lands:
    // the walls rise over the day their work takes, not at once, and stand whole;
    // then its left slot sends them to pull the walls down again, and they fall.
    ASSERT_EQ(0.0f, abdera->GetWalls());
    onCity = PointAtNamed(*abdera, L"Abdera (");
    ASSERT_TRUE(onCity) << "the pointer no longer picks out Abdera";
    ASSERT_NO_FATAL_FAILURE(OrderFromTheWheel(*onCity, 2, "constructcitydefenses", *hungry));
    EXPECT_TRUE(RunUntil([&] { return abdera->GetWalls() > 0.0f; }, 20)) << "no wall rises";
    EXPECT_LT(abdera->GetWalls(), 0.75f) << "the walls stood almost whole at the first moment of work";
    // They walk up onto the lands first.
    EXPECT_TRUE(RunUntil([&] { return abdera->GetWalls() >= 1.0f; }, 300)) << "the walls stand at " << abdera->GetWalls();
    onCity = PointAtNamed(*abdera, L"Abdera (");
    ASSERT_TRUE(onCity) << "the pointer no longer picks out Abdera";
    ASSERT_NO_FATAL_FAILURE(OrderFromTheWheel(*onCity, 6, "dismantlecitydefenses", *hungry));
    EXPECT_TRUE(RunUntil([&] { return abdera->GetWalls() < 1.0f; }, 20)) << "no wall falls";
    EXPECT_GT(abdera->GetWalls(), 0.0f) << "the walls fell at the first moment of work";
    EXPECT_TRUE(RunUntil([&] { return abdera->GetWalls() <= 0.0f; }, 120)) << "the walls stand at " << abdera->GetWalls();

    // Kyme is the enemy's, its walls down; a troop of the player's beside it, picked with a click,
    // is sent against it with a right click on the city (the wheel's default there, to take it
    // over) and takes it, with the progress of the taking shown over the city as it goes.
    KVCity* kyme = Game().GetCities().FindById(kKymeCity).Get();
    ASSERT_NE(nullptr, kyme);
    const RV3Vector kymeAt = kyme->GetPosition();
    ASSERT_FALSE(Game().IsPlayerFaction(kyme->GetFactionIndex())) << "Kyme is not the enemy's";
    ASSERT_EQ(0.0f, kyme->GetWalls());
    // The troop of that tag, looked at (a right click on the mini-map), picked with a click on its
    // figures and ordered with a right click on Kyme.
    const auto sendAgainstKyme = [&](const std::string& tag, KVBrigade*& troop, const KVEntityCommand*& order) {
        troop = Game().FindBrigadeByTag(tag);
        ASSERT_NE(nullptr, troop) << "the saved game holds no " << tag;
        ASSERT_TRUE(JumpTo(troop->GetPosition())) << "the mini-map does not show " << tag;
        ASSERT_TRUE(RunFrames(28));
        ASSERT_TRUE(ClickFigures(*troop)) << tag << " shows no figures";
        ASSERT_TRUE(RunFrames(2));
        ASSERT_EQ(std::vector<KVBrigade*>{troop}, Game().GetSelection().GetLiveBrigades());
        const std::optional<RV3Vector> onKyme = PointAtNamed(*kyme, L"Kyme (");
        ASSERT_TRUE(onKyme) << "the pointer picks out no Kyme";
        ASSERT_TRUE(Click(static_cast<int>(onKyme->x), static_cast<int>(onKyme->y), Button::Right));
        order = troop->GetPendingCommand();
        ASSERT_NE(nullptr, order) << "the order is given";
    };
    KVBrigade* stormers = nullptr;
    const KVEntityCommand* storm = nullptr;
    ASSERT_NO_FATAL_FAILURE(sendAgainstKyme("stormers", stormers, storm));
    EXPECT_EQ("capture", storm->GetCommandType()->GetTypeName()) << "a right click on an enemy city without walls takes it over";
    EXPECT_TRUE(RunUntil([&] { return Game().IsPlayerFaction(kyme->GetFactionIndex()); }, 200))
        << "Kyme is never taken; the troop stands " << stormers->GetPosition().Distance(kymeAt) << " from it";

    // Kyme the player's now, the troop at its south gate, picked with a click, is sent in with a
    // right click on the city (the wheel's default on a city of one's own) and goes in, and so do
    // the labourers beside it with their empty carts.
    KVBrigade* garrison = nullptr;
    const KVEntityCommand* goIn = nullptr;
    ASSERT_NO_FATAL_FAILURE(sendAgainstKyme("garrison", garrison, goIn));
    EXPECT_EQ("entercity", goIn->GetCommandType()->GetTypeName()) << "a right click on one's own city goes in";
    ASSERT_TRUE(RunUntil([&] { return garrison->GetContainer().Get() == kyme; }, 120))
        << "the troop never goes in; it stands " << garrison->GetPosition().Distance(kymeAt) << " from the city";
    KVBrigade* carters = nullptr;
    const KVEntityCommand* cartIn = nullptr;
    ASSERT_NO_FATAL_FAILURE(sendAgainstKyme("carters", carters, cartIn));
    EXPECT_EQ("entercity", cartIn->GetCommandType()->GetTypeName());
    ASSERT_TRUE(RunUntil([&] { return carters->GetContainer().Get() == kyme; }, 120))
        << "the labourers never go in; they stand " << carters->GetPosition().Distance(kymeAt) << " from the city";

    // The player clicks Kyme: its panel's portrait row shows both troops; a click on the
    // labourers' portrait picks them, the panel stays the city's, and its button loads the city's
    // food onto their carts. Then the garrison's portrait, and the panel's button disbands it.
    const std::optional<RV3Vector> onKyme = PointAtNamed(*kyme, L"Kyme (");
    ASSERT_TRUE(onKyme) << "the pointer picks out no Kyme";
    ASSERT_TRUE(Click(static_cast<int>(onKyme->x), static_cast<int>(onKyme->y)));
    ASSERT_TRUE(RunFrames(2));
    ASSERT_EQ(kyme, Game().GetSelection().GetPrimarySelection(0)) << "a click on the city selects it";
    const auto portraitOf = [&](const KVBrigade* troop) -> const RV3EntityGUIWindow* {
        for (const KVEntityGameScene::PortraitSlot& slot : GameScene()->portraitSlots)
            if (slot.object.Get() == troop && slot.window && IsShown(*slot.window)) return slot.window;
        return nullptr;
    };
    const RV3EntityGUIWindow* cartersPortrait = portraitOf(carters);
    ASSERT_NE(nullptr, cartersPortrait) << "Kyme's panel shows no portrait of the labourers";
    ASSERT_NE(nullptr, portraitOf(garrison)) << "Kyme's panel shows no portrait of the garrison";
    // A click on a portrait waits out the double click that would jump the view to the troop.
    const auto pick = [&](const RV3EntityGUIWindow& portrait, KVBrigade* troop) {
        ASSERT_TRUE(ClickWindow(portrait));
        ASSERT_TRUE(RunUntil([&] { return Game().GetSelection().GetPrimarySelection(0) == troop; }, 40))
            << "the portrait does not pick the troop";
    };
    ASSERT_NO_FATAL_FAILURE(pick(*cartersPortrait, carters));
    ASSERT_EQ(std::vector<KVBrigade*>{carters}, Game().GetSelection().GetLiveBrigades()) << "the portrait picks them alone";
    EXPECT_EQ(kKymeCity, GameScene()->panelObjectId) << "the panel is no longer the city's";
    ASSERT_TRUE(ClickCommand("loadfood"));
    EXPECT_TRUE(RunUntil([&] { return carters->GetSupplies() > 0.0f; }, 60)) << "the carts take none of Kyme's food";

    const RV3EntityGUIWindow* garrisonPortrait = portraitOf(garrison);
    ASSERT_NE(nullptr, garrisonPortrait) << "Kyme's panel lost the garrison's portrait";
    ASSERT_NO_FATAL_FAILURE(pick(*garrisonPortrait, garrison));
    ASSERT_EQ(std::vector<KVBrigade*>{garrison}, Game().GetSelection().GetLiveBrigades());
    // The garrison's men were raised elsewhere: disbanded here they would be lost to their city,
    // and a box asks the player to confirm; his yes sends them home as recruits.
    // The panel's buttons act once the double-click time has passed without a second click.
    ASSERT_TRUE(ClickCommand("disband"));
    ASSERT_TRUE(RunUntil([&] { return !MessageBoxes().empty() || Game().FindBrigadeByTag("garrison") == nullptr; }, 30))
        << "the disband button does nothing";
    if (!MessageBoxes().empty()) {
        auto* answers = dynamic_cast<RV3EntityGUIPageLayout*>(
            MessageBoxes().front()->FindChild("Buttons", kRV3ClassGPLO, true));
        ASSERT_NE(nullptr, answers);
        ASSERT_TRUE(ClickLink(*answers, L"yes"));
    }
    EXPECT_TRUE(RunUntil([&] { return Game().FindBrigadeByTag("garrison") == nullptr; }, 40))
        << "the garrison is never disbanded";
    EXPECT_EQ(kyme, carters->GetContainer().Get()) << "the labourers went with it";
}

}  // namespace

