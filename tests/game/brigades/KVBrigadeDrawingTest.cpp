// How a brigade puts itself on screen: the render entries of its units by distance and pass, the
// errors of a unit that cannot be drawn, its pick boxes and the skill pips of its panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../session/TestSession.h"
#include "../world/CmdObjectTestKinds.h"
#include "BrigadeDrawingSupport.h"
#include "game/session/KVFrameStep.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "game/commands/KVEntityCommand.h"
#include "game/present/KVBrigadePresenter.h"
#include "game/world/KVTarget.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"

namespace kvbrigadetest {
namespace {

// 1.5 times the level-of-detail distance of 3.5 from the camera at the origin.
constexpr float kFarOff = 1.5f * 3.5f;

TEST(brigadedrawing, AShipFarOffStaysInTheNearLayerWhereALandUnitGoesDistant) {
    Parade parade;
    parade.Marcher(0.0f, kFarOff, 0.0f);
    EXPECT_EQ(parade.Render(), (std::vector<Parade::Item>{{1, 0.0f, false}})) << "on land";
    parade.types.back().SetFlag("waterunit", true);
    EXPECT_EQ(parade.Render(), (std::vector<Parade::Item>{{0, 0.0f, false}})) << "a ship";
}

TEST(brigadedrawing, ShadowReflectionAndRefractionEntriesFollowTheirSettingsAndHeights) {
    struct Case {
        float                     height;
        std::vector<Parade::Item> items;
    };
    const Case cases[] = {
        {0.11f, {{0, 0.0f, false}, {2, 1.0f, false}, {3, 2.0f, false}, {5, 4.0f, true}}},
        {0.61f, {{0, 0.0f, false}, {2, 1.0f, false}, {5, 4.0f, true}}},
        {0.62f, {{0, 0.0f, false}, {5, 4.0f, true}}},
    };
    for (const Case& c : cases) {
        Parade parade;
        parade.settings.ShadowMap = parade.settings.UnitReflections = parade.settings.UnitRefractions = true;
        parade.Marcher(1.0f, 1.0f, c.height);
        EXPECT_EQ(parade.Render(), c.items) << c.height;
    }
}

TEST(brigadedrawing, AUnitWithoutItsSecondMeshFailsOnlyOnceAPassNeedsIt) {
    Parade parade;
    parade.Marcher(1.0f, 1.0f, 0.0f, false);
    EXPECT_EQ(parade.Render().size(), 1u);
    parade.settings.ShadowMap = true;
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { parade.Render(); }),
              "Error rendering unit: marcher. Mesh not defined for mode: 0.");
    EXPECT_EQ(parade.list.GetLayer(0).size(), 1u) << "what was added before the failure stays";
}

TEST(brigadedrawing, AUnitWithoutMeshOrSkinCannotBeDrawn) {
    Parade parade;
    KVEntityUnit& unit = parade.Marcher(1.0f, 1.0f, 0.0f);
    unit.appearance.lodMesh.reset();
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { parade.Render(); }),
              "Error rendering unit: marcher. Mesh not defined for mode: 0.");
    unit.appearance.lodMesh = parade.entities.CreateEntity("objectmesh", "marchmesh", kRV3ClassUNKN);
    parade.Find("marcher")->GetMode(0)->skinTexture = nullptr;
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { parade.Render(); }),
              "Error rendering unit: marcher. Skin texture not defined for mode: 0.");
    parade.Find("marcher")->GetMode(0)->skinTexture = &parade.skin;
}

TEST(brigadedrawing, AUnitBoxIsHitAndThePointBesideItIsNot) {
    Parade parade;
    // The unit at map point (2, 5) stands at (5, 1, 2); the screen is the world seen along z, its x
    // running against the camera's right.
    parade.Marcher(2.0f, 5.0f, 1.0f);
    gfx9::D3DXMATRIX identity;
    gfx9::D3DXMatrixIdentity(&identity);
    const RV3Vector3D right(-1.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    float depth = -1.0f;
    EXPECT_TRUE(KVBrigadePresenter::HitTest(*parade.brigade, 5.1f, 1.2f, right, forward, identity, depth));
    EXPECT_FLOAT_EQ(depth, 2.0f);
    EXPECT_FALSE(KVBrigadePresenter::HitTest(*parade.brigade, 5.5f, 1.2f, right, forward, identity, depth)) << "beside it";
    EXPECT_FALSE(KVBrigadePresenter::HitTest(*parade.brigade, 5.1f, 1.6f, right, forward, identity, depth)) << "over it";
    // On the strategy map the brigade is one box around its map point.
    parade.view.blend = 0.5f;
    parade.brigade->PlaceAt(RV3Vector(2.0f, 5.0f));
    EXPECT_TRUE(KVBrigadePresenter::HitTest(*parade.brigade, 6.5f, 3.0f, right, forward, identity, depth));
    EXPECT_FALSE(KVBrigadePresenter::HitTest(*parade.brigade, 6.7f, 3.0f, right, forward, identity, depth));
}

// A figure's mesh, a box 24 high and 12 across, which the game draws at 0.075 of that (times the
// mode's height range, 0.98 to 1.02: 1 at the middle of it): 1.8 high, 0.45 out from its middle.
std::string TallFigureMarkup() {
    return "<entity><class>objectmesh</class><type>tallmesh</type><numvertices>2</numvertices>"
           "<vertexmap name=\"position\" usage=\"position\" dimensions=\"3\" type=\"float\" numvals=\"6\">"
           "-6, 0, -2, 6, 24, 2</vertexmap></entity>";
}

TEST(brigadedrawing, AUnitsBoxReachesAsHighAndAsWideAsItsFigureIsDrawn) {
    Parade parade;
    ASSERT_EQ(parade.Load(TallFigureMarkup()), "");
    // Seen along z as in the test above: the unit's feet at (5, 1), screen y its height.
    KVEntityUnit& tall = parade.Marcher(2.0f, 5.0f, 1.0f);
    tall.appearance.lodMesh = parade.entities.CreateEntity("objectmesh", "tallmesh", kRV3ClassUNKN);
    tall.randomFactor = 0.5f;
    gfx9::D3DXMATRIX identity;
    gfx9::D3DXMatrixIdentity(&identity);
    const RV3Vector3D right(-1.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    struct Case {
        float       x, y;
        bool        hit;
        const char* where;
    };
    const Case cases[] = {
        {5.1f, 1.2f, true, "at his knees"},
        {5.1f, 2.2f, true, "at his chest"},
        {5.1f, 2.75f, true, "at his head"},
        {5.1f, 2.9f, false, "over his head"},
        {5.4f, 2.2f, true, "at his side"},
        {5.5f, 2.2f, false, "beside him"},
    };
    for (const Case& c : cases) {
        float depth = -1.0f;
        EXPECT_EQ(c.hit, KVBrigadePresenter::HitTest(*parade.brigade, c.x, c.y, right, forward, identity, depth)) << c.where;
    }
    // Seen off the screen's middle the figure leans, here half a unit across for each unit up: his
    // chest stands to the side of both his feet's corners.
    gfx9::D3DXMATRIX leaning = identity;
    leaning.m[1][0] = 0.5f;
    float depth = -1.0f;
    EXPECT_TRUE(KVBrigadePresenter::HitTest(*parade.brigade, 6.25f, 2.5f, right, forward, leaning, depth)) << "at his leaning chest";
    EXPECT_FALSE(KVBrigadePresenter::HitTest(*parade.brigade, 7.0f, 2.5f, right, forward, leaning, depth)) << "beside it";
}

// A brigade on the strategy map: its miniature at full blend, a pending move of the player's side.
struct MapParade : Parade {
    MapParade() {
        brigade->MarkDrawn(2);
        brigade->SetMiniature(entities.CreateEntity("objectmesh", "marchmesh", kRV3ClassUNKN));
        brigade->PlaceAt(RV3Vector(10.0f, 10.0f));
        view.blend = 1.0f;
        view.showAll = view.highlightAll = true;
        // Command types outlive the brigades that hold commands of them.
        commandTypes.push_back(std::make_unique<kvworldtest::TestCommandType>(2, "move"));
    }
    void MoveTo(const RV3Vector& target) {
        auto* move = new KVEntityCommand(commandTypes.back().get());
        move->SetTarget(KVTarget(target));
        brigade->SetPendingCommand(move);
        brigade->SetGoal(target);
    }
    size_t MiniatureEntries() {
        list.Clear();
        brigade->GetRenderObjects(list);
        EXPECT_EQ(list.GetLayer(23).size(), list.GetLayer(24).size());
        return list.GetLayer(23).size();
    }
};

TEST(brigadedrawing, AtFullZoomOnlyAFoundAndVisibleBrigadeKeepsItsMiniature) {
    MapParade parade;
    parade.view.zoom = 1.0f;
    parade.brigade->SetFogFlags(false, true);
    EXPECT_EQ(parade.MiniatureEntries(), 1u) << "discovered and in sight";
    parade.brigade->SetFogFlags(false, false);
    EXPECT_EQ(parade.MiniatureEntries(), 0u) << "undiscovered";
    parade.view.zoom = 0.5f;
    EXPECT_EQ(parade.MiniatureEntries(), 1u) << "closer in";
}

TEST(brigadedrawing, APendingMoveShowsItsGhostOnlyBeyondFiveUnits) {
    MapParade parade;
    parade.MoveTo(RV3Vector(13.0f, 14.0f));
    EXPECT_EQ(parade.MiniatureEntries(), 1u) << "exactly 5 away";
    parade.MoveTo(RV3Vector(13.0f, 14.1f));
    ASSERT_EQ(parade.MiniatureEntries(), 2u);
    const auto* ghost = static_cast<const KVCmdObject::ResourceChipRecord*>(parade.list.GetLayer(23)[1].owner);
    EXPECT_FLOAT_EQ(ghost->chipMatrix[12], 14.1f) << "at the target, q across";
    EXPECT_FLOAT_EQ(ghost->chipMatrix[14], 13.0f);
    parade.view.showAll = false;
    parade.grid.game.GetFactionTable().SetPlayerFactionIndex(0);
    parade.brigade->SetOwnFaction(1);
    EXPECT_EQ(parade.MiniatureEntries(), 1u) << "another side's move";
}

// The pips of a sprite group as (top, texture column), in order.
std::vector<std::pair<float, int32_t>> Pips(const RV3EntityGUISpriteGroup& group) {
    std::vector<std::pair<float, int32_t>> pips;
    for (const RV3SpriteQuad& quad : group.GetQuads()) {
        float top = quad.position[0][1], u = quad.uv[0][0];
        for (int i = 1; i < 6; ++i) {
            top = std::min(top, quad.position[i][1]);
            u = std::min(u, quad.uv[i][0]);
        }
        pips.push_back({top, static_cast<int32_t>(std::floor(u / 0.0625f))});
    }
    return pips;
}

TEST(brigadedrawing, SkillPipsShowTheLevelAndTheBestCarriedGeneral) {
    Parade parade;
    RecordBrigade& brigade = *parade.brigade;
    brigade.SetSkills(0, 2);
    RV3EntityGUISpriteGroup group(nullptr);
    brigade.FillSkillStars(10, group, 0.0f, 0.0f);
    std::vector<int32_t> columns;
    for (const auto& [y, column] : Pips(group)) columns.push_back(column);
    EXPECT_EQ(columns, (std::vector<int32_t>{9, 9, 9, 10, 10})) << "three of five";

    auto* general = new RecordBrigade(parade.grid.app, parade.NewType(KVBrigadeType::Subclass::General, 1.0f).get());
    general->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    general->SetSkills(0, 4);
    brigade.AddContained(general->Ref());
    group.ClearSprites();
    brigade.FillSkillStars(10, group, 0.0f, 0.0f);
    const auto pips = Pips(group);
    ASSERT_EQ(pips.size(), 10u);
    for (size_t i = 5; i < 10; ++i) {
        EXPECT_EQ(pips[i].second, 8) << i;
        EXPECT_FLOAT_EQ(pips[i].first, pips[0].first + 0.0075f) << "a second row below";
    }
    group.ClearSprites();
    brigade.FillSkillStars(14, group, 0.0f, 0.0f);
    EXPECT_TRUE(group.GetQuads().empty()) << "no skill row";
}

}  // namespace
}  // namespace kvbrigadetest

namespace kvbrigadetest {
namespace {

// A camera 20 back from the marchers, level with them, looking along the map's first axis.
struct SideCamera {
    SideCamera() {
        camera.SetAspectRatio(1.0f);
        camera.MoveBy(1.0f, gfx9::D3DXVECTOR3(1.0f, 1.5f, -20.0f));
        camera.LookAt(gfx9::D3DXVECTOR3(1.0f, 1.5f, 1.0f));
        const gfx9::D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        camera.UpdateMatrices(&up);
    }
    RV3Camera camera{nullptr};
};

TEST(brigadedrawing, TheRaisedAnchorStandsOverTheHighestUnitAndTheBaseOneAtTheLowest) {
    SideCamera side;
    Parade parade;
    parade.view.camera = &side.camera;
    parade.brigade->PlaceAt(RV3Vector(1.0f, 1.0f));
    RV3EntityGUIWindow window(nullptr);
    window.SetRect(0.0f, 0.0f, 1.6f, 1.0f);
    const RV3Vector box(0.1f, 0.05f);
    parade.Marcher(1.0f, 1.0f, 3.0f);
    RV3Vector tallOnly, tallBase;
    parade.brigade->GetScreenAnchor(tallOnly, &window, false, false, box, nullptr);
    parade.brigade->GetScreenAnchor(tallBase, &window, true, false, box, nullptr);
    parade.Marcher(1.0f, 2.0f, 0.0f);
    RV3Vector raised, base, centre;
    parade.brigade->GetScreenAnchor(raised, &window, false, false, box, &centre);
    parade.brigade->GetScreenAnchor(base, &window, true, false, box, nullptr);
    EXPECT_FLOAT_EQ(raised.y, tallOnly.y) << "the highest point still sets it";
    EXPECT_NE(raised.x, tallOnly.x) << "across, the mean of the points";
    EXPECT_FLOAT_EQ(base.y, tallBase.y) << "the centre, at the brigade's height, stays the lowest";
    EXPECT_GT(raised.y + box.y, base.y);
    // Inside a container it stands over the container's place, whatever its units.
    // Of the type made last: a ship, which takes soldiers aboard.
    parade.NewType(KVBrigadeType::Subclass::Trireme, 1.0f).SetFlag("waterunit", true);
    RecordBrigade& ship = parade.AddBrigade();
    ship.AddContained(parade.brigade->Ref());
    RV3Vector aboard;
    parade.brigade->GetScreenAnchor(aboard, &window, false, false, box, nullptr);
    EXPECT_GT(aboard.y, raised.y) << "lifted by the contents markers and 6";
}

constexpr float kMiniatureQuarterTurn = 1.5707964f;

RV3Vector MiniatureAtAngle(float angle) { return RV3Vector(std::cos(angle), std::sin(angle)); }

void ExpectMiniatureFacing(const RV3Vector& expected, const RV3Vector& shown, const char* what) {
    EXPECT_NEAR(expected.x, shown.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, shown.y, 1e-5f) << what;
}

// On the strategy map a brigade's miniature turns toward its facing at half a circle a second, the
// shorter way round; drawn as units, or not drawn, it faces where the brigade does at once.
TEST(brigademiniature, TurnsTowardTheBrigadesFacingHalfACircleASecondTheShorterWay) {
    // The type outlives the game's list, which owns the brigade made of it.
    const std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    kvworldtest::TestApp host;
    KVBrigade& brigade = *new KVBrigade(&host.app, type.get());
    const auto frame = [&](float ms) {
        host.game.StepWorld(KVFrameStep::ClockOnly(ms));
        brigade.UpdateVisuals();
    };

    brigade.SetFacing(MiniatureAtAngle(0.0f), false, false);
    frame(250.0f);
    ExpectMiniatureFacing(MiniatureAtAngle(0.0f), brigade.GetDisplayFacing(), "not drawn: at once");

    brigade.MarkDrawn(2);
    brigade.SetFacing(MiniatureAtAngle(-kMiniatureQuarterTurn), false, false);
    frame(250.0f);
    ExpectMiniatureFacing(MiniatureAtAngle(-kMiniatureQuarterTurn / 2.0f), brigade.GetDisplayFacing(), "a quarter second: an eighth of a circle");
    frame(250.0f);
    ExpectMiniatureFacing(MiniatureAtAngle(-kMiniatureQuarterTurn), brigade.GetDisplayFacing(), "there");
    frame(250.0f);
    ExpectMiniatureFacing(MiniatureAtAngle(-kMiniatureQuarterTurn), brigade.GetDisplayFacing(), "stops at the facing");

    // From three eighths of a circle to minus three eighths the shorter way passes the back.
    brigade.MarkDrawn(1);
    brigade.SetFacing(MiniatureAtAngle(1.5f * kMiniatureQuarterTurn), false, false);
    frame(250.0f);
    ExpectMiniatureFacing(MiniatureAtAngle(1.5f * kMiniatureQuarterTurn), brigade.GetDisplayFacing(), "drawn as units: at once");
    brigade.MarkDrawn(2);
    brigade.SetFacing(MiniatureAtAngle(-1.5f * kMiniatureQuarterTurn), false, false);
    frame(250.0f);
    ExpectMiniatureFacing(MiniatureAtAngle(2.0f * kMiniatureQuarterTurn), brigade.GetDisplayFacing(), "round by the back");
    host.game.GetBrigades().Clear();
}

}  // namespace
}  // namespace kvbrigadetest
