#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"
#include "game/units/KVUnitDrawContext.h"
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"

using namespace kvunittest;
using namespace kvworldtest;
using Constant = KVUnitDrawContext::Constant;

namespace {

// Records what a unit asks of the renderer, in order.
struct RecordingRenderer : KVUnitDrawContext {
    struct Call {
        std::string what;  // "vector", "texture", "shield", "transform", "prepare", "mesh", "layers"
        int32_t     constant = -1;
        Vector4     value{};
        std::string name;
        uint32_t    first = 0, last = 0, firstBone = 0, lastBone = 0;
        RV3TextureResource* texture = nullptr;
    };
    float GetDetailDistance() const override { return 10.0f; }
    float GetDetailBias() const override { return bias; }
    float GetWorldBlend() const override { return 0.25f; }
    void GetLightDirections(RV3Vector3D& light, RV3Vector3D& sun) const override {
        light = RV3Vector3D(0, -1, 0);
        sun = RV3Vector3D(1, 0, 0);
    }
    void SetVector(Constant constant, const Vector4& value) override { calls.push_back({"vector", constant, value}); }
    void SetModeTexture(Constant constant, RV3TextureResource* texture) override {
        calls.push_back({"texture", constant, {}, "", 0, 0, 0, 0, texture});
    }
    void SetShieldTexture(Constant constant, bool sail) override {
        calls.push_back({"shield", constant, {}, sail ? "sail" : "shield"});
    }
    void SetWorldTransform(const gfx9::D3DXMATRIX& transposed) override {
        calls.push_back({"transform"});
        transform = transposed;
    }
    void PrepareMeshType(RV3EntityBaseType& type, RV3Shader*) override { prepared.push_back(&type); }
    void DrawMesh(RV3EntityMesh&, RV3Shader*, int32_t, RV3EntitySkeleton&) override { calls.push_back({"mesh"}); }
    void DrawLayers(RV3EntityMesh&, RV3Shader*, int32_t, uint32_t firstLayer, uint32_t lastLayer, RV3EntitySkeleton&,
                    uint32_t firstBone, uint32_t lastBone) override {
        calls.push_back({"layers", -1, {}, "", firstLayer, lastLayer, firstBone, lastBone});
    }
    // The constants set, in order, textures and shields included.
    std::vector<int32_t> Constants() const {
        std::vector<int32_t> out;
        for (const Call& call : calls)
            if (call.constant >= 0) out.push_back(call.constant);
        return out;
    }
    const Call* Find(int32_t constant) const {
        for (const Call& call : calls)
            if (call.constant == constant) return &call;
        return nullptr;
    }

    float                            bias = 0.0f;
    std::vector<Call>                calls;
    std::vector<RV3EntityBaseType*>  prepared;
    gfx9::D3DXMATRIX                 transform;
};

std::unique_ptr<KVBrigadeType> PaintedType(KVBrigadeType::Subclass subclass, float hitPoints) {
    return BrigadeTypeOf(subclass, 0.0f, 0, {},
                         "<consthitpoints>" + std::to_string(hitPoints) + "</consthitpoints>");
}

// "drummer": a foot mode on a skeleton with rest offsets, three levels of detail (near from 0,
// mid from 40, far from 100), its textures, four fire positions; "galley" sails. "wagonmesh" has
// four layers, the first two on bones 0-3, the last two on bones 4-7. Fire and smoke types too.
std::string DrawingMarkup() {
    std::string bones = Edited(SkeletonMarkup("drumbones"), "<numbones type=\"int\">1</numbones>",
                               "<numbones type=\"int\">1</numbones><restoffsets type=\"floatlist\">"
                               "1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1</restoffsets>");
    return bones +
           "<entity><class>objectmesh</class><type>drumnear</type></entity>"
           "<entity><class>objectmesh</class><type>drummid</type></entity>"
           "<entity><class>objectmesh</class><type>drumfar</type></entity>"
           "<entity><class>objectmesh</class><type>wagonmesh</type>"
           "<layer type=\"stringlist\">0, 1, 0, 0, 0, 3</layer><layer type=\"stringlist\">3, 1, 0, 0, 0, 3</layer>"
           "<layer type=\"stringlist\">6, 1, 0, 0, 4, 7</layer><layer type=\"stringlist\">9, 1, 0, 0, 4, 7</layer>"
           "</entity>"
           "<entity><class>fireparticles</class><type>brazierfireparticles</type></entity>"
           "<entity><class>smokeparticles</class><type>smokeparticles</type></entity>"
           "<entity><class>unit</class><type>drummer</type>"
           "<firepos type=\"vector3d\">0.1, 0.5, 0.2</firepos><firepos type=\"vector3d\">-0.1, 0.5, 0.2</firepos>"
           "<firepos type=\"vector3d\">0, 0.5, 0</firepos><firepos type=\"vector3d\">0, 0.5, -0.2</firepos>"
           "<mode><id>foot</id><skeleton type=\"stringlist\">skeleton, drumbones</skeleton>"
           "<lod type=\"stringlist\">0, objectmesh, drumnear</lod><lod type=\"stringlist\">40, objectmesh, drummid</lod>"
           "<lod type=\"stringlist\">100, objectmesh, drumfar</lod>"
           "<skintex>drum_skin.png</skintex><bloodtex>drum_blood.png</bloodtex><bumptex>drum_bump.png</bumptex>"
           "<heightrange type=\"vector2d\">0.98, 1.02</heightrange></mode></entity>"
           "<entity><class>unit</class><type>galley</type>"
           "<mode><id>foot</id><skeleton type=\"stringlist\">skeleton, drumbones</skeleton><shieldtype>sail</shieldtype>"
           "</mode></entity>";
}

// Units on the patches (1, 1) to (2, 2), each of a brigade of 100 hit points.
struct DrawingParade : UnitTypes {
    DrawingParade() {
        EXPECT_EQ(Load(SoldierFile() + DrawingMarkup()), "");
        grid.host.app.SetEntityManager(&entities);
        band = new TestBrigade(grid.app, type.get());
        bandRef = KVEntityUnit::BrigadeRef(brigadeList.PushBack(band));
    }
    ~DrawingParade() { units.Clear(); }
    KVEntityUnit& Unit(const std::string& typeName = "drummer") {
        KVEntityUnit& unit = Make(typeName, grid.app);
        unit.position = RV3Vector(15, 16);
        unit.direction = RV3Vector(0, 1);
        unit.brigade = bandRef;
        unit.health = 100.0f;
        unit.randomFactor = 0.5f;
        return unit;
    }
    std::unique_ptr<RV3EntityBase> Mesh(const char* typeName) {
        return entities.CreateEntity("objectmesh", typeName, kRV3ClassUNKN);
    }

    PatchGrid                  grid{{1, 1}, {2, 2}};
    std::unique_ptr<KVBrigadeType> type = PaintedType(KVBrigadeType::Subclass::Worker, 100.0f);
    RV3PtrList<KVBrigade>      brigadeList;
    TestBrigade*                   band = nullptr;
    KVEntityUnit::BrigadeRef   bandRef;
};

}  // namespace

TEST(unit_drawing, TheWorldMatrixScalesTurnsAndPlacesTheUnit) {
    DrawingParade parade;
    KVEntityUnit& unit = parade.Unit();
    unit.randomFactor = -1.0f;
    unit.remains.decay = 0.5f;
    unit.positionChanged = true;
    unit.UpdateWorldMatrix();
    EXPECT_FALSE(unit.positionChanged);
    const float s = 0.94f * 0.075f;
    const float ground = parade.grid.game.GetTerrainHeight(15, 16);
    // Facing map y: yaw = pi/2 + pi; the model's x axis turns onto map x (the third drawing axis).
    const float yaw = std::atan2(1.0f, 0.0f) + std::numbers::pi_v<float>;
    EXPECT_NEAR(unit.worldMatrix.m[0][0], s * std::cos(yaw), 1e-6f);
    EXPECT_NEAR(unit.worldMatrix.m[0][2], -s * std::sin(yaw), 1e-6f);
    EXPECT_NEAR(unit.worldMatrix.m[1][1], s, 1e-6f);
    EXPECT_FLOAT_EQ(unit.worldMatrix.m[3][0], 16.0f);
    EXPECT_FLOAT_EQ(unit.worldMatrix.m[3][1], ground - 0.2f);
    EXPECT_FLOAT_EQ(unit.worldMatrix.m[3][2], 15.0f);
    EXPECT_NEAR(unit.inverseYaw.m[0][2], std::sin(yaw), 1e-6f);
    // Nothing is rebuilt until the place changes again.
    unit.position = RV3Vector(20, 20);
    unit.UpdateWorldMatrix();
    EXPECT_FLOAT_EQ(unit.worldMatrix.m[3][0], 16.0f);
    // A ship floats at 0.03 whatever the ground.
    parade.band->onWater = true;
    unit.positionChanged = true;
    unit.UpdateWorldMatrix();
    EXPECT_FLOAT_EQ(unit.height, 0.03f);
    EXPECT_FLOAT_EQ(unit.worldMatrix.m[3][1], 0.03f - 0.2f);
}

TEST(unit_drawing, TheLevelOfDetailFollowsTheDistanceAndTheBias) {
    struct Case {
        float       distance, bias;
        const char* chosen;
    };
    const Case cases[] = {{10, 0, "drumnear"}, {39, 0, "drumnear"}, {41, 0, "drummid"}, {99, 0, "drummid"},
                          {150, 0, "drumfar"}, {10, 35, "drummid"}, {70, 35, "drumfar"}};
    DrawingParade parade;
    KVEntityUnit& unit = parade.Unit();
    RecordingRenderer renderer;
    for (const Case& c : cases) {
        renderer.bias = c.bias;
        ASSERT_TRUE(unit.SelectLodMesh(renderer, nullptr, c.distance * c.distance));
        EXPECT_EQ(unit.appearance.lodMesh->GetType()->GetTypeName(), c.chosen) << c.distance << " " << c.bias;
        EXPECT_EQ(unit.appearance.farMesh->GetType()->GetTypeName(), "drumfar");
    }
    // A new instance (and its preparation) only when the level changes.
    const RV3EntityBase* kept = unit.appearance.lodMesh.get();
    const size_t prepared = renderer.prepared.size();
    ASSERT_TRUE(unit.SelectLodMesh(renderer, nullptr, 69.0f * 69.0f));
    EXPECT_EQ(unit.appearance.lodMesh.get(), kept);
    EXPECT_EQ(renderer.prepared.size(), prepared);
    KVEntityUnit& plain = parade.Unit("galley");
    EXPECT_FALSE(plain.SelectLodMesh(renderer, nullptr, 1.0f));
}

TEST(unit_drawing, AUnitLikeTheLastSetsOnlyWhatChanged) {
    DrawingParade parade;
    auto mesh = parade.Mesh("drumnear");
    RecordingRenderer renderer;
    KVEntityUnit::DrawRecord near{50.0f, false}, far{200.0f, false};
    KVEntityUnit& first = parade.Unit();
    KVEntityUnit& second = parade.Unit();
    for (KVEntityUnit* unit : {&first, &second}) {
        unit->fatigue = 0.3f;
        unit->appearance.shieldIndex = 9;
        unit->appearance.faceIndex = 3;
    }
    using C = KVUnitDrawContext;
    first.SetDrawParameters(renderer, static_cast<RV3EntityMesh&>(*mesh), nullptr, 0, near);
    EXPECT_EQ(renderer.Constants(),
              (std::vector<int32_t>{C::kSkinTexture, C::kUnitColour, C::kShieldTexture, C::kShieldOffset,
                                    C::kShieldUVScale, C::kUnitDirt, C::kBloodTexture, C::kBumpTexture,
                                    C::kShieldBumpTexture, C::kObjAmbient, C::kFade}));
    const auto& offset = renderer.Find(C::kShieldOffset)->value;
    EXPECT_EQ(offset, (C::Vector4{0.125f, 0.125f, 3 * 0.125f, 0.0f}));
    const auto& fade = renderer.Find(C::kFade)->value;
    EXPECT_EQ(fade, (C::Vector4{0.5f, 0.0f, 1.0f, 0.0f}));  // (1 - 2 x 0.25) x 1, no highlight, (100 - 50) / 2 held at 1
    EXPECT_EQ(renderer.Find(C::kSkinTexture)->texture, first.GetCurrentMode()->skinTexture);

    renderer.calls.clear();
    second.SetDrawParameters(renderer, static_cast<RV3EntityMesh&>(*mesh), nullptr, 0, near);
    EXPECT_EQ(renderer.Constants(), (std::vector<int32_t>{C::kUnitColour, C::kShieldUVScale, C::kObjAmbient}));

    // Another face sets the shield offset again; dirt follows fatigue beyond 0.05; far away the
    // light is set, and bump textures are not.
    renderer.calls.clear();
    KVEntityUnit& third = parade.Unit();
    third.appearance.shieldIndex = 9;
    third.appearance.faceIndex = 4;
    third.fatigue = 0.4f;
    third.SetDrawParameters(renderer, static_cast<RV3EntityMesh&>(*mesh), nullptr, 0, far);
    EXPECT_EQ(renderer.Constants(), (std::vector<int32_t>{C::kUnitColour, C::kShieldOffset, C::kShieldUVScale,
                                                          C::kUnitDirt, C::kLightDirection, C::kSunDirection,
                                                          C::kObjAmbient, C::kFade}));
    // Facing map y, the light from above stays above and the sun along map y turns onto the model's x.
    const auto& sun = renderer.Find(C::kSunDirection)->value;
    EXPECT_NEAR(sun[0], std::cos(-(std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float>)), 1e-6f);

    // After the pass ends everything is set again; a plain pass sets no dirt, blood or bump.
    renderer.Forget();
    renderer.calls.clear();
    first.SetDrawParameters(renderer, static_cast<RV3EntityMesh&>(*mesh), nullptr, 0, {50.0f, true});
    EXPECT_EQ(renderer.Constants(), (std::vector<int32_t>{C::kSkinTexture, C::kUnitColour, C::kShieldTexture,
                                                          C::kShieldOffset, C::kShieldUVScale, C::kObjAmbient,
                                                          C::kFade}));
    // Sails take their own texture and a three by three grid of offsets.
    KVEntityUnit& galley = parade.Unit("galley");
    galley.appearance.shieldIndex = 5;
    renderer.calls.clear();
    galley.SetDrawParameters(renderer, static_cast<RV3EntityMesh&>(*mesh), nullptr, 0, near);
    EXPECT_EQ(renderer.Find(C::kShieldTexture)->name, "sail");
    EXPECT_EQ(renderer.Find(C::kShieldOffset)->value, (C::Vector4{2.0f / 3.0f, 1.0f / 3.0f, 0, 0}));
    EXPECT_EQ(renderer.Find(C::kShieldUVScale)->value, (C::Vector4{1, 1, 3, 0}));
}

// The light constants of a unit drawn for the first time, and of one that has turned since its last
// draw, are turned by the yaw it is drawn with: facing map y, the light from above stays above and
// the sun along x turns onto -z; then facing map x, the sun turns onto -x.
TEST(unit_drawing, TheLightIsTurnedByTheYawTheUnitIsDrawnWith) {
    DrawingParade parade;
    auto mesh = parade.Mesh("drumnear");
    RecordingRenderer renderer;
    using C = KVUnitDrawContext;
    KVEntityUnit& unit = parade.Unit();
    unit.SetDrawParameters(renderer, static_cast<RV3EntityMesh&>(*mesh), nullptr, 0, {200.0f, false});
    ASSERT_TRUE(renderer.Find(C::kLightDirection) && renderer.Find(C::kSunDirection));
    const auto near = [](const C::Vector4& a, const C::Vector4& b) {
        for (size_t i = 0; i < 4; ++i)
            if (std::fabs(a[i] - b[i]) > 1e-6f) return false;
        return true;
    };
    EXPECT_TRUE(near(renderer.Find(C::kLightDirection)->value, {0, -1, 0, 0}));
    EXPECT_TRUE(near(renderer.Find(C::kSunDirection)->value, {0, 0, -1, 0}));

    unit.direction = RV3Vector(1, 0);
    unit.positionChanged = true;
    renderer.Forget();
    renderer.calls.clear();
    unit.SetDrawParameters(renderer, static_cast<RV3EntityMesh&>(*mesh), nullptr, 0, {200.0f, false});
    ASSERT_TRUE(renderer.Find(C::kSunDirection));
    EXPECT_TRUE(near(renderer.Find(C::kSunDirection)->value, {-1, 0, 0, 0}));
}

TEST(unit_drawing, IdenticalUnitsInOnePoseShareTheirBones) {
    DrawingParade parade;
    auto mesh = parade.Mesh("drumnear");
    RecordingRenderer renderer;
    auto& drawn = static_cast<RV3EntityMesh&>(*mesh);
    KVEntityUnit& first = parade.Unit();
    KVEntityUnit& second = parade.Unit();
    KVEntityUnit& third = parade.Unit();
    for (KVEntityUnit* unit : {&first, &second, &third}) {
        unit->animation.state = 3;
        unit->animation.nextState = 4;
        unit->animation.blend = 0.5f;
    }
    third.animation.blend = 0.52f;
    first.DrawSkinned(renderer, drawn, nullptr, 0);
    EXPECT_EQ(first.skeleton->GetState(), 3);
    EXPECT_FALSE(first.skeleton->IsDirty());
    second.DrawSkinned(renderer, drawn, nullptr, 0);
    EXPECT_NE(second.skeleton->GetState(), 3);  // the first one's bones serve
    third.DrawSkinned(renderer, drawn, nullptr, 0);
    EXPECT_EQ(third.skeleton->GetState(), 3);
    EXPECT_FLOAT_EQ(third.skeleton->GetBlend(), 0.52f);
    EXPECT_EQ(renderer.calls.size(), 6u);  // a transform and a whole mesh each

    // A pose the skeleton lacks is reported with the unit's actions.
    KVEntityUnit& broken = parade.Unit();
    broken.animation.state = 500;
    try {
        broken.DrawSkinned(renderer, drawn, nullptr, 0);
        FAIL() << "nothing raised";
    } catch (const RV3Exception& e) {
        EXPECT_EQ(e.NarrowMessage().rfind("Error updating bone transforms. (Action: ", 0), 0u) << e.NarrowMessage();
    }
}

TEST(unit_drawing, ACaravansCartsDrawAsManyLayersAsTheLoadFills) {
    struct Case {
        float                                   load;
        std::vector<std::pair<uint32_t, uint32_t>> runs;  // layers drawn together
    };
    const Case cases[] = {{0.0f, {}}, {0.2f, {{0, 0}}}, {0.5f, {{0, 1}}}, {0.6f, {{0, 1}, {2, 2}}},
                          {1.0f, {{0, 1}, {2, 3}}}, {3.0f, {{0, 1}, {2, 3}}}};
    for (const Case& c : cases) {
        DrawingParade parade;
        const auto caravan = PaintedType(KVBrigadeType::Subclass::Caravan, 10.0f);
        parade.band->SetBrigadeType(caravan.get());
        parade.band->capacity = 100.0f;
        parade.band->AddCargo(KVCmdObject::kCargoSupplies, c.load * 60.0f);
        parade.band->AddCargo(KVCmdObject::kCargoOre, c.load * 40.0f);
        KVEntityUnit& cart = parade.Unit();
        EXPECT_FLOAT_EQ(cart.GetCargoFraction(), std::min(1.0f, c.load));
        auto mesh = parade.Mesh("wagonmesh");
        RecordingRenderer renderer;
        cart.DrawSkinned(renderer, static_cast<RV3EntityMesh&>(*mesh), nullptr, 0);
        std::vector<std::pair<uint32_t, uint32_t>> runs;
        for (const auto& call : renderer.calls)
            if (call.what == "layers") runs.emplace_back(call.first, call.last);
        EXPECT_EQ(runs, c.runs) << c.load;
        if (!runs.empty()) {
            EXPECT_EQ(renderer.calls[1].lastBone, 3u);
        }
        parade.band->capacity = 0.0f;
        EXPECT_FLOAT_EQ(cart.GetCargoFraction(), 0.0f);
        parade.band->SetBrigadeType(parade.type.get());
        EXPECT_FLOAT_EQ(cart.GetCargoFraction(), 1.0f);  // no caravan: all of it
    }
}

TEST(unit_drawing, DamageLightsFiresAndSmoke) {
    struct Case {
        float  health;
        size_t fires;
        bool   smoke;
        bool   sound;
    };
    // Fires past a quarter of the damage, up to all four; smoke from a tenth.
    const Case cases[] = {{100, 0, false, false}, {91, 0, false, false}, {89, 0, true, false},
                          {75, 0, true, false},   {74, 1, true, true},   {40, 2, true, true},
                          {0, 4, true, true},     {-30, 4, true, true}};
    for (const Case& c : cases) {
        DrawingParade parade;
        KVEntityUnit& ship = parade.Unit();
        ship.health = c.health;
        ship.UpdateBurning();
        EXPECT_EQ(ship.burning.fires.size(), c.fires) << c.health;
        EXPECT_EQ(ship.burning.smoke != nullptr, c.smoke) << c.health;
        EXPECT_EQ(parade.sounds.played.size(), c.sound ? 1u : 0u) << c.health;
        if (c.sound) {
            EXPECT_EQ(parade.sounds.played[0].sound, 35);
            EXPECT_EQ(parade.sounds.played[0].object, parade.band->GetID());
        }
        if (c.fires > 0) {
            // The first fire sits at its position (0.1, 0.5, 0.2) turned with the unit (facing map y
            // turns it to (-0.2, 0.5, 0.1)) and moved to it.
            const auto& at = static_cast<RV3EntityMesh&>(*ship.burning.fires[0]).worldMatrix;
            EXPECT_NEAR(at.m[3][0], ship.worldMatrix.m[3][0] - 0.2f, 1e-5f) << c.health;
            EXPECT_NEAR(at.m[3][1], ship.worldMatrix.m[3][1] + 0.5f, 1e-5f) << c.health;
            EXPECT_NEAR(at.m[3][2], ship.worldMatrix.m[3][2] + 0.1f, 1e-5f) << c.health;
        }
        if (c.smoke) {
            EXPECT_FLOAT_EQ(static_cast<RV3EntityMesh&>(*ship.burning.smoke).worldMatrix.m[3][1], ship.height + 0.5f);
        }
        // Mended, the ship puts its fires out again.
        ship.health = 100.0f;
        ship.UpdateBurning();
        EXPECT_TRUE(ship.burning.fires.empty());
        EXPECT_EQ(ship.burning.smoke, nullptr);
    }
    // A type without hit points never burns, however hurt.
    DrawingParade parade;
    const auto frail = PaintedType(KVBrigadeType::Subclass::Worker, 0.0f);
    parade.band->SetBrigadeType(frail.get());
    KVEntityUnit& ship = parade.Unit();
    ship.health = -20.0f;
    ship.UpdateBurning();
    EXPECT_TRUE(ship.burning.fires.empty());
    EXPECT_EQ(ship.burning.smoke, nullptr);
}

TEST(unit_drawing, FogFadesUnitsOutAndBackIn) {
    DrawingParade parade;
    TestGameScene scene;
    parade.grid.game.SetGameScene(&scene);
    KVEntityUnit& unit = parade.Unit();
    parade.grid.game.StepWorld(KVFrameStep::ClockOnly(250.0f));  // a quarter of a second on the real clock
    struct Step {
        bool    hidden;
        float   blend;
        float   fade;
        int32_t state;  // afterwards
    };
    // Fading in ends in state 0; fog that is not fully faded in leaves the unit shown.
    const Step steps[] = {{true, 0.5f, 1.0f, 0}, {true, 1.0f, 0.75f, 6}, {true, 1.0f, 0.5f, 6},
                          {false, 1.0f, 0.75f, 5}, {false, 1.0f, 1.0f, 0}, {false, 1.0f, 1.0f, 0}};
    for (const Step& s : steps) {
        parade.band->SetFogFlags(s.hidden, true);
        scene.SetFogBlend(s.blend);
        unit.UpdateFade();
        EXPECT_FLOAT_EQ(unit.fading.fade, s.fade) << &s - steps;
        EXPECT_EQ(unit.fading.fadeState, s.state) << &s - steps;
    }
    // A unit on another's back takes its fade.
    KVEntityUnit& rider = parade.Unit();
    rider.parentUnit = unit.TrackSelf();
    unit.fading.fade = 0.3f;
    rider.UpdateFade();
    EXPECT_FLOAT_EQ(rider.fading.fade, 0.3f);
    parade.grid.game.SetGameScene(nullptr);
}
