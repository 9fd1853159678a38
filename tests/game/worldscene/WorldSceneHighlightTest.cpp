// What lies under the mouse and inside the drag box, the drag handle a press
// would take, the cursor, and the selection the gestures make: brigades,
// cities and the camera placed so that the cursor (always at the screen's
// middle here: the test display has no screen) looks at chosen map points.

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "../brigades/FormationTestSupport.h"
#include "../brigades/RecordBrigade.h"
#include "../session/TestSession.h"
#include "EntityMarkup.h"
#include "game/camera/CameraLogic.h"
#include "game/cities/KVCity.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/3d/terrain/RV3TerrainLightKey.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/input/RV3CursorManager.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTradeRoutePiece.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using gfx9::D3DXVECTOR3;
using kvbrigadetest::RecordBrigade;
using kvbrigadetest::RecordType;
using Subclass = KVBrigadeType::Subclass;

constexpr int32_t kPlayer = 0, kRivals = 1;

// A camera controller that always reports its transform changed, so the mouse point follows the camera.
struct PickCamera : CameraLogic {
    PickCamera() { m_dirty = 1; }
    float GetZoom() const override { return zoom; }
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    void LoadSettings() override {}
    void Update(float) override {}
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    int32_t GetActionCursor() const override { return actionCursor; }
    bool IsLocked() const override { return false; }
    float   zoom = 40.0f;
    int32_t actionCursor = kNoCursor;
};

// A brigade whose footprint is a square of the half size about its place.
struct PickBrigade : RecordBrigade {
    PickBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), RecordBrigade(app, type) {}
    std::unique_ptr<RV3StaticPoly> GetFormationPolygon(int32_t, float margin) const override {
        return kvbrigadetest::SquareAbout(m_pos, half + margin);
    }
    float half = 1.0f;
};

struct PickCity : kvworldtest::KindAnswers<KVCity> {
    explicit PickCity(RV3App* app) : KVWorldObject(app), kvworldtest::KindAnswers<KVCity>(app) {}
    RV3Vector GetPosition() const override { return at; }
    RV3Vector at;
};

// A formation of a size, resizable or not, without places.
struct BoxFormation : kvformationtest::SizedFormation {
    BoxFormation(KVEntityFormationType* type, float width, float length, bool resizable)
        : SizedFormation(type, width, length), resizable(resizable) {}
    bool CanResize() const override { return resizable; }
    bool resizable;
};

struct CountingSound : KVSessionSound {
    void PlayGUISound(int32_t sound) override { played.push_back(sound); }
    void Think(float) override {}
    std::vector<int32_t> played;
};

// A scene whose toggle binding a test holds.
struct PickScene : KVEntityWorldScene {
    using KVEntityWorldScene::KVEntityWorldScene;
    bool IsPrimaryToggleHeld() const override { return toggleHeld; }
    bool toggleHeld = false;
};

class WorldSceneHighlightTest : public ::testing::Test {
protected:
    WorldSceneHighlightTest() {
        session.AddFaction("player");
        session.AddFaction("rivals");
        game.GetFactionTable().SetPlayerFactionIndex(kPlayer);
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->camera = &camera;
        game.GetRegionIndex().SetTerrain(std::move(terrain));
        auto owned = std::make_unique<PickCamera>();
        controller = owned.get();
        game.SetCameraLogic(std::move(owned));
        game.SetSoundDesigner(&sound);
        root = std::make_unique<RV3RootWindow>(session);
        root->SetSize(1.0f, 1.0f);
        auto made = std::make_unique<PickScene>(nullptr, &game);
        scene = made.get();
        scene->SetSize(1.0f, 1.0f);
        auto items = std::make_unique<RV3EntityGUIWindow>(&windowType);
        auto drag = std::make_unique<RV3EntityGUIWindow>(&windowType);
        dragWindow = drag.get();
        items->AddChild(std::move(drag), "DragWindow", 0.0f);
        scene->AddChild(std::move(items), "Items", 0.0f);
        root->AddChild(std::move(made), "World", 0.0f);
        auto cursor = std::make_unique<RV3EntityGUIWindow>(&windowType);
        cursorWindow = cursor.get();
        root->AddChild(std::move(cursor), "Cursor", 0.0f);
        // Laid out by hand: the scene's own layout needs a screen.
        for (RV3EntityGUIWindow* window : {static_cast<RV3EntityGUIWindow*>(scene), scene->FindChild("Items", kRV3ClassUNKN, false),
                                           dragWindow, cursorWindow}) {
            window->SetPos(0.0f, 0.0f);
            window->SetSize(1.0f, 1.0f);
        }
        scene->mouseOverWorld = true;
        dragWindow->SetVisible(false);
        game.DefineSchedulerBins();
    }
    ~WorldSceneHighlightTest() override {
        game.GetSelection().Reset();
        root.reset();
        game.GetBrigades().Clear();
        game.GetCities().Clear();
        game.SetSoundDesigner(nullptr);
        game.SetCameraLogic(nullptr);
    }

    // Straight down from the height onto the map point (u, v), a 90-degree
    // view: the ray through clip (x, y) meets the ground at (u + h y, v + h x).
    void LookDownAt(float u, float v, float height) {
        camera.SetPosition({v, height, u});
        camera.SetDirection({0.0f, -1.0f, 0.0f});
        camera.SetAspectRatio(1.0f);
        camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
        const D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
        camera.UpdateMatrices(&up);
        scene->CacheMouseMapPos();
    }
    // From height 10 over the map origin along +u, 45 degrees down: the
    // cursor's ray meets the ground at (10, 0), at height 0.5 over (9.5, 0).
    void LookAlongU() {
        camera.SetPosition({0.0f, 10.0f, 0.0f});
        camera.SetDirection({0.0f, -1.0f, 1.0f});
        camera.SetAspectRatio(1.0f);
        camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
        const D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
        camera.UpdateMatrices(&up);
        scene->CacheMouseMapPos();
    }

    RecordType& Type(Subclass subclass = Subclass::None) {
        RecordType& type = types.NewType(subclass, 1.0f);
        type.SetBaseUnits(20);
        return type;
    }
    // A brigade of the faction at the point, seen, with units counted but not made.
    PickBrigade& Brigade(int32_t faction, const RV3Vector& at, KVBrigadeType* type = nullptr) {
        auto* brigade = new PickBrigade(&session, type ? type : Type().get());  // the game's list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetOwnFaction(faction);
        brigade->SetUnitCount(10);
        brigade->PlaceAt(at);
        brigade->SetFacingDirect(RV3Vector(1.0f, 0.0f));
        brigade->SetFogFlags(false, true);
        brigade->MarkDrawn(1);
        return *brigade;
    }
    // Its own target formation (the footprint tests and the handles read it).
    void GiveFormation(PickBrigade& brigade, int32_t slot, float width, float length, bool resizable = false) {
        brigade.GetGroupLinks().SetFormation(slot, std::make_unique<BoxFormation>(formationType.get(), width, length,
                                                                                  resizable));
    }
    PickCity& City(const RV3Vector& at) {
        auto* city = new PickCity(&session);
        city->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        city->SetOwnFaction(kRivals);
        city->SetFogFlags(false, true);
        city->at = at;
        game.GetCities().Insert(city);
        return *city;
    }
    void Select(const std::vector<KVCmdObject*>& objects) {
        std::list<KVWorldObjects::CmdObjectRef> refs;
        for (KVCmdObject* object : objects) {
            KVWorldObjects::CmdObjectRef ref;
            object->GetTrackedSelf(ref);
            refs.push_back(ref);
        }
        game.GetSelection().SetSelection(refs, false, false);
    }
    void Highlight(KVCmdObject& object) {
        KVWorldObjects::CmdObjectRef ref;
        object.GetTrackedSelf(ref);
        game.GetSelection().Highlight(ref, false);
    }
    std::vector<KVCmdObject*> Highlighted() const {
        std::vector<KVCmdObject*> out;
        for (const auto& ref : game.GetSelection().GetHighlighted()) out.push_back(ref.Get());
        return out;
    }

    kvbrigadetest::RecordTypes                      types;
    std::unique_ptr<KVEntityFormationType>          formationType = kvformationtest::MakeType<KVEntityFormationType>();
    kvtest::TestSession                             session;
    KVGame&                                         game = *session.game;
    RV3Camera                                       camera{nullptr};
    PickCamera*                                     controller = nullptr;
    CountingSound                                   sound;
    RV3EntityGUIWindowType                          windowType{&session, nullptr};
    std::unique_ptr<RV3RootWindow>                  root;
    PickScene*                                      scene = nullptr;
    RV3EntityGUIWindow*                             dragWindow = nullptr;
    RV3EntityGUIWindow*                             cursorWindow = nullptr;
};

TEST_F(WorldSceneHighlightTest, NearTheCameraTheSmallerRayDepthWinsFartherOutTheNearerFormation) {
    // Two units on the cursor's ray, 0.3 apart: whichever is listed first, the nearer one wins.
    for (const bool nearerFirst : {true, false}) {
        game.GetBrigades().Clear();
        LookAlongU();
        std::vector<PickBrigade*> made;
        for (const float u : nearerFirst ? std::vector<float>{9.7f, 10.0f} : std::vector<float>{10.0f, 9.7f}) {
            PickBrigade& brigade = Brigade(kRivals, RV3Vector(u, 0.0f));
            KVEntityUnit& unit = brigade.AddUnitEntity(1.0f);
            unit.position = RV3Vector(u, 0.0f);
            unit.MarkDrawn(1);
            made.push_back(&brigade);
        }
        scene->DoHighlight();
        const KVCmdObject* nearer = nearerFirst ? made[0] : made[1];
        EXPECT_EQ(Highlighted(), std::vector<KVCmdObject*>{const_cast<KVCmdObject*>(nearer)}) << nearerFirst;
    }

    // From 30 up the footprints decide: of two under the cursor, the one whose middle is nearer.
    game.GetBrigades().Clear();
    LookDownAt(30.0f, 10.0f, 30.0f);
    PickBrigade& farther = Brigade(kRivals, RV3Vector(31.5f, 10.0f));
    PickBrigade& nearer = Brigade(kRivals, RV3Vector(30.5f, 10.0f));
    PickBrigade& beside = Brigade(kRivals, RV3Vector(34.0f, 10.0f));
    for (PickBrigade* brigade : {&farther, &nearer, &beside}) {
        brigade->half = 2.0f;
        GiveFormation(*brigade, KVBrigade::FormationSlotLocalTarget, 4.0f, 4.0f);
    }
    scene->DoHighlight();
    EXPECT_EQ(Highlighted(), std::vector<KVCmdObject*>{&nearer});
    EXPECT_EQ(nearer.GetHoverValue(), 0);

    // Without the visible "Cursor" window nothing is under the mouse.
    cursorWindow->SetVisible(false);
    scene->DoHighlight();
    EXPECT_TRUE(Highlighted().empty());
}

TEST_F(WorldSceneHighlightTest, ThePointerOnAFigureAboveItsFeetPicksItOverTheFeetOfTheBrigadeBehind) {
    // A man drawn 1.8 high and a ship 3 high: boxes 24 and 40 high at the 0.075 the game draws a
    // mesh at.
    RV3EntityManager meshes;
    meshes.Init(&session);
    RegisterEngineEntityClasses(meshes);
    const auto mesh = [](const char* name, const char* corners) {
        return std::string("<entity><class>objectmesh</class><type>") + name +
               "</type><numvertices>2</numvertices><vertexmap name=\"position\" usage=\"position\" "
               "dimensions=\"3\" type=\"float\" numvals=\"6\">" + corners + "</vertexmap></entity>";
    };
    ASSERT_EQ(testsupport::LoadEntityMarkup(meshes, mesh("man", "-3, 0, -2, 3, 24, 2") + mesh("ship", "-3, 0, -3, 3, 40, 3"),
                                            &session),
              "");
    LookAlongU();
    // The cursor's ray passes h over (10 - h, 0) and meets the ground at (10, 0), at the feet of
    // the player's man. Theirs stands in front, the ray crossing him at his chest; their ship, 2.5
    // in front, farther from the mouse map point than a brigade is reached by it, the ray crossing
    // its mast. Whichever is listed first, the one in front is picked.
    struct Case {
        const char* figure;
        float       u;
    };
    for (const Case& c : {Case{"man", 9.0f}, Case{"ship", 7.5f}})
        for (const bool oursFirst : {true, false}) {
            game.GetBrigades().Clear();
            PickBrigade* front = nullptr;
            std::vector<KVEntityUnit*> figures;
            for (const int32_t faction : oursFirst ? std::vector<int32_t>{kPlayer, kRivals} : std::vector<int32_t>{kRivals, kPlayer}) {
                const float u = faction == kRivals ? c.u : 10.0f;
                PickBrigade& brigade = Brigade(faction, RV3Vector(u, 0.0f));
                KVEntityUnit& figure = brigade.AddUnitEntity(1.0f);
                figure.position = RV3Vector(u, 0.0f);
                figure.appearance.lodMesh =
                    meshes.CreateEntity("objectmesh", faction == kRivals ? c.figure : "man", kRV3ClassUNKN);
                figure.MarkDrawn(1);
                figures.push_back(&figure);
                if (faction == kRivals) front = &brigade;
            }
            scene->DoHighlight();
            EXPECT_EQ(Highlighted(), std::vector<KVCmdObject*>{front}) << c.figure << (oursFirst ? ", ours listed first" : "");
            // The meshes go before their types do.
            for (KVEntityUnit* figure : figures) figure->appearance.lodMesh.reset();
        }
}

TEST_F(WorldSceneHighlightTest, ABrigadesFootprintTestFallsThroughEmptySlotsAndNeverTakesThePreview) {
    PickBrigade& brigade = Brigade(kRivals, RV3Vector(10.0f, 10.0f));
    brigade.half = 1.0f;
    float distance = -1.0f;
    EXPECT_FALSE(brigade.HitTestFormation(RV3Vector(10.0f, 10.0f), 0, 0.0f, distance)) << "no formation at all";
    GiveFormation(brigade, KVBrigade::FormationSlotLocalTarget, 2.0f, 2.0f);
    GiveFormation(brigade, KVBrigade::kPreviewSlot, 2.0f, 2.0f);
    struct Case {
        int32_t kind;
        float   u, margin;
        bool    hit;
        float   distance;
    };
    const Case cases[] = {
        {0, 10.5f, 0.0f, true, 0.5f},  // the current slot falls to the own target
        {1, 10.5f, 0.0f, true, 0.5f},
        {1, 11.5f, 0.0f, false, 0.0f},
        {1, 11.5f, 1.0f, true, 1.5f},  // within the margin
        {3, 10.0f, 0.0f, false, 0.0f},  // never the preview
    };
    for (const Case& c : cases) {
        distance = -1.0f;
        EXPECT_EQ(brigade.HitTestFormation(RV3Vector(c.u, 10.0f), c.kind, c.margin, distance), c.hit) << c.kind << " " << c.u;
        if (c.hit) {
            EXPECT_FLOAT_EQ(distance, c.distance) << c.kind << " " << c.u;
        }
    }

    // The slot its gestures use: its place in the group's target only when grouped and no dummy.
    EXPECT_EQ(brigade.GetFormationKind(), KVBrigade::FormationSlotLocalTarget);
    PickBrigade& head = Brigade(kRivals, RV3Vector(10.0f, 20.0f));
    head.GetGroupLinks().SetLink(kvformationtest::kNextDir, 0, brigade.Self());
    EXPECT_EQ(brigade.GetFormationKind(), KVBrigade::FormationSlotGroupTarget);
    brigade.SetDummyFlag(true);
    EXPECT_EQ(brigade.GetFormationKind(), KVBrigade::FormationSlotLocalTarget);
}

TEST_F(WorldSceneHighlightTest, DuringAMoveDragOnlyOthersBrigadesHighlightUnlessTheOneSelectedIsAGeneral) {
    struct Case {
        const char* name;
        int32_t     dragState;
        bool        generalSelected;
        int32_t     faction;  // of the brigade under the cursor
        bool        highlighted;
    };
    const Case cases[] = {
        {"own brigade, no drag", 0, false, kPlayer, true},
        {"own brigade, dragging a group", 2, false, kPlayer, false},
        {"rival brigade, dragging a group", 2, false, kRivals, true},
        {"own brigade, dragging a general", 2, true, kPlayer, true},
    };
    for (const Case& c : cases) {
        game.GetSelection().Reset();
        game.GetBrigades().Clear();
        LookDownAt(30.0f, 10.0f, 30.0f);
        if (c.generalSelected) {
            Select({&Brigade(kPlayer, RV3Vector(60.0f, 60.0f), Type(Subclass::General).get())});
        } else {
            Select({&Brigade(kPlayer, RV3Vector(60.0f, 60.0f)), &Brigade(kPlayer, RV3Vector(70.0f, 60.0f))});
        }
        PickBrigade& under = Brigade(c.faction, RV3Vector(30.0f, 10.0f));
        GiveFormation(under, KVBrigade::FormationSlotLocalTarget, 2.0f, 2.0f);
        scene->dragState = c.dragState;
        scene->dragMode = 1;
        scene->DoHighlight();
        EXPECT_EQ(Highlighted() == std::vector<KVCmdObject*>{&under}, c.highlighted) << c.name;
    }
}

TEST_F(WorldSceneHighlightTest, BeyondZoom220ACityOnTheMapHighlightsWithinFive) {
    struct Case {
        float zoom, distance;
        bool  highlighted;
    };
    // At 219 the map still picks cities by their marker box, 2 across, not by distance.
    const Case cases[] = {{300.0f, 4.9f, true}, {300.0f, 5.1f, false}, {219.0f, 4.9f, false}};
    for (const Case& c : cases) {
        game.GetCities().Clear();
        LookDownAt(30.0f, 10.0f, 100.0f);
        scene->strategyBlend = 1.0f;
        controller->zoom = c.zoom;
        PickCity& city = City(RV3Vector(30.0f + c.distance, 10.0f));
        scene->DoHighlight();
        EXPECT_EQ(Highlighted() == std::vector<KVCmdObject*>{&city}, c.highlighted) << c.zoom << " " << c.distance;
    }
}

// Looking down from 20 onto (30, 10): the box from local (0.1, 0.1) to the
// cursor at the middle covers clip x -0.8..0 and y 0..0.8, the ground
// u 30..46 and v -6..10.
class WorldSceneBoxTest : public WorldSceneHighlightTest {
protected:
    WorldSceneBoxTest() {
        LookDownAt(30.0f, 10.0f, 20.0f);
        scene->dragMode = 0;
        scene->dragState = 2;
        scene->pressLocalPos = {0.1f, 0.1f};
    }
    PickBrigade& Standing(int32_t faction, const RV3Vector& at) {
        PickBrigade& brigade = Brigade(faction, at);
        brigade.AddUnitEntity(1.0f).position = at;
        return brigade;
    }
};

TEST_F(WorldSceneBoxTest, ABoxHighlightsExactlyThePlayersBrigadesInsideIt) {
    PickBrigade& inside = Standing(kPlayer, RV3Vector(35.0f, 5.0f));
    PickBrigade& alsoInside = Standing(kPlayer, RV3Vector(40.0f, 0.0f));
    Standing(kRivals, RV3Vector(38.0f, 2.0f));  // inside, but the player's own are taken
    Standing(kPlayer, RV3Vector(25.0f, 5.0f));  // below the box
    Standing(kPlayer, RV3Vector(35.0f, 15.0f));  // right of it
    scene->DoHighlight();
    EXPECT_EQ(Highlighted(), (std::vector<KVCmdObject*>{&inside, &alsoInside}));
    EXPECT_TRUE(dragWindow->IsVisible());
    EXPECT_FLOAT_EQ(dragWindow->GetPos().x, 0.1f);
    EXPECT_FLOAT_EQ(dragWindow->GetPos().y, 0.1f);
    EXPECT_FLOAT_EQ(dragWindow->GetWidth(), 0.4f);
    EXPECT_FLOAT_EQ(dragWindow->GetHeight(), 0.4f);

    // Rivals alone in the box are highlighted as they are.
    game.GetBrigades().Clear();
    PickBrigade& rival = Standing(kRivals, RV3Vector(38.0f, 2.0f));
    scene->DoHighlight();
    EXPECT_EQ(Highlighted(), std::vector<KVCmdObject*>{&rival});

    // The release takes the box's brigades into the selection and the drag window goes.
    scene->dragState = 1;
    scene->OnSelectionRelease(false);
    EXPECT_TRUE(rival.IsSelected());
    EXPECT_FALSE(dragWindow->IsVisible());
}

TEST_F(WorldSceneBoxTest, ABoxUnderAHundredthAcrossShowsNoDragWindow) {
    scene->pressLocalPos = {0.495f, 0.2f};
    scene->DoHighlight();
    EXPECT_FALSE(dragWindow->IsVisible());
    scene->pressLocalPos = {0.2f, 0.495f};
    scene->DoHighlight();
    EXPECT_FALSE(dragWindow->IsVisible());
}

TEST_F(WorldSceneBoxTest, TheHeldToggleKeepsTheBoxToThePrimarySelectionsKindAndSide) {
    PickBrigade& own = Standing(kPlayer, RV3Vector(35.0f, 5.0f));
    PickBrigade& rival = Standing(kRivals, RV3Vector(40.0f, 0.0f));
    Select({&Standing(kRivals, RV3Vector(90.0f, 90.0f))});
    struct Case {
        bool        held;
        KVCmdObject* highlighted;
    };
    for (const Case& c : {Case{false, &own}, Case{true, &rival}}) {
        scene->toggleHeld = c.held;
        scene->DoHighlight();
        EXPECT_EQ(Highlighted(), std::vector<KVCmdObject*>{c.highlighted}) << c.held;
    }
    // With nothing selected the toggle has nothing to keep to.
    game.GetSelection().ClearSelection();
    scene->DoHighlight();
    EXPECT_EQ(Highlighted(), std::vector<KVCmdObject*>{&own});
}

TEST_F(WorldSceneHighlightTest, TheDragModeFollowsTheHandleUnderTheMouse) {
    // One brigade at (30, 10) facing +u, its target 4 wide and 2 deep: corners at forward 0.2 and
    // -2.2, lateral +-2.2; sides at (-1, +-2.2), front (0.2, 0), rear (-2.2, 0). Lateral runs to +v.
    struct Case {
        const char* name;
        float       forward, lateral;  // of the mouse point from the brigade
        bool        resizable, grouped;
        uint32_t    units;
        int32_t     mode;
    };
    const Case cases[] = {
        {"corner, 0.25 off", 0.2f + 0.25f, 2.2f, true, false, 10, 7},
        {"corner, 0.35 off", 0.2f + 0.35f, 2.2f, true, false, 10, 0},
        {"rear corner", -2.2f, -2.2f - 0.25f, true, false, 10, 7},
        {"left side", -1.0f, -2.2f, true, false, 10, 2},
        {"right side", -1.0f, 2.2f, true, false, 10, 3},
        {"front", 0.2f, 0.0f, true, false, 10, 5},
        {"rear", -2.2f, 0.1f, true, false, 10, 4},
        {"side of a fixed formation", -1.0f, -2.2f, false, false, 10, 0},
        {"side of one unit", -1.0f, 2.2f, true, false, 1, 0},
        {"corner of a grouped brigade", 0.2f, 2.2f, true, true, 10, 0},
        {"side of a grouped brigade", -1.0f, 2.2f, true, true, 10, 3},
    };
    for (const Case& c : cases) {
        game.GetSelection().Reset();
        game.GetBrigades().Clear();
        PickBrigade& brigade = Brigade(kPlayer, RV3Vector(30.0f, 10.0f));
        brigade.SetUnitCount(c.units);
        GiveFormation(brigade, KVBrigade::FormationSlotLocalTarget, 4.0f, 2.0f, c.resizable);
        if (c.grouped) {
            // Behind an unselected head of its group: its place in the group's target places it.
            GiveFormation(brigade, KVBrigade::FormationSlotGroupTarget, 4.0f, 2.0f, c.resizable);
            PickBrigade& other = Brigade(kPlayer, RV3Vector(30.0f, 20.0f));
            other.GetGroupLinks().SetLink(kvformationtest::kNextDir, 0, brigade.Self());
        }
        Select({&brigade});
        LookDownAt(30.0f + c.forward, 10.0f + c.lateral, 20.0f);
        scene->UpdateDragMode();
        EXPECT_EQ(scene->dragMode, c.mode) << c.name;
    }

    // A group wholly selected turns by its corners, 0.4 outside its extent.
    game.GetSelection().Reset();
    game.GetBrigades().Clear();
    PickBrigade& leader = Brigade(kPlayer, RV3Vector(30.0f, 10.0f));
    PickBrigade& follower = Brigade(kPlayer, RV3Vector(30.0f, 15.0f));
    leader.GetGroupLinks().SetLink(kvformationtest::kNextDir, 0, follower.Self());
    GiveFormation(leader, KVBrigade::FormationSlotGroupTarget, 4.0f, 2.0f);
    GiveFormation(follower, KVBrigade::FormationSlotGroupTarget, 4.0f, 2.0f);
    follower.GetGroupLinks().SetSlotOffset(KVBrigade::FormationSlotGroupTarget, RV3Vector(5.0f, 0.0f));
    Select({&leader, &follower});
    // The extent runs from lateral -2 to 7 and back to -2: a corner at (0.4, 7.4).
    for (const auto& [off, mode] : {std::pair{0.55f, 7}, std::pair{0.65f, 0}}) {
        LookDownAt(30.0f + 0.4f, 10.0f + 7.4f + off, 20.0f);
        scene->UpdateDragMode();
        EXPECT_EQ(scene->dragMode, mode) << off;
    }
    // On the map no handle is offered.
    scene->strategyBlend = 0.5f;
    LookDownAt(30.0f + 0.4f, 10.0f + 7.4f, 20.0f);
    scene->UpdateDragMode();
    EXPECT_EQ(scene->dragMode, 0);

    // An own brigade under the mouse starts a move; under a rival's the corner still turns the group.
    scene->strategyBlend = 0.0f;
    Highlight(leader);
    scene->UpdateDragMode();
    EXPECT_EQ(scene->dragMode, 1);
    Highlight(Brigade(kRivals, RV3Vector(80.0f, 80.0f)));
    scene->UpdateDragMode();
    EXPECT_EQ(scene->dragMode, 7);
}

TEST_F(WorldSceneHighlightTest, APressOverTheWorldMayStartABoxAndTheReleaseSelectsWhatIsHighlighted) {
    LookDownAt(30.0f, 10.0f, 20.0f);
    scene->mouseOverWorld = false;
    scene->dragState = 2;
    scene->OnSelectionPress(false);
    EXPECT_EQ(scene->dragState, 0) << "over the interface";

    scene->mouseOverWorld = true;
    scene->dragMode = 0;
    scene->OnSelectionPress(false);
    EXPECT_EQ(scene->dragState, 1);
    EXPECT_NEAR(scene->pressMapPos[0], 30.0f, 1e-3f);
    EXPECT_NEAR(scene->pressMapPos[1], 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(scene->pressLocalPos[0], 0.5f);
    EXPECT_FLOAT_EQ(scene->pressLocalPos[1], 0.5f);
    scene->dragMode = 3;
    scene->OnSelectionPress(false);
    EXPECT_EQ(scene->dragState, 0) << "a resize drags no box";

    PickBrigade& first = Brigade(kPlayer, RV3Vector(30.0f, 10.0f));
    PickBrigade& second = Brigade(kPlayer, RV3Vector(40.0f, 10.0f));
    // A release that ends a move drag selects nothing.
    Highlight(first);
    scene->dragState = 2;
    scene->dragMode = 1;
    scene->OnSelectionRelease(false);
    EXPECT_FALSE(first.IsSelected());
    EXPECT_TRUE(sound.played.empty());

    scene->dragState = 1;
    scene->OnSelectionRelease(false);
    EXPECT_TRUE(first.IsSelected());
    EXPECT_EQ(sound.played, std::vector<int32_t>{11});
    // The toggle release adds to the selection; the plain one replaces it.
    Highlight(second);
    scene->OnSelectionRelease(true);
    EXPECT_TRUE(first.IsSelected());
    EXPECT_TRUE(second.IsSelected());
    Highlight(first);
    scene->OnSelectionRelease(false);
    EXPECT_TRUE(first.IsSelected());
    EXPECT_FALSE(second.IsSelected());
    // Nothing highlighted: no sound.
    game.GetSelection().ClearHighlighted(0);
    sound.played.clear();
    scene->SelectHighlighted(0);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_FALSE(first.IsSelected());
}

TEST_F(WorldSceneHighlightTest, TheCursorIsTheRunningCameraActionsElseTheNormalOne) {
    RV3CursorManager& cursors = session.GetCursorManager();
    for (uint32_t id : {0u, 7u}) {
        cursors.GetCursors()["cursor" + std::to_string(id)] = RV3Cursor{};
        cursors.MapCursorName("cursor" + std::to_string(id), id);
    }
    controller->actionCursor = 7;
    scene->mouseOverWorld = true;
    EXPECT_TRUE(scene->UpdateCursor());
    EXPECT_EQ(cursors.GetCurrentCursor(), 7u);
    controller->actionCursor = CameraLogic::kNoCursor;
    EXPECT_FALSE(scene->UpdateCursor()) << "over the world";
    EXPECT_EQ(cursors.GetCurrentCursor(), 0u);
    scene->mouseOverWorld = false;
    EXPECT_TRUE(scene->UpdateCursor()) << "over the interface";
}


// ---- Quest pillars, trade routes and their stretches ----------------------------------------------

// An objective whose pillar counts its draws.
struct CountedPillar : KVQuestObjective {
    explicit CountedPillar(const RV3Vector& at) { position = at; }
    bool IsDiscovered() const override { return true; }
    void Start() override {}
    void DrawPillar(KVRenderList&) override { ++draws; }
    bool IsComplete() override { return false; }
    std::unique_ptr<RV3XMLTree> BuildQuestListEntry() override { return nullptr; }
    int draws = 0;
};

struct PillarQuests : KVQuestManager {
    std::unique_ptr<RV3XMLTree> BuildCriticalTaskList() override { return nullptr; }
    void NotifyDiscoverSubTasks(const std::string&) override {}
    void PostDiscoveredMessage(KVQuestObjective&, KVQuestTask*) override {}
    void PostCompleteMessage(KVQuestObjective&, KVQuestTask*) override {}
    void RebuildTracker() override {}
    void UpdateTrackerFrame(float) override {}
    void NotifyCreateRelationSubTasks(KVEntityFaction::FactionRelation&) override {}
    void FindTask(const std::wstring&, KVQuestObjective*&, KVQuestTask*&) override {}
    void FindSubTask(const std::wstring&, KVQuestObjective*&, KVQuestTask*&, KVQuestSubTask*&) override {}
    CountedPillar& Add(const RV3Vector& at) {
        auto* pillar = new CountedPillar(at);
        m_objectives.PushBack(pillar);
        return *pillar;
    }
};

// A route of a faction and state with its point and, when laid, a straight path.
struct HoverRoute : kvworldtest::KindAnswers<KVTradeRoute> {
    HoverRoute(RV3App* app, int32_t faction) : KVWorldObject(app), KindAnswers<KVTradeRoute>(app) {
        SetOwnFaction(faction);
        SetFogFlags(false, true);
    }
    RouteState GetState() const override { return state; }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    KVCmdObject* GetOtherEnd(uint32_t) override { return nullptr; }
    bool IsWinterBlocked() const override { return false; }
    bool IsRecentlyInterrupted() const override { return false; }
    RV3Vector GetPosition() const override { return at; }
    void Lay(const RV3Vector& from, const RV3Vector& to) {
        auto line = std::make_unique<RV3LineSegment>();
        line->SetPoints(from.x, from.y, to.x, to.y);
        m_path = std::move(line);
    }
    void SetStartObject(const Ref& object) { m_startObject = object; }
    RouteState state = RouteState::Active;
    RV3Vector  at{-100.0f, -100.0f};
};

class WorldSceneMarkerHighlightTest : public WorldSceneHighlightTest {
protected:
    WorldSceneMarkerHighlightTest() {
        auto owned = std::make_unique<PillarQuests>();
        quests = owned.get();
        game.SetQuestManager(std::move(owned));
        game.SetGamePhase(KVWorldRules::GamePhase::Game);
    }
    ~WorldSceneMarkerHighlightTest() override {
        for (const auto& patch : patches)
            game.GetRegionIndex().GetWorldPatches().erase(KVGame::WorldPatchKey(patch->gridX, patch->gridZ));
        game.GetTradeRoutes().Clear();
    }
    HoverRoute& Route(int32_t faction) {
        auto* route = new HoverRoute(&session, faction);
        route->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        routeRefs.emplace_back(game.GetTradeRoutes().PushBack(route));
        // The game finds it by its ID, as it finds the routes it lists itself.
        route->SetListRef(KVWorldObjects::CmdObjectRef(routeRefs.back()));
        return *route;
    }
    // The world patch under the map point (33 samples 0.36 apart a side), made on first use.
    KVWorldPatch& PatchAt(const RV3Vector& point) {
        RV3TerrainEngine& terrain = *game.GetTerrain();
        terrain.samplesX = terrain.samplesY = 33;
        terrain.spacing = 0.36f;
        uint32_t column = 0, row = 0;
        int32_t cell = 0;
        game.GetPatchCell(point.x, point.y, column, row, cell, 8);
        if (KVWorldPatch* known = game.GetWorldPatch(column, row)) return *known;
        patchTypes.push_back(std::make_unique<KVWorldPatchType>(&session, nullptr));
        patchTypes.back()->engine = game.GetTerrain();
        patches.emplace_back(static_cast<KVWorldPatch*>(patchTypes.back()->CreateInstance().release()));
        KVWorldPatch& patch = *patches.back();
        patch.gridX = static_cast<uint16_t>(column);
        patch.gridZ = static_cast<uint16_t>(row);
        patch.fogCells.fill(0);
        game.GetRegionIndex().GetWorldPatches()[KVGame::WorldPatchKey(column, row)] = &patch;
        return patch;
    }
    // The route's whole path as one stretch of the patch.
    void Cross(KVWorldPatch& patch, size_t route) {
        auto piece = std::make_unique<KVTradeRoutePiece>();
        piece->route = routeRefs.at(route);
        piece->patch = &patch;
        piece->start = 0.0f;
        piece->end = 100.0f;
        patch.routePieces.push_back(std::move(piece));
    }

    PillarQuests*                                      quests = nullptr;
    std::vector<KVWorldPatch::RouteRef>                routeRefs;
    std::vector<std::unique_ptr<KVWorldPatchType>>     patchTypes;
    std::vector<std::unique_ptr<KVWorldPatch>>         patches;  // before their types go
};

TEST_F(WorldSceneMarkerHighlightTest, APillarOnTheMapIsHoveredByItsScreenBoxNearAndByItsPointFarOut) {
    scene->SetStrategyMapBlend(1.0f);
    // Close, looking along +u at the ground point (10, 0): the city's marker there is highlighted,
    // then the shown pillar in front of it on the cursor's ray is hovered and empties the
    // highlight list; one not shown, or 3 to the side (beyond its half width of 1.6), is not.
    // (A near plane gives the depths their order: without one every depth is 0.999.)
    camera.SetNearPartA(1.0f);
    LookAlongU();
    City(RV3Vector(10.0f, 0.0f));
    CountedPillar& hidden = quests->Add(RV3Vector(7.0f, 0.0f));
    CountedPillar& beside = quests->Add(RV3Vector(7.0f, 3.0f));
    beside.visible = true;
    scene->DoHighlight();
    EXPECT_EQ(scene->GetHighlightedObjective(), nullptr);
    EXPECT_EQ(Highlighted().size(), 1u) << "the city";
    hidden.visible = true;
    scene->DoHighlight();
    EXPECT_EQ(scene->GetHighlightedObjective(), &hidden);
    EXPECT_TRUE(Highlighted().empty());
    // Of two shown pillars on the cursor's ray the nearer is hovered.
    CountedPillar& nearer = quests->Add(RV3Vector(4.0f, 0.0f));
    nearer.visible = true;
    scene->DoHighlight();
    EXPECT_EQ(scene->GetHighlightedObjective(), &nearer);
    // Before the game has begun the map shows no pillars to hover.
    game.SetGamePhase(KVWorldRules::GamePhase::Prelude);
    scene->DoHighlight();
    EXPECT_EQ(scene->GetHighlightedObjective(), nullptr);
    EXPECT_EQ(Highlighted().size(), 1u);
    // Nor does the 3-D view.
    game.SetGamePhase(KVWorldRules::GamePhase::Game);
    scene->SetStrategyMapBlend(0.0f);
    scene->DoHighlight();
    EXPECT_EQ(scene->GetHighlightedObjective(), nullptr);

    // Far out the nearest pillar within 10 of the mouse point, shown or not.
    game.GetCities().Clear();
    quests->GetObjectives().Clear();
    scene->SetStrategyMapBlend(1.0f);
    LookDownAt(30.0f, 10.0f, 250.0f);
    controller->zoom = 40.0f;
    quests->Add(RV3Vector(30.0f, 20.5f));
    quests->Add(RV3Vector(30.0f, 15.0f));
    CountedPillar& nearest = quests->Add(RV3Vector(30.0f, 12.0f));
    scene->DoHighlight();
    EXPECT_EQ(scene->GetHighlightedObjective(), &nearest);
    quests->GetObjectives().Clear();
    quests->Add(RV3Vector(30.0f, 20.5f));
    scene->DoHighlight();
    EXPECT_EQ(scene->GetHighlightedObjective(), nullptr) << "10.5 away";
}

TEST_F(WorldSceneMarkerHighlightTest, HitTestPillarSpansTheGroundToFifteenAndNeverTheMapOrigin) {
    LookDownAt(30.0f, 10.0f, 30.0f);
    const RV3Vector f(0.0f, 1.0f), g(-1.0f, 0.0f);
    const gfx9::D3DXMATRIX& matrix = camera.GetViewProjectionMatrix();
    float depth = 0.0f;
    CountedPillar pillar(RV3Vector(30.0f, 10.0f));
    EXPECT_TRUE(pillar.HitTestPillar(RV3Vector(0.0f, 0.0f), f, g, matrix, depth));
    // Off to the side by more than its half width (1.6 at height 15 is 0.107 of the screen at most).
    EXPECT_FALSE(pillar.HitTestPillar(RV3Vector(0.5f, 0.0f), f, g, matrix, depth));
    // Its edge counts: the cursor exactly at the screen x of its top corners (1.6 along f at height
    // 15, the world x 11.6 nearer this camera than the foot's), and not a step beyond.
    D3DXVECTOR3 corner;
    const D3DXVECTOR3 top(10.0f + 1.6f, 15.0f, 30.0f - 1.6f);
    gfx9::D3DXVec3TransformCoord(&corner, &top, &matrix);
    const float edge = corner.x;
    EXPECT_TRUE(pillar.HitTestPillar(RV3Vector(edge, 0.0f), f, g, matrix, depth));
    EXPECT_FALSE(pillar.HitTestPillar(RV3Vector(std::nextafter(edge, edge > 0.0f ? 1.0f : -1.0f), 0.0f), f, g,
                                      matrix, depth));
    CountedPillar origin(RV3Vector(0.0f, 0.0f));
    LookDownAt(0.0f, 0.0f, 30.0f);
    EXPECT_FALSE(origin.HitTestPillar(RV3Vector(0.0f, 0.0f), f, g, camera.GetViewProjectionMatrix(), depth));
}

TEST_F(WorldSceneMarkerHighlightTest, OnTheMapPillarsInViewAreDrawnAndShownEachFrame) {
    LookDownAt(30.0f, 10.0f, 30.0f);
    CountedPillar& inView = quests->Add(RV3Vector(30.0f, 10.0f));
    CountedPillar& away = quests->Add(RV3Vector(300.0f, 300.0f));
    struct Frame {
        const char* what;
        float       blend, zoom;
        KVWorldRules::GamePhase phase;
        bool        shown;
    };
    const Frame frames[] = {
        {"the map", 1.0f, 40.0f, KVWorldRules::GamePhase::Game, true},
        {"half way is not yet the map", 0.5f, 40.0f, KVWorldRules::GamePhase::Game, false},
        {"just past half way", 0.51f, 40.0f, KVWorldRules::GamePhase::Game, true},
        {"zoomed out to 220", 1.0f, 220.0f, KVWorldRules::GamePhase::Game, false},
        {"before the game's third phase", 1.0f, 40.0f, KVWorldRules::GamePhase::Prelude, false},
        {"the third phase", 1.0f, 40.0f, KVWorldRules::GamePhase::Rurevuz, true},
    };
    int draws = 0;
    for (const Frame& frame : frames) {
        scene->SetStrategyMapBlend(frame.blend);
        controller->zoom = frame.zoom;
        game.SetGamePhase(frame.phase);
        scene->MakeVisibleLists(0.0f);
        draws += frame.shown ? 1 : 0;
        EXPECT_EQ(inView.visible, frame.shown) << frame.what;
        EXPECT_EQ(inView.draws, draws) << frame.what;
        EXPECT_FALSE(away.visible) << frame.what;
    }
    EXPECT_EQ(away.draws, 0);

    // A pillar out of view whose shadow falls into it is drawn: with the light along +x (map v,
    // raised to 35 degrees) the shadow of a pillar lies 20 / sin 35' x cos 35' = 34.9 toward -v.
    for (RV3TerrainLightKey& key : game.GetTerrain()->lightKeys) {
        key.direction[0] = 1.0f;
        key.direction[1] = key.direction[2] = 0.0f;
    }
    game.SetGamePhase(KVWorldRules::GamePhase::Game);
    scene->SetStrategyMapBlend(1.0f);
    controller->zoom = 40.0f;
    CountedPillar& shadowInView = quests->Add(RV3Vector(30.0f, 10.0f + 34.87f));
    CountedPillar& shadowAway = quests->Add(RV3Vector(30.0f, 10.0f - 34.87f));
    scene->MakeVisibleLists(0.0f);
    EXPECT_TRUE(shadowInView.visible);
    EXPECT_EQ(shadowInView.draws, 1);
    EXPECT_FALSE(shadowAway.visible) << "its shadow falls farther out";
    // The light from the other side swaps them: neither pillar stands in view itself.
    for (RV3TerrainLightKey& key : game.GetTerrain()->lightKeys) key.direction[0] = -1.0f;
    scene->MakeVisibleLists(0.0f);
    EXPECT_FALSE(shadowInView.visible);
    EXPECT_TRUE(shadowAway.visible);
}

TEST_F(WorldSceneMarkerHighlightTest, ATradeRouteHighlightsByItsPointInTheWorldView) {
    LookDownAt(30.0f, 10.0f, 10.0f);  // within 1.5 of the mouse point at this height
    struct Case {
        const char* what;
        float       v;
        bool        discovered;
        float       blend;
        bool        highlighted;
    };
    const Case cases[] = {
        {"within reach", 11.4f, true, 0.0f, true},
        {"just beyond", 11.6f, true, 0.0f, false},
        {"undiscovered", 10.0f, false, 0.0f, false},
        {"on the map", 10.0f, true, 1.0f, false},
    };
    for (const Case& c : cases) {
        game.GetTradeRoutes().Clear();
        routeRefs.clear();
        scene->SetStrategyMapBlend(c.blend);
        HoverRoute& route = Route(kPlayer);
        route.at = RV3Vector(30.0f, c.v);
        route.SetFogFlags(false, c.discovered);
        scene->DoHighlight();
        EXPECT_EQ(Highlighted() == std::vector<KVCmdObject*>{&route}, c.highlighted) << c.what;
    }
    // A brigade under the cursor comes first.
    scene->SetStrategyMapBlend(0.0f);
    LookAlongU();
    PickBrigade& brigade = Brigade(kRivals, RV3Vector(10.0f, 0.0f));
    KVEntityUnit& unit = brigade.AddUnitEntity(1.0f);
    unit.position = RV3Vector(10.0f, 0.0f);
    unit.MarkDrawn(1);
    Route(kPlayer).at = RV3Vector(10.0f, 0.0f);
    scene->DoHighlight();
    EXPECT_EQ(Highlighted(), std::vector<KVCmdObject*>{&brigade});
}

TEST_F(WorldSceneMarkerHighlightTest, TheNearestStretchOfThePlayersWorkingRoutesUnderTheMouseHighlightsItsRoute) {
    const RV3Vector mouse(30.0f, 10.0f);
    struct Case {
        const char*                 what;
        float                       offset;  // of the path from the mouse point
        int32_t                     faction;
        KVTradeRoute::RouteState    state;
        float                       blend;
        bool                        startObject, unexplored;
        bool                        highlighted;
    };
    using State = KVTradeRoute::RouteState;
    const Case cases[] = {
        {"on the path", 0.2f, kPlayer, State::Active, 0.0f, false, false, true},
        {"beyond 0.25 in the world view", 0.3f, kPlayer, State::Active, 0.0f, false, false, false},
        {"a rival's route", 0.2f, kRivals, State::Active, 0.0f, false, false, false},
        {"still being built", 0.2f, kPlayer, State::Building, 0.0f, false, false, true},
        {"being set up", 0.2f, kPlayer, State::Initializing, 0.0f, false, false, false},
        {"on the map, within 4, its owner gone", 3.0f, kPlayer, State::Active, 1.0f, false, false, false},
        {"on the map, within 4", 3.0f, kPlayer, State::Active, 1.0f, true, false, true},
        {"on unexplored ground", 0.2f, kPlayer, State::Active, 0.0f, false, true, false},
    };
    for (const Case& c : cases) {
        game.GetTradeRoutes().Clear();
        routeRefs.clear();
        KVWorldPatch& patch = PatchAt(mouse);
        patch.routePieces.clear();
        patch.fogCells.fill(c.unexplored ? KVWorldPatch::kFogUnexplored : 0);
        scene->SetStrategyMapBlend(c.blend);
        LookDownAt(mouse.x, mouse.y, c.blend > 0.5f ? 100.0f : 10.0f);
        HoverRoute& route = Route(c.faction);
        route.state = c.state;
        route.Lay(RV3Vector(20.0f, mouse.y + c.offset), RV3Vector(40.0f, mouse.y + c.offset));
        if (c.startObject) route.SetStartObject(routeRefs.back());
        Cross(patch, 0);
        scene->DoHighlight();
        EXPECT_EQ(Highlighted() == std::vector<KVCmdObject*>{&route}, c.highlighted) << c.what;
    }
    // Of two routes in reach the nearer wins, whichever the patch lists first.
    game.GetTradeRoutes().Clear();
    routeRefs.clear();
    KVWorldPatch& patch = PatchAt(mouse);
    patch.routePieces.clear();
    patch.fogCells.fill(0);
    scene->SetStrategyMapBlend(0.0f);
    LookDownAt(mouse.x, mouse.y, 10.0f);
    HoverRoute& farther = Route(kPlayer);
    farther.Lay(RV3Vector(20.0f, 10.2f), RV3Vector(40.0f, 10.2f));
    HoverRoute& nearer = Route(kPlayer);
    nearer.Lay(RV3Vector(20.0f, 9.9f), RV3Vector(40.0f, 9.9f));
    Cross(patch, 0);
    Cross(patch, 1);
    scene->DoHighlight();
    EXPECT_EQ(Highlighted(), std::vector<KVCmdObject*>{&nearer});
}

}  // namespace
