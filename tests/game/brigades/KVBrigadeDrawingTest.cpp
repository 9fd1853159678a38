// How a brigade puts itself on screen: the render entries of its units by distance and pass, the
// errors of a unit that cannot be drawn, its pick boxes and the skill pips of its panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../units/UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"
#include "RecordBrigade.h"
#include "game/app/settings/KVSettings.h"
#include "game/units/KVUnitDrawContext.h"
#include "game/world/KVWorldView.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/resources/RV3TextureResource.h"

namespace kvbrigadetest {
namespace {

// A unit drawing context that draws nothing: the brigade only chooses the level of detail with it.
struct SilentRenderer : KVUnitDrawContext {
    float GetDetailDistance() const override { return 10.0f; }
    float GetDetailBias() const override { return 0.0f; }
    float GetWorldBlend() const override { return 0.0f; }
    void GetLightDirections(RV3Vector3D&, RV3Vector3D&) const override {}
    void SetVector(Constant, const Vector4&) override {}
    void SetModeTexture(Constant, RV3TextureResource*) override {}
    void SetShieldTexture(Constant, bool) override {}
    void SetWorldTransform(const gfx9::D3DXMATRIX&) override {}
    void PrepareMeshType(RV3EntityBaseType&, RV3Shader*) override {}
    void DrawMesh(RV3EntityMesh&, RV3Shader*, int32_t) override {}
    void DrawLayers(RV3EntityMesh&, RV3Shader*, int32_t, uint32_t, uint32_t, RV3EntitySkeleton&, uint32_t,
                    uint32_t) override {}
};

void DrawOrdinary(void*, RV3EntityMesh*, RV3Shader*, const std::array<float, 3>&) {}
void DrawShadow(void*, RV3EntityMesh*, RV3Shader*, const std::array<float, 3>&) {}

// The world scene as the brigade reads it: the camera at the origin.
struct TestView : KVWorldView {
    RV3Vector3D GetCameraPosition() const override { return RV3Vector3D(0.0f, 0.0f, 0.0f); }
    float GetStrategyMapBlend() const override { return blend; }
    float GetMapFade() const override { return 1.0f; }
    float GetMapZoom() const override { return 0.0f; }
    RV3Shader* GetUnitShader() const override { return nullptr; }
    bool ShowsAllFactions() const override { return false; }
    bool HighlightsAll() const override { return false; }
    KVUnitDrawContext& GetUnitDrawContext() override { return renderer; }
    KVRenderList::DrawCallback GetUnitDrawRoutine(bool shadow) const override {
        return shadow ? &DrawShadow : &DrawOrdinary;
    }
    float          blend = 0.0f;
    SilentRenderer renderer;
};

// "marcher": a foot mode with no levels of detail, so that the meshes a test gives a unit stay.
std::string MarcherMarkup() {
    return "<entity><class>objectmesh</class><type>marchmesh</type></entity>"
           "<entity><class>unit</class><type>marcher</type>"
           "<mode><id>foot</id><skeleton type=\"stringlist\">skeleton, soldierbones</skeleton></mode></entity>";
}

// A brigade of marchers in close view on the patches (1, 1) to (2, 2), with the settings and the
// view the game hands it.
struct Parade : RecordTypes, kvunittest::UnitTypes {
    Parade() {
        EXPECT_EQ(Load(kvunittest::SoldierFile() + MarcherMarkup()), "");
        grid.host.app.SetEntityManager(&entities);
        grid.game.SetSettings(&settings);
        grid.game.SetWorldView(&view);
        settings.ShadowMap = settings.UnitReflections = settings.UnitRefractions = false;
        Find("marcher")->GetMode(0)->skinTexture = &skin;
        brigade = new RecordBrigade(grid.app, &NewType(KVBrigadeType::Subclass::None, 1.0f));
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->MarkDrawn(1);
    }
    ~Parade() {
        grid.game.SetWorldView(nullptr);
        grid.game.SetSettings(nullptr);
        units.Clear();
    }
    // A drawn marcher of the brigade at map point (p, q) and that height, with its mesh and
    // (unless told otherwise) its second mesh.
    KVEntityUnit& Marcher(float p, float q, float height, bool secondMesh = true) {
        KVEntityUnit& unit = Make("marcher", grid.app);
        unit.position = RV3Vector(p, q);
        unit.height = height;
        unit.lodMesh = entities.CreateEntity("objectmesh", "marchmesh", kRV3ClassUNKN);
        if (secondMesh) unit.farMesh = entities.CreateEntity("objectmesh", "marchmesh", kRV3ClassUNKN);
        unit.SetDrawState(2);
        brigade->Units().push_back({unit.GetUnitType(), unit.gameListEntry});
        brigade->SetUnitCount(static_cast<uint32_t>(brigade->Units().size()));
        brigade->SetCachedFlag();
        return unit;
    }
    // The layers of the entries, in layer order, each with its pass and whether it draws a shadow.
    struct Item {
        int32_t layer;
        float   pass;
        bool    shadowRoutine;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> Render() {
        list.Clear();
        brigade->GetRenderObjects(list);
        std::vector<Item> items;
        for (int32_t layer = 0; layer < KVRenderList::kLayerCount; ++layer)
            for (const KVRenderList::Entry& entry : list.GetLayer(layer))
                items.push_back({layer, entry.params[1], entry.draw == &DrawShadow});
        return items;
    }

    kvworldtest::PatchGrid grid{{1, 1}, {2, 2}};
    KVSettings             settings;
    TestView               view;
    RV3TextureResource     skin;
    KVRenderList           list;
    RecordBrigade*         brigade = nullptr;  // the game's brigade list owns it
};

// 1.5 times the level-of-detail distance of 3.5 from the camera at the origin.
constexpr float kFarOff = 1.5f * 3.5f;

TEST(brigadedrawing, AShipFarOffStaysInTheNearLayerWhereALandUnitGoesDistant) {
    Parade parade;
    parade.Marcher(0.0f, kFarOff, 0.0f);
    EXPECT_EQ(parade.Render(), (std::vector<Parade::Item>{{1, 0.0f, false}})) << "on land";
    parade.types.back().Definition().waterunit = true;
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
    unit.lodMesh.reset();
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { parade.Render(); }),
              "Error rendering unit: marcher. Mesh not defined for mode: 0.");
    unit.lodMesh = parade.entities.CreateEntity("objectmesh", "marchmesh", kRV3ClassUNKN);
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
    EXPECT_TRUE(parade.brigade->HitTest(5.1f, 1.2f, right, forward, identity, depth));
    EXPECT_FLOAT_EQ(depth, 2.0f);
    EXPECT_FALSE(parade.brigade->HitTest(5.5f, 1.2f, right, forward, identity, depth)) << "beside it";
    EXPECT_FALSE(parade.brigade->HitTest(5.1f, 1.6f, right, forward, identity, depth)) << "over it";
    // On the strategy map the brigade is one box around its map point.
    parade.view.blend = 0.5f;
    parade.brigade->PlaceAt(RV3Vector(2.0f, 5.0f));
    EXPECT_TRUE(parade.brigade->HitTest(6.5f, 3.0f, right, forward, identity, depth));
    EXPECT_FALSE(parade.brigade->HitTest(6.7f, 3.0f, right, forward, identity, depth));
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

    auto* general = new RecordBrigade(parade.grid.app, &parade.NewType(KVBrigadeType::Subclass::General, 1.0f));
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
