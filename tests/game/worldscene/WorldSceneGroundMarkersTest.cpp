// The ground markers on the null device: what the selection, the objects
// near the mouse and the blood decals put into the staging array, and the
// draws that carry it to the overlay textures.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "../scenes/WorldSceneTestSupport.h"
#include "../session/SessionTestKinds.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/scenes/KVMarkerAtlas.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVBloodDecal.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace worldscenetest {
namespace {

using Vertex = KVEntityWorldScene::SpriteVertex;

// Checks the geometry that the rings are made of. One picture covering a quarter of the figure is
// laid out four times round the centre, each quad starting at the centre and ending at an outer
// corner, with the rotation applied to the offsets from the centre. The vertices are read straight
// from a local array, so no scene or device is needed.
TEST(WorldSceneMirroredSpriteTest, AQuarterPictureIsMirroredIntoTheFourQuadrants) {
    const KVMarkerAtlasRect rect = KVMarkerAtlasRect::FromRange(0.25f, 0.5f, 0.0f, 0.75f);
    const float             centre[2] = {10.0f, 20.0f};
    const float             colour[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    const struct {
        float angle;
        // Per quad, the map point of its outer corner (taking the picture's bottom-right corner).
        RV3Vector outer[4];
    } cases[] = {
        {0.0f, {{8, 18}, {12, 18}, {8, 22}, {12, 22}}},
        // A quarter turn carries (-2, -2) to (2, -2).
        {std::numbers::pi_v<float> / 2.0f, {{12, 18}, {12, 22}, {8, 18}, {8, 22}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        std::vector<Vertex> out(17);
        Vertex*             at = out.data();
        // The cursor is advanced by the call, four vertices for each of the four quads returned,
        // so a caller can go on appending from where it stands.
        ASSERT_EQ(KVEntityWorldScene::AddMirroredSprite(at, centre, 2.0f, colour, rect, c.angle), 4);
        EXPECT_EQ(at, out.data() + 16);
        for (int quad = 0; quad < 4; ++quad) {
            const Vertex* v = &out[4 * quad];
            // The centre with the picture's top-left corner; the vertex lies at (map y, 0, map x).
            EXPECT_NEAR(v[0].z, 10.0f, 1e-5f);
            EXPECT_NEAR(v[0].x, 20.0f, 1e-5f);
            EXPECT_EQ(v[0].u, 0.25f);
            EXPECT_EQ(v[0].v, 0.0f);
            EXPECT_NEAR(v[3].z, c.outer[quad].x, 1e-5f) << "quad " << quad;
            EXPECT_NEAR(v[3].x, c.outer[quad].y, 1e-5f) << "quad " << quad;
            EXPECT_EQ(v[3].u, 0.5f);
            EXPECT_EQ(v[3].v, 0.75f);
            // The edge points: the one in the centre's row takes the top-right corner.
            EXPECT_EQ(v[1].u, 0.5f);
            EXPECT_EQ(v[1].v, 0.0f);
            EXPECT_EQ(v[2].u, 0.25f);
            EXPECT_EQ(v[2].v, 0.75f);
            for (int i = 0; i < 4; ++i) {
                // Alpha 0.5 gives 127.5 of 255, cut down to 0x7F; red 1 gives 0xFF.
                EXPECT_EQ(v[i].colour, 0x7FFF0000u);
                EXPECT_EQ(v[i].y, 0.0f);
            }
        }
        // The edge points of neighbouring quads meet: the figure has no seams.
        EXPECT_NEAR(out[2].x, out[6].x, 1e-5f);
        EXPECT_NEAR(out[2].z, out[6].z, 1e-5f);
        EXPECT_NEAR(out[1].x, out[9].x, 1e-5f);
        EXPECT_NEAR(out[1].z, out[9].z, 1e-5f);
    }
}

// A city that stands where a test puts it, with the radius it is given.
struct MarkedCity : sessiontest::TestCity {
    // KVWorldObject is a virtual base, so the most derived class has to construct it itself, here
    // and not through TestCity. The fog flags are the same pair the tests give their brigades.
    MarkedCity(RV3App* app, RV3Vector at, float radius) : KVWorldObject(app), TestCity(app, at) {
        m_radius = radius;
        SetFogFlags(false, true);
    }
};

// Water is not a subclass here but a setting in the type's XML, so the subclass stays None.
std::unique_ptr<KVBrigadeType> WaterBrigadeType() {
    return kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f, 0, "<waterunit>1</waterunit>");
}

// Gives each test a scene that has been through Init, plus two ways to look at the result: the
// call log tells how many vertices each draw carried, and the staging array, which keeps its
// contents after the draw, tells where the quads lay and how they were coloured.
class WorldSceneGroundMarkersTest : public WorldSceneTest {
protected:
    void SetUp() override {
        // Each colour telling itself apart by its red; alpha 1.
        for (std::size_t i = 0; i < KVSession::kInterfaceColourCount; ++i)
            game->EditTuning().interfaceColours[i] = RV3Color(static_cast<float>(i + 1) / 10.0f, 0.5f, 0.25f, 1.0f);
        world = &MakeScene();
        // The drawing functions are called directly by the tests, so a failed Init has to stop the
        // test here.
        ASSERT_TRUE(world->Init());
        device = gfx9::null::AsNullDevice(app.GetDevice());
    }
    // Runs before any member is destroyed. The selection refers to objects held by this fixture,
    // and the terrain may point at a patch owned by a derived fixture; both outlive those members,
    // so the links are cut first.
    void TearDown() override {
        if (RV3TerrainEngine* terrain = game->GetTerrain()) terrain->visibleCount = 0;
        game->GetSelection().SetSelection({}, false, false);
    }
    // The expected vertex colour. The given alpha takes the place of the colour's own.
    uint32_t Packed(KVSession::InterfaceColour which, float alpha = 1.0f) const {
        const RV3Color& c = game->GetTuning().interfaceColours[which];
        return ColourToARGB(c.red, c.green, c.blue, alpha);
    }
    // The vertex count of each indexed draw since the mark.
    std::vector<uint32_t> DrawnVertices(uint64_t mark) const {
        std::vector<uint32_t> out;
        for (const gfx9::CallRecord& call : device->Log().Since(mark))
            if (call.method == "DrawIndexedPrimitive") out.push_back(static_cast<uint32_t>(std::stoul(call.args.at(3))));
        return out;
    }
    // Quads lie four vertices apart from the start of the array, so this reads the batch that was
    // staged last. Nothing checks the index: ask for a quad the test knows was written.
    const Vertex& Staged(std::size_t quad, int corner = 0) const { return world->quadStaging[4 * quad + corner]; }
    // Puts a newly made object in the fixture's list and hands back a reference to it. The tests
    // do not delete what they pass in.
    KVGame::CmdObjectRef Keep(KVCmdObject* object) { return KVGame::CmdObjectRef(objects.PushBack(object)); }
    // Replaces the whole selection, so a loop can call it for each case without clearing the one
    // before.
    void Select(std::list<KVGame::CmdObjectRef> refs) { game->GetSelection().SetSelection(refs, false, false); }

    KVEntityWorldScene*                                    world = nullptr;
    gfx9::null::NullDevice*                                device = nullptr;
    // Destroyed before the base fixture's game, which is why TearDown empties the selection.
    RV3PtrList<KVCmdObject>                                objects;
};

// Both forms are tried, the ground overlay at the starting blend and the map's squares at blend 1.
// The absence of any SetFVF call shows that the functions leave before preparing a draw, not just
// that they draw zero quads.
TEST_F(WorldSceneGroundMarkersTest, NothingSelectedAndNothingNearTheMouseDrawsNothing) {
    const uint64_t mark = device->Log().Mark();
    world->DrawTerrainOverlay(false);
    world->strategyBlend = 1.0f;
    world->DrawTerrainOverlay(true);
    EXPECT_TRUE(DrawnVertices(mark).empty());
    EXPECT_EQ(device->Log().Count("SetFVF"), 0u);
}

// The ground form draws below a blend of 0.25 and the map form above 0.75, and both limits
// themselves draw nothing. Each case calls both forms, so a form that ignores its range shows up
// as an extra draw. A selected city costs 16 vertices as a ring on the ground and 4 as a square on
// the map.
TEST_F(WorldSceneGroundMarkersTest, TheBlendChoosesTheGroundOverlayOrTheMapsSquaresAndNeitherBetween) {
    auto* city = new MarkedCity(&app, {100, 200}, 6.0f);
    city->SetDrawState(1);
    Select({Keep(city)});
    ASSERT_EQ(game->GetSelectedObjects().size(), 1u);
    const struct {
        float    blend;
        uint32_t ground, map;  // vertices drawn by each form
    } cases[] = {{0.0f, 16, 0}, {0.24f, 16, 0}, {0.25f, 0, 0}, {0.5f, 0, 0},
                 {0.75f, 0, 0}, {0.76f, 0, 4}, {1.0f, 0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blend);
        world->strategyBlend = c.blend;
        // A fresh mark for each form keeps the first one's draws out of the second one's count.
        uint64_t mark = device->Log().Mark();
        world->DrawTerrainOverlay(false);
        EXPECT_EQ(DrawnVertices(mark), c.ground ? std::vector<uint32_t>{c.ground} : std::vector<uint32_t>{});
        mark = device->Log().Mark();
        world->DrawTerrainOverlay(true);
        EXPECT_EQ(DrawnVertices(mark), c.map ? std::vector<uint32_t>{c.map} : std::vector<uint32_t>{});
    }
    // The city's own ring: its radius grown by 0.5, in the enemy colour at full alpha (not the player's).
    world->strategyBlend = 0.0f;
    world->DrawTerrainOverlay(false);
    EXPECT_EQ(Staged(0).colour, Packed(KVSession::kColourSelectEnemy));
    // Vertex 3 of the first quad is the ring's outer corner at the low end of both axes: 100 - (6
    // + 0.5) = 93.5.
    EXPECT_NEAR(Staged(0, 3).z, 100.0f - 6.5f, 1e-4f);
}

// The unit is marked as drawn, so it would earn a footprint if the brigade stood in the open. With
// the container set, the draw holds 16 vertices and not 20: the city's ring stands in for the
// footprint. The alpha tells this ring from that of a city selected itself, 0.66 against 1.
TEST_F(WorldSceneGroundMarkersTest, ABrigadeInsideACityMarksTheCityInsteadOfItsUnits) {
    auto*                      city = new MarkedCity(&app, {100, 200}, 6.0f);
    KVGame::CmdObjectRef       cityRef = Keep(city);
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    auto*                      brigade = new kvworldtest::TestBrigade(&app, type.get());
    brigade->SetFogFlags(false, true);
    // The brigade refers to the city by the reference Keep returned, so the city has to be kept
    // first. The city itself is not selected.
    brigade->SetContainerRef(cityRef);
    city->SetDrawState(2);
    RV3PtrList<KVEntityUnit> units;
    auto* unit = new KVEntityUnit(&app);
    unit->MarkDrawn(1);
    brigade->GetUnits().push_back({nullptr, KVBrigade::UnitRef(units.PushBack(unit))});
    Select({Keep(brigade)});
    ASSERT_EQ(game->GetSelectedObjects().size(), 1u);

    uint64_t mark = device->Log().Mark();
    world->DrawTerrainOverlay(false);
    // Four ring quads round the city at alpha 0.66, no footprint.
    EXPECT_EQ(DrawnVertices(mark), std::vector<uint32_t>{16});
    EXPECT_EQ(Staged(0).colour, Packed(KVSession::kColourSelectEnemy, 0.66f));
    // Vertex 0 of a ring quad is the ring's centre, so this is the city's own position, with map x
    // in z and map y in x.
    EXPECT_NEAR(Staged(0).z, 100.0f, 1e-4f);
    EXPECT_NEAR(Staged(0).x, 200.0f, 1e-4f);

    world->strategyBlend = 1.0f;
    mark = device->Log().Mark();
    world->DrawTerrainOverlay(true);
    EXPECT_EQ(DrawnVertices(mark), std::vector<uint32_t>{4});
    // The city's square, faint because what is selected sits inside it; red, as the city is not the player's.
    EXPECT_EQ(Staged(0).colour, 0x40FF0000u);
    // A square's first corner lies at high x and low y: (100 + 4.5, 200 - 4.5), which gives half a
    // side of 4.5.
    EXPECT_NEAR(Staged(0).z, 104.5f, 1e-4f);
    EXPECT_NEAR(Staged(0).x, 195.5f, 1e-4f);
}

TEST_F(WorldSceneGroundMarkersTest, FootprintsTakeTheirSizeAndPictureFromTheUnitsKind) {
    std::unique_ptr<KVBrigadeType> plain = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    std::unique_ptr<KVBrigadeType> catapult = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Catapult, 1.0f);
    std::unique_ptr<KVBrigadeType> caravan = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Caravan, 1.0f);
    std::unique_ptr<KVBrigadeType> water = WaterBrigadeType();
    KVEntityUnitType             soldier(&app, nullptr);
    KVEntityUnitType             general(&app, nullptr);
    general.general = true;
    const struct {
        const char*       name;
        KVBrigadeType*    brigadeType;
        KVEntityUnitType* unitType;
        float             r;
        uint32_t          picture;
    } cases[] = {
        {"plain", plain.get(), &soldier, 0.2f, KVMarkerAtlas::kFootprint},
        {"general", plain.get(), &general, 0.4f, KVMarkerAtlas::kGeneralFootprint},
        {"catapult", catapult.get(), &soldier, 0.4f, KVMarkerAtlas::kFootprint},
        {"caravan", caravan.get(), &soldier, 0.4f, KVMarkerAtlas::kFootprint},
        {"water", water.get(), &general, 0.6f, KVMarkerAtlas::kGeneralFootprint},
    };
    // Declared outside the loop, so units of earlier cases stay alive while their brigades are
    // still in the fixture's list.
    RV3PtrList<KVEntityUnit> units;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* brigade = new kvworldtest::TestBrigade(&app, c.brigadeType);
        brigade->SetFogFlags(false, true);
        // In view, hidden in view, and out of view: only the first is marked.
        for (int i = 0; i < 3; ++i) {
            auto* unit = new KVEntityUnit(&app);
            unit->position = {10.0f, 20.0f};
            // The third unit goes without the drawn mark. The second has the mark but also the
            // hidden flag, which must be enough to leave it out.
            if (i != 2) unit->MarkDrawn(1);
            if (i == 1) unit->SetFlags(unit->GetFlags() | KVEntityUnit::kFlagHidden);
            brigade->GetUnits().push_back({c.unitType, KVBrigade::UnitRef(units.PushBack(unit))});
        }
        Select({Keep(brigade)});
        const uint64_t mark = device->Log().Mark();
        // Called directly, past the choice by blend that DrawTerrainOverlay makes.
        world->DrawSelectionOverlay();
        EXPECT_EQ(DrawnVertices(mark), std::vector<uint32_t>{4});
        const KVMarkerAtlasRect& rect = KVMarkerAtlas::kEntries[c.picture];
        // A footprint's corners run high x before low x, and within each low y before high y. For
        // a plain soldier the first is (10.2, 19.8).
        const float              want[4][2] = {{10 + c.r, 20 - c.r}, {10 + c.r, 20 + c.r}, {10 - c.r, 20 - c.r},
                                               {10 - c.r, 20 + c.r}};
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_NEAR(Staged(0, corner).z, want[corner][0], 1e-5f);
            EXPECT_NEAR(Staged(0, corner).x, want[corner][1], 1e-5f);
            // The atlas entry stores one u, v pair per corner in this same order, so corner 3
            // reads elements 6 and 7.
            EXPECT_EQ(Staged(0, corner).u, rect.uv[2 * corner]);
            EXPECT_EQ(Staged(0, corner).v, rect.uv[2 * corner + 1]);
        }
        // A brigade of no faction is neither hostile nor at truce: the friendly colour.
        EXPECT_EQ(Staged(0).colour, Packed(KVSession::kColourSelectFriendly));
    }
}

// With 800 units to mark, the draw stops at the limit and the rest are dropped: there is one draw
// and no second batch, unlike the decals below. The units have no type, so this also covers a
// footprint made without one.
TEST_F(WorldSceneGroundMarkersTest, FootprintsStopAtTheQuadsTheStagingArrayHolds) {
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    auto*                        brigade = new kvworldtest::TestBrigade(&app, type.get());
    brigade->SetFogFlags(false, true);
    RV3PtrList<KVEntityUnit> units;
    for (int i = 0; i < 800; ++i) {
        auto* unit = new KVEntityUnit(&app);
        unit->MarkDrawn(1);
        brigade->GetUnits().push_back({nullptr, KVBrigade::UnitRef(units.PushBack(unit))});
    }
    Select({Keep(brigade)});
    const uint64_t mark = device->Log().Mark();
    world->DrawSelectionOverlay();
    EXPECT_EQ(DrawnVertices(mark), std::vector<uint32_t>{4 * KVEntityWorldScene::kMarkerQuadLimit});
}

// Each of the 1000 brigades would take one square. The squares end four quads short of the limit
// that footprints may reach, and four quads is what one ring takes. As with footprints, the
// surplus is dropped and not drawn in another batch.
TEST_F(WorldSceneGroundMarkersTest, TheStrategyMapsSquaresStayWithinTheStagingArray) {
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    std::list<KVGame::CmdObjectRef> refs;
    for (int i = 0; i < 1000; ++i) {
        auto* brigade = new kvworldtest::TestBrigade(&app, type.get());
        brigade->SetFogFlags(false, true);
        // The map's squares are tried with a draw state on the brigade itself, where the footprint
        // tests mark the single units.
        brigade->SetDrawState(1);
        refs.push_back(Keep(brigade));
    }
    Select(refs);
    ASSERT_EQ(game->GetSelectedObjects().size(), 1000u);
    world->strategyBlend = 1.0f;
    const uint64_t mark = device->Log().Mark();
    world->DrawTerrainOverlay(true);
    EXPECT_EQ(DrawnVertices(mark), std::vector<uint32_t>{4 * (KVEntityWorldScene::kMarkerQuadLimit - 4)});
}

// The ring comes from hovering and not from the selection, so the city is kept but not selected.
// The fade is stored on the city and moves by the game time passed since the last draw: 125 ms out
// of 500 ms is 0.25 a frame, held between 0 and 1.
TEST_F(WorldSceneGroundMarkersTest, ARangeRingFadesInAndOutInHalfASecondOfGameTime) {
    auto* city = new MarkedCity(&app, {100, 200}, 6.0f);
    Keep(city);
    city->SetWalls(1.0f);
    city->SetGarrisonCount(3);
    city->SetSupplies(1.0f);
    // The city is written by hand into the list of cities in view. That list holds a plain
    // pointer, so the count is set back to zero at the end, before the city goes.
    auto& inView = game->GetCities().GetStateArray(KVObjectIndex<KVCity>::kViewCurrent);
    ASSERT_TRUE(inView.items);
    inView.items[0] = city;
    inView.count = 1;
    world->mouseOverWorld = true;
    city->SetHover();
    // The clock is stepped before the draw, because the draw is what moves the fade and it needs
    // the new time.
    const auto frame = [&](float ms) {
        game->StepWorld(KVFrameStep::ClockOnly(ms));
        const uint64_t mark = device->Log().Mark();
        world->DrawSelectionOverlay();
        return DrawnVertices(mark);
    };
    // Frames of an eighth of a second: up by a quarter each, full after four; the alpha follows the fade.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame(125.0f), std::vector<uint32_t>{16});
        EXPECT_EQ(city->rangeRingFade, std::min(0.25f * static_cast<float>(i), 1.0f));
        EXPECT_EQ(Staged(0).colour >> 24, static_cast<uint32_t>(city->rangeRingFade * 255.0f));
    }
    // An enemy city's catapult ring: the range grown by 0.5, the enemy missile colour.
    EXPECT_EQ(Staged(0).colour, Packed(KVSession::kColourEnemyMissileRange));
    city->ClearHover();
    world->mouseOverWorld = false;
    // Three frames bring the fade from 1 to 0.75, 0.5 and 0.25, and the ring is still drawn though
    // nothing is hovered. The fourth reaches 0 and, with no other marker to show, makes no draw.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(frame(125.0f), std::vector<uint32_t>{16});
    EXPECT_EQ(city->rangeRingFade, 0.25f);
    // Faded out, the ring adds no quads.
    EXPECT_TRUE(frame(125.0f).empty());
    EXPECT_EQ(city->rangeRingFade, 0.0f);
    inView.count = 0;
}

// Adds one terrain patch, set by hand as the terrain's whole visible list, so that the decal
// overlay finds exactly the decals a test puts on it.
class WorldSceneDecalsTest : public WorldSceneGroundMarkersTest {
protected:
    void SetUp() override {
        // The base goes first: it makes the scene and the device that the decal tests draw with.
        WorldSceneGroundMarkersTest::SetUp();
        patchType = std::make_unique<KVWorldPatchType>(&app, nullptr);
        patchType->engine = game->GetTerrain();
        patch.reset(static_cast<KVWorldPatch*>(patchType->CreateInstance().release()));
        RV3TerrainEngine* terrain = game->GetTerrain();
        // The terrain gets a plain pointer while the fixture keeps ownership. The base's TearDown
        // sets the visible count to zero before the patch is destroyed.
        terrain->visiblePatches[0] = patch.get();
        terrain->visibleCount = 1;
        // Ages are counted back from day 10, so even the oldest case, 8.5 days, has a creation day
        // above zero.
        game->SetGameDay(10.0f);
    }
    // The game takes the decal over and the patch keeps the reference it returns. Each corner and
    // texture coordinate has its own value, so a swapped pair shows.
    void Add(float createdDay) {
        auto decal = std::make_unique<KVBloodDecal>();
        decal->createdDay = createdDay;
        decal->corners = {RV3Vector(1, 2), RV3Vector(3, 4), RV3Vector(5, 6), RV3Vector(7, 8)};
        decal->uvs = {RV3Vector(0, 0), RV3Vector(1, 0), RV3Vector(0, 1), RV3Vector(1, 1)};
        patch->bloodDecals.push_back(game->AddBloodDecal(std::move(decal)));
    }
    std::unique_ptr<KVWorldPatchType> patchType;
    std::unique_ptr<KVWorldPatch>     patch;  // before its type goes
};

// Red is 1 - age and green is 8 - age, each held between 0 and 1; alpha stays zero. At 7.5 days
// green is 0.5, or 127.5 cut down to 0x7F. At 8.5 days both are gone, yet the quad is still
// staged.
TEST_F(WorldSceneDecalsTest, ADecalIsRedWhileFreshAndItsGreenFadesOutInItsEighthDay) {
    const struct {
        float    age;
        uint32_t colour;
    } cases[] = {{0.0f, 0x00FFFF00u}, {0.5f, 0x007FFF00u}, {1.0f, 0x0000FF00u},
                 {7.0f, 0x0000FF00u}, {7.5f, 0x00007F00u}, {8.5f, 0x00000000u}};
    for (const auto& c : cases) Add(10.0f - c.age);
    world->DrawDecalOverlay();
    // The six decals fit in one batch and are staged in the order they were added, so a case's
    // index is also its quad's index.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Staged(i).colour, cases[i].colour) << "age " << cases[i].age;
        // Map (x, y) at (y, 0, x), with the decal's own texture corners.
        EXPECT_EQ(Staged(i, 3).x, 8.0f);
        EXPECT_EQ(Staged(i, 3).z, 7.0f);
        EXPECT_EQ(Staged(i, 3).u, 1.0f);
        EXPECT_EQ(Staged(i, 1).v, 0.0f);
    }
}

// A batch holds 500 quads, so 1200 decals make draws of 500, 500 and 200 quads, or 2000, 2000 and
// 800 vertices. None is dropped, unlike the selection's markers.
TEST_F(WorldSceneDecalsTest, MoreDecalsThanTheBufferHoldsAreDrawnInFurtherBatches) {
    for (int i = 0; i < 1200; ++i) Add(9.0f);
    // A decal that has gone leaves the patch's list.
    patch->bloodDecals.emplace_back();
    const uint64_t mark = device->Log().Mark();
    world->DrawDecalOverlay();
    EXPECT_EQ(DrawnVertices(mark), (std::vector<uint32_t>{2000, 2000, 800}));
    // The drawing itself prunes the list: the empty reference made 1201 entries and takes no quad.
    EXPECT_EQ(patch->bloodDecals.size(), 1200u);
}

}  // namespace
}  // namespace worldscenetest
