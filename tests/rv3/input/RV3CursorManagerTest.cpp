/*
 * Checks the cursor manager from reading its registry to drawing the cursor: names and ids, the
 * pixel position and its limits, and the sprite windows that show a cursor's layers. Most tests
 * run in CursorApp, which supplies a null screen; those about the registry alone use a bare
 * manager. The registry has to be read before SetCursor, because ids are resolved through it, and
 * SetCursor has to run before there are layer windows to look at. Position tests put the cursor at
 * a known pixel before most moves, since its place carries over from one call to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "../gui/GuiTestSupport.h"
#include "InputTestSupport.h"
#include "rv3/3d/mesh/RV3EntitySpriteMesh.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The size of the application's null screen. The expected edges and clip positions are worked out
// from it, so the two have to agree.
constexpr float kWidth = 1600.0f;
constexpr float kHeight = 900.0f;

RV3XMLTree ReadXml(const std::string& text) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory(text);
    return tree;
}

// The window tests' application (a 1600 x 900 null screen, the engine's
// classes, the project's data for the interface shader) with the cursor test
// data mounted first, so the test's cursor sprite file is the one found.
class CursorApp : public guitest::GuiTestApp {
public:
    // The folder can be replaced, so a test can mount a copy of the sprite file that it is free to
    // change.
    explicit CursorApp(const std::string& cursorFolder = KESTRION_TEST_DATA_DIR "/cursors") {
        inputtest::LoadEngineStrings();
        GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(cursorFolder)), 1);
    }

    RV3CursorManager& Cursor() { return GetCursorManager(); }
    // Reads the registry by its full path, not through the mounted folder, so every CursorApp gets
    // the same cursors whichever folder it mounts.
    void LoadFixtureRegistry() {
        RV3XMLTree registry;
        registry.LoadFile(ToWide(KESTRION_TEST_DATA_DIR "/cursors/cursorregistry.xnt"));
        Cursor().ReadRegistry(registry);
    }
};

// Only the id is set; the axis's source and device stay at their defaults.
RV3InputAxis AxisWithId(uint32_t id) {
    RV3InputAxis axis;
    axis.axisId = id;
    return axis;
}

TEST(cursor_registry, ReadsCompactLongAndDefaultLayers) {
    RV3CursorManager cursors;
    RV3XMLTree registry;
    registry.LoadFile(ToWide(KESTRION_TEST_DATA_DIR "/cursors/cursorregistry.xnt"));
    cursors.ReadRegistry(registry);
    const auto& map = cursors.GetCursors();
    // One more than there are ids: the fixture also holds a lower-case "normal", which belongs to
    // no id.
    ASSERT_EQ(map.size(), 37u);

    const RV3CursorSprite& compact = map.at("Normal").sprite.at(0);
    EXPECT_EQ(std::vector<float>({compact.rect.left, compact.rect.top, compact.rect.right, compact.rect.bottom}),
              std::vector<float>({0.0f, 0.0f, 0.5f, 0.5f}));
    EXPECT_EQ(compact.offset, RV3Vector(0.5f, 0.5f));

    const RV3CursorSprite& full = map.at("Disabled").sprite.at(0);
    EXPECT_EQ(std::vector<float>({full.rect.left, full.rect.top, full.rect.right, full.rect.bottom}),
              std::vector<float>({0.5f, 0.25f, 0.75f, 0.5f}));
    EXPECT_EQ(full.offset, RV3Vector(0.25f, -0.5f));
    EXPECT_EQ(full.size, RV3Vector(2.0f, 3.0f));
    EXPECT_EQ(full.rotation, 0.5f);

    // A layer that gives no values shows the whole texture, unshifted and at size 1.
    const RV3CursorSprite& bare = map.at("Star").sprite.at(0);
    EXPECT_EQ(std::vector<float>({bare.rect.left, bare.rect.top, bare.rect.right, bare.rect.bottom}),
              std::vector<float>({0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(bare.offset, RV3Vector(0.0f, 0.0f));
    EXPECT_EQ(bare.size, RV3Vector(1.0f, 1.0f));

    EXPECT_EQ(map.at("Attack").sprite.size(), 3u);
    EXPECT_EQ(map.at("Dismantle").sprite.at(0).size, RV3Vector(0.5f, 0.5f));  // the later element wins
    EXPECT_TRUE(map.at("None").sprite.empty());

    ASSERT_EQ(cursors.GetIdMap().size(), RV3CursorManager::kCursorIdCount);
    // Compares addresses, not contents: the id table points at the registry's own entries, so a
    // change made to an entry is seen through its id as well.
    for (uint32_t id = 0; id < RV3CursorManager::kCursorIdCount; ++id)
        EXPECT_EQ(cursors.GetIdMap()[id], &map.at(RV3CursorManager::kCursorIdNames[id])) << id;
    EXPECT_EQ(cursors.GetCursorIndex("PanLeft"), 33u);
    cursors.MapCursorName("PanLeft", 40);
    cursors.MapCursorName("PanLeft", 2);
    EXPECT_EQ(cursors.GetCursorIndex("PanLeft"), 2u);
}

TEST(cursor_registry, RefusesBadRegistriesAndNames) {
    // One character over the limit. The string is a named local because the table below keeps only
    // a pointer to its text.
    const std::string longName = "<r><cursor name='Normal'/><cursor name='" + std::string(257, 'N') + "'/></r>";
    // Ids are looked up in order, and the error names the first one without a cursor. With only
    // "Normal" present, id 0 is found and "Disabled" is missing; with only "normal" the search
    // fails at id 0, since case counts.
    const std::pair<const char*, const char*> cases[] = {
        {"<r><cursor><sprite/></cursor></r>", "Key named 'cursor' was expected to have an attribute named 'name'."},
        {"<r><cursor name='A'/><cursor name='A'/></r>", "Key named 'cursor' with attribute name='A' is a duplicate!"},
        {"<r><cursor name='Normal'/></r>", "Could not find cursor named 'Disabled'"},
        {"<r><cursor name='normal'/></r>", "Could not find cursor named 'Normal'"},
        // A mod's registry with a name of megabytes is refused before the name is copied out.
        {longName.c_str(), "A cursor name may hold at most 256 characters; one holds 257."},
    };
    for (const auto& [xml, message] : cases) {
        // A new manager for each case, so that nothing from a registry read halfway reaches the
        // next one.
        RV3CursorManager cursors;
        try {
            cursors.ReadRegistry(ReadXml(xml));
            ADD_FAILURE() << xml;
        } catch (const RV3Exception& e) {
            EXPECT_EQ(std::string(e.what()), message) << xml;
        }
    }
    RV3CursorManager cursors;
    // The rectangle has three numbers where four are needed. Only the fact that it raises is
    // checked, not the type or the text.
    EXPECT_ANY_THROW(cursors.ReadRegistry(ReadXml("<r><cursor name='A'><sprite><rect>0 0 1</rect></sprite></cursor></r>")));

    RV3XMLTree registry;
    registry.LoadFile(ToWide(KESTRION_TEST_DATA_DIR "/cursors/cursorregistry.xnt"));
    // The same manager that refused the registry above has to be able to read a good one.
    cursors.ReadRegistry(registry);
    EXPECT_THROW(cursors.GetCursorIndex("Nowhere"), RV3Exception);
    EXPECT_THROW(cursors.GetCursorIndex("normal"), RV3Exception);  // in the registry, mapped to no id
    // A name has to be in the registry before it can be given an id.
    EXPECT_THROW(cursors.MapCursorName("Nowhere", 3), RV3Exception);
}

TEST(cursor_registry, ShippedRegistryMapsEveryId) {
    RV3CursorManager cursors;
    RV3XMLTree registry;
    registry.LoadFile(ToWide(KESTRION_TEST_DATA_DIR "/../../data" "/resources/data/cursorregistry.xnt"));
    cursors.ReadRegistry(registry);
    ASSERT_EQ(cursors.GetIdMap().size(), RV3CursorManager::kCursorIdCount);
    for (const auto& [name, cursor] : cursors.GetCursors())
        for (const RV3CursorSprite& layer : cursor.sprite) {
            // Texture coordinates run from 0 to 1. The strict comparison also refuses a rectangle
            // of no width, which would show nothing.
            EXPECT_TRUE(layer.rect.left >= 0.0f && layer.rect.right <= 1.0f && layer.rect.left < layer.rect.right) << name;
            EXPECT_TRUE(layer.rect.top >= 0.0f && layer.rect.bottom <= 1.0f && layer.rect.top < layer.rect.bottom) << name;
        }
}

// The axis ids 1 to 4 are the only ones the cursor takes; a "Cursor" axis
// without one would raise on every mouse move.
TEST(cursor_registry, ShippedControlsGiveEveryCursorAxisADirection) {
    RV3XMLTree controls;
    controls.LoadFile(ToWide(KESTRION_TEST_DATA_DIR "/../../data" "/controls.xml"));
    int axes = 0;
    for (const RV3XMLElement* child : controls.GetChildren()) {
        const RV3XMLTree* binding = child->AsTree();
        // Children that are no elements, such as text, give a null tree and are skipped along with
        // settings that are no bindings.
        if (!binding || binding->GetName() != L"binding") continue;
        const RV3XMLDataAny* name = binding->FindAttribute(L"name");
        if (!name || *name->GetString() != L"Cursor") continue;
        RV3InputCallbackBinding read;
        MakeBoundSerializer(&read).ReadXMLNotify(*binding);
        for (const RV3InputAxis& axis : read.axes) {
            ++axes;
            EXPECT_TRUE(axis.axisId >= 1 && axis.axisId <= 4) << axis.axisId;
        }
    }
    // The exact count keeps the test from passing when the loop finds no Cursor binding at all.
    EXPECT_EQ(axes, 4);
}

class cursor_position : public testing::Test {
protected:
    void SetUp() override {
        app.LoadFixtureRegistry();
        // With no layers there are no sprite files to load, so these tests exercise the position
        // alone.
        app.Cursor().SetCursor(35);  // "None": no layers, but a current cursor
    }
    // Sets the position in pixels, counted from the top left corner.
    void Push(float x, float y) { app.Cursor().SetPixelPosition(RV3Vector(x, y)); }

    CursorApp app;
};

TEST_F(cursor_position, StopsAtTheScreenEdgesAndKeepsTheOverflowForTheFrame) {
    RV3CursorManager& cursor = app.Cursor();
    Push(3, 400);
    // Axis id 3 moves left: 3 - 10 gives -7, so x stops at 0 and the missing 7 pixels are kept as
    // a negative overflow.
    cursor.OnCursorAxis(AxisWithId(3), 10.0f);
    EXPECT_EQ(cursor.GetX(), 0.0f);
    EXPECT_EQ(cursor.GetEdgeOverflowX(), -7.0f);

    // Cleared by hand, so that the overflow from the left edge can't mix with that of the right
    // edge.
    cursor.SetEdgeOverflow(0, 0);
    Push(kWidth - 2, 400);
    // 1598 + 5 = 1603, but the last pixel is 1599, which leaves an overflow of 4.
    cursor.OnCursorAxis(AxisWithId(4), 5.0f);
    EXPECT_EQ(cursor.GetX(), kWidth - 1);
    EXPECT_EQ(cursor.GetEdgeOverflowX(), 4.0f);
    // The overflow is also given in clip units, where the screen is 2 wide: 2 * 4 / 1600 = 0.005.
    EXPECT_NEAR(cursor.GetEdgeOverflow().x, 2.0f * 4 / kWidth, 1e-6);
    EXPECT_EQ(cursor.GetEdgeOverflow().y, 0.0f);

    // Axis id 1 moves down: 400 + 1000 = 1400 against a last row of 899 leaves 501.
    cursor.OnCursorAxis(AxisWithId(1), 1000.0f);
    EXPECT_EQ(cursor.GetY(), kHeight - 1);
    EXPECT_EQ(cursor.GetEdgeOverflowY(), 501.0f);

    // The overflow lasts for one frame; Think clears it, so whatever uses it has to read it before
    // then.
    app.Think(16.0f);
    EXPECT_EQ(cursor.GetEdgeOverflowX(), 0.0f);
    EXPECT_EQ(cursor.GetEdgeOverflow(), RV3Vector(0.0f, 0.0f));
}

TEST_F(cursor_position, AxisIdsMoveInTheirDirectionAndOthersRaise) {
    RV3CursorManager& cursor = app.Cursor();
    // Pixel rows count downwards, so id 1, which adds to y, is down and id 2 is up; 3 is left and
    // 4 is right.
    const std::pair<uint32_t, RV3Vector> moves[] = {
        {1, {800, 410}}, {2, {800, 390}}, {3, {790, 400}}, {4, {810, 400}}};
    for (const auto& [id, expected] : moves) {
        Push(800, 400);
        cursor.OnCursorAxis(AxisWithId(id), 10.0f);
        EXPECT_EQ(RV3Vector(cursor.GetX(), cursor.GetY()), expected) << id;
    }
    for (uint32_t id : {0u, 5u}) {
        Push(800, 400);
        try {
            cursor.OnCursorAxis(AxisWithId(id), 10.0f);
            ADD_FAILURE() << id;
        } catch (const RV3Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid axis direction " + std::to_string(id) + ".");
        }
        // The id is checked before anything moves, so a refused axis leaves the position alone.
        EXPECT_EQ(RV3Vector(cursor.GetX(), cursor.GetY()), RV3Vector(800, 400));
    }
}

TEST_F(cursor_position, ClipPositionsFollowTheScreen) {
    RV3CursorManager& cursor = app.Cursor();
    cursor.SetClipPosition(RV3Vector(0.5f, -0.5f));
    // Clip x runs from -1 to 1: (0.5 + 1) / 2 * 1600 = 1200. Clip y points up, so it is turned
    // over: (1 + 0.5) / 2 * 900 = 675.
    EXPECT_EQ(RV3Vector(cursor.GetX(), cursor.GetY()), RV3Vector(1200, 675));
    EXPECT_EQ(cursor.GetClipPosition(), RV3Vector(0.5f, -0.5f));
    // MoveBy works in pixels, but its y points up: 675 - 75 = 600, while x is simply 1200 - 200 =
    // 1000.
    cursor.MoveBy(RV3Vector(-200, 75));
    EXPECT_EQ(RV3Vector(cursor.GetX(), cursor.GetY()), RV3Vector(1000, 600));

    // Without clamping the cursor may leave the screen, and the clip position goes past -1: 2 *
    // -800 / 1600 - 1 = -2, and 1 - 2 * 1350 / 900 = -2.
    cursor.SetClampToScreen(false);
    Push(-800, 1350);
    EXPECT_EQ(cursor.GetClipPosition(), RV3Vector(-2.0f, -2.0f));
}

TEST(cursor_without_screen, AnswersTheOriginAndMovesThere) {
    RV3CursorManager cursor;
    cursor.SetPixelPosition(RV3Vector(30, 40));
    EXPECT_EQ(cursor.GetClipPosition(), RV3Vector(0, 0));
    // With no screen there is no size to convert with, so any clip position leads to pixel (0, 0)
    // and replaces the (30, 40) set before.
    cursor.SetClipPosition(RV3Vector(0.5f, 0.5f));
    EXPECT_EQ(RV3Vector(cursor.GetX(), cursor.GetY()), RV3Vector(0, 0));
}

TEST_F(cursor_position, UnmappedIdsAreRefusedAndChangeNothing) {
    RV3CursorManager& cursor = app.Cursor();
    // 36 is the first id past the table and 1000 lies far beyond it.
    for (uint32_t id : {36u, 1000u}) {
        EXPECT_THROW(cursor.SetCursor(id), RV3Exception) << id;
        EXPECT_EQ(cursor.GetCurrentCursor(), 35u);
    }
    cursor.MapCursorName("Normal", 40);  // ids 36 to 39 stay gaps
    // Id 38 now lies inside the enlarged table but has no cursor, so a check against the table's
    // size alone would not catch it.
    EXPECT_THROW(cursor.SetCursor(38), RV3Exception);
    EXPECT_EQ(cursor.GetCurrentCursor(), 35u);
}

// The layers of the fixture's cursors: "Attack" has three, "Normal" one.
constexpr uint32_t kThreeLayers = 3;
constexpr uint32_t kOneLayer = 0;

// Gives null for a sprite that has no mesh yet.
RV3EntitySpriteMeshType* MeshTypeOf(RV3EntityGUISprite& sprite) {
    return sprite.GetMesh() ? sprite.GetMesh()->GetSpriteType() : nullptr;
}

// Returns left, top, right and bottom, the order the expected lists use. The sprite has to have
// its mesh type already.
std::vector<float> TexCoords(RV3EntityGUISprite& sprite) {
    const RV3EntitySpriteMeshType* mesh = MeshTypeOf(sprite);
    return {mesh->GetTexCoordStart()[0], mesh->GetTexCoordStart()[1], mesh->GetTexCoordEnd()[0],
            mesh->GetTexCoordEnd()[1]};
}

TEST(cursor_layers, SwitchingRemakesOnlyWindowsFromTheTypesMadeOnce) {
    // A copy of the sprite file that the test can spoil.
    const std::string folder = std::string(KESTRION_TEST_HOME) + "/cursors";
    std::filesystem::create_directories(folder + "/resources/data");
    // An earlier run leaves its spoiled copy in this folder, so the file has to be overwritten
    // each time.
    std::filesystem::copy_file(KESTRION_TEST_DATA_DIR "/cursors/resources/data/cursorsprite.xnt",
                               folder + "/resources/data/cursorsprite.xnt",
                               std::filesystem::copy_options::overwrite_existing);
    CursorApp app(folder);
    app.LoadFixtureRegistry();
    RV3CursorManager& cursor = app.Cursor();

    cursor.SetCursor(kThreeLayers);
    ASSERT_EQ(cursor.GetSpriteWindows().size(), 3u);
    // Kept to show below that the first window survives a switch of cursors instead of being made
    // anew.
    RV3EntityGUISprite* first = cursor.GetSpriteWindows()[0].get();
    EXPECT_EQ(TexCoords(*cursor.GetSpriteWindows()[1]), (std::vector<float>{0.25f, 0, 0.5f, 0.25f}));
    // Each layer has a mesh type of its own, so each shows its own rectangle.
    EXPECT_NE(MeshTypeOf(*first), MeshTypeOf(*cursor.GetSpriteWindows()[1]));
    ASSERT_NE(cursor.GetCursorWindow(), nullptr);
    // The layers have the cursor window as their parent but do not appear among its children, so
    // whatever walks the window tree does not come across them.
    EXPECT_EQ(first->GetParent(), cursor.GetCursorWindow());
    EXPECT_TRUE(cursor.GetCursorWindow()->GetChildren().empty());
    EXPECT_TRUE(cursor.GetCursorWindow()->IsDisabled());
    EXPECT_EQ(app.GetRootWindow()->FindChild("Cursor", kRV3ClassUNKN, false), cursor.GetCursorWindow());

    // From here on the file can't be loaded, so every later switch that succeeds shows that it
    // needed no new load.
    std::ofstream(folder + "/resources/data/cursorsprite.xnt", std::ios::trunc).close();  // no longer a definition
    cursor.SetCursor(kOneLayer);
    ASSERT_EQ(cursor.GetSpriteWindows().size(), 1u);
    EXPECT_EQ(cursor.GetSpriteWindows()[0].get(), first);
    EXPECT_EQ(TexCoords(*first), (std::vector<float>{0, 0, 0.5f, 0.5f}));
    // Two windows have to be made again here. Their layer indexes were seen before, so the types
    // kept from the first switch are enough.
    cursor.SetCursor(kThreeLayers);
    EXPECT_EQ(cursor.GetSpriteWindows().size(), 3u);

    // A layer index never seen needs the file, which no longer parses.
    cursor.MapCursorName("Attack", 50);
    // Id 50 refers to this same registry entry, so the layer added here belongs to the cursor that
    // id selects.
    RV3Cursor& four = cursor.GetCursors().at("Attack");
    four.sprite.emplace_back();
    cursor.SetCursor(kOneLayer);
    try {
        cursor.SetCursor(50);
        FAIL() << "a missing sprite file was not reported";
    } catch (const RV3Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Error loading cursor sprite entity.");
    }
    // The current id changes only after all layers are made, so a failed switch still reports the
    // old cursor.
    EXPECT_EQ(cursor.GetCurrentCursor(), kOneLayer);
    EXPECT_EQ(cursor.GetSpriteWindows().size(), 3u);  // the windows made before the failure stay
    four.sprite.pop_back();
    cursor.SetCursor(35);  // "None": no layer, no window
    EXPECT_TRUE(cursor.GetSpriteWindows().empty());
    // Shutdown has to cope with a cursor that has no layer windows left.
    cursor.Shutdown();
    EXPECT_TRUE(cursor.GetSpriteWindows().empty());
}

TEST(cursor_layers, LayersSitOnTheHotSpotAndAZeroSizeDrawsNothing) {
    CursorApp app;
    app.LoadFixtureRegistry();
    RV3CursorManager& cursor = app.Cursor();
    cursor.SetPixelPosition(RV3Vector(800, 450));  // the centre: root units (0.8888889, 0.5)
    cursor.SetCursor(kThreeLayers);
    // A reference to the manager's own list, so the visibility checks below see the current
    // windows.
    const auto& layers = cursor.GetSpriteWindows();
    // Root units count in screen heights on both axes, so x is divided by 900 as well and the
    // right edge lies at about 1.78.
    const RV3Vector centre(800.0f / 900.0f, 0.5f);
    EXPECT_NEAR(layers[0]->GetPos().x + layers[0]->GetWidth() / 2, centre.x, 1e-5);
    EXPECT_NEAR(layers[0]->GetPos().y + layers[0]->GetHeight() / 2, centre.y, 1e-5);
    // A layer of size 1 is 0.05 screen heights wide, which is 45 pixels here.
    EXPECT_FLOAT_EQ(layers[0]->GetWidth(), 0.05f);
    // Offset 1 on a layer of size 1: the quad's centre moves one unit (a whole width) to the right.
    EXPECT_EQ(MeshTypeOf(*layers[1])->GetQuadOffset()[0], 1.0f);
    // Size (0, 1): an empty window, and an offset of 0 where the division would have no answer.
    EXPECT_EQ(layers[2]->GetWidth(), 0.0f);
    for (const auto& layer : layers)
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(std::isfinite(MeshTypeOf(*layer)->GetQuadOffset()[i]));
    EXPECT_EQ(MeshTypeOf(*layers[2])->GetQuadOffset()[0], 0.0f);

    // The second argument picks a single layer; -1, as used below, means all of them.
    cursor.SetVisible(false, 1);
    EXPECT_TRUE(layers[0]->IsVisible());
    EXPECT_FALSE(layers[1]->IsVisible());
    cursor.SetVisible(false, -1);
    EXPECT_FALSE(layers[0]->IsVisible());
}

TEST(cursor_layers, TextureRectsChangeOnlyWhenTheyDiffer) {
    CursorApp app;
    app.LoadFixtureRegistry();
    RV3CursorManager& cursor = app.Cursor();
    cursor.SetCursor(kThreeLayers);
    app.Think(16.0f);  // every quad built
    for (const auto& layer : cursor.GetSpriteWindows()) ASSERT_TRUE(MeshTypeOf(*layer)->IsGeometryCached());
    // The first layer shows this rectangle only after the change, as do the other two: -1 reaches
    // every layer.
    cursor.SetSpriteTextureRect(RV3VRect{0, 0, 0.25f, 0.25f}, -1);
    EXPECT_EQ(TexCoords(*cursor.GetSpriteWindows()[1]), (std::vector<float>{0, 0, 0.25f, 0.25f}));
    EXPECT_EQ(TexCoords(*cursor.GetSpriteWindows()[2]), (std::vector<float>{0, 0, 0.25f, 0.25f}));
    // The quads built by Think are still held, although the second layer showed another rectangle
    // before.
    for (const auto& layer : cursor.GetSpriteWindows()) EXPECT_TRUE(MeshTypeOf(*layer)->IsGeometryCached());
    // A layer index changes that layer alone; the first keeps the rectangle it was given above.
    cursor.SetSpriteTextureRect(RV3VRect{0.5f, 0.5f, 1, 1}, 2);
    EXPECT_EQ(TexCoords(*cursor.GetSpriteWindows()[0]), (std::vector<float>{0, 0, 0.25f, 0.25f}));
    EXPECT_EQ(TexCoords(*cursor.GetSpriteWindows()[2]), (std::vector<float>{0.5f, 0.5f, 1, 1}));
}

TEST(cursor_layers, DrawSetsIdentityMatricesAndDrawsEachLayer) {
    CursorApp app;
    app.LoadFixtureRegistry();
    RV3CursorManager& cursor = app.Cursor();
    cursor.SetCursor(kThreeLayers);
    app.Think(16.0f);
    float* view = nullptr;
    app.Shaders().EditMatrixParam(1, view);
    ASSERT_NE(view, nullptr);
    // Spoils the view matrix on purpose, so that the identity found afterwards must have been
    // written by Draw.
    view[0] = 5.0f;
    // Marked just before Draw, so the calls made while Think ran are not counted.
    const uint64_t mark = app.Device().Log().Mark();
    cursor.Draw();
    for (int32_t param : {1, 2, 3}) {
        float* matrix = nullptr;
        app.Shaders().EditMatrixParam(param, matrix);
        ASSERT_NE(matrix, nullptr);
        // In a matrix of 16 floats the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << param << " " << i;
    }
    int draws = 0;
    for (const gfx9::CallRecord& call : app.Device().Log().Since(mark))
        if (call.method.rfind("Draw", 0) == 0) ++draws;
    EXPECT_GE(draws, 2);  // the layer of no width is empty but still drawn
}

}  // namespace
