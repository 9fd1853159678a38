// What a building hands the world scene's render list on the null device:
// the layers, meshes, style flags and parameter records of its ruins, stage
// layers (with the rising one), scaffold, flag and miniature; the shader
// parameters its draw callbacks leave in the parameter store; its decal quads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../rv3/3d/mesh/RV3EntityObjectMeshTestSupport.h"
#include "../world/CmdObjectTestKinds.h"
#include "../world/core/StandInView.h"
#include "PlainBuilding.h"
#include "game/app/KVEntityClasses.h"
#include "game/session/KVGame.h"
#include "game/cities/KVCity.h"
#include "game/nav/KVPathMesh.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVWorldView.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"

namespace buildingdrawingtest {

using Params = KVEntityBuilding::DrawParams;
using kvworldtest::TestFaction;
using kvworldtest::TestFactionType;

// The single pass is empty, so a draw callback can be run with this shader and its work read back
// from the parameter store and the mesh instead of from a drawn picture.
constexpr const char* kPlainShader =
    "<shader><method><vertexstream>"
    "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
    "</vertexstream><pass></pass></method></shader>";

// A building a test sets the style flags of.
struct DrawnBuilding : PlainBuilding {
    // KVWorldObject is a virtual base, so the most derived class has to construct it itself; the
    // call PlainBuilding makes for it is ignored here.
    DrawnBuilding(RV3App* app, KVEntityBuildingType* type) : KVWorldObject(app), PlainBuilding(app, type) {}
    // The two flags come out in a render entry as bits: first alone gives 1, second alone 2, both
    // 3. The first one also brings the extra entry on layer 34.
    void SetStyle(bool first, bool second) {
        m_secondPass = first;
        m_styleBit2 = second;
    }
};

// A faction whose flag shows a banner.
struct BannerFaction : TestFaction {
    using TestFaction::TestFaction;
    // Hands out the bare pointer without taking a reference; the fixture keeps the texture alive.
    // Null, the default, means the faction shows no flag.
    RV3TextureResource* GetBannerTexture() override { return banner; }
    // Both values are exact in binary, so the flag test can compare the record with == rather than
    // with a tolerance.
    std::array<float, 2> GetBannerOffset() const override { return {0.25f, 0.5f}; }
    RV3TextureResource* banner = nullptr;
};

// One entry of a layer as the test reads it.
struct Drawn {
    // Compared by address: two instances of the same object mesh count as different, which is how
    // the tests tell the building's mesh slots apart.
    RV3EntityMesh* mesh;
    uint32_t       flags;
    int32_t        first, last;
    float          sink;
    bool           shadow;
    // Memberwise, so sink is compared exactly. That holds for the values used here, 0 and -1, but
    // a sink that does not come out exact would need its own tolerance check.
    bool operator==(const Drawn&) const = default;
};

// It has to stay in this namespace, where gtest finds it by argument lookup. Without it a failed
// comparison prints the raw bytes of the entries.
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
    return out << "{mesh " << d.mesh << " flags " << d.flags << " layers " << d.first << ".." << d.last << " sink "
               << d.sink << (d.shadow ? " shadow" : "") << "}";
}

// The open end of a layer range. The record carries it unchanged, and the draw callback cuts it
// down to the mesh's last layer, 3 for the four-layer crate.
constexpr int32_t kAll = std::numeric_limits<int32_t>::max();

// The "shadowcrate" object mesh (four layers, each 2 high) stands for every mesh of the building
// types; "walker" is the flag's skeleton.
class BuildingDrawing : public ObjectMeshTest {
protected:
    BuildingDrawing() {
        // The entity classes come first: the types loaded below name "building" and "skeleton" as
        // their class, and Load expects them to be accepted.
        RegisterGameEntityClasses(entities);
        entities.RegisterClass(&RV3EntityTypePrototypeOf<PlainBuildingKind>::Instance(), "building");
        ShadowCrate();
        std::ifstream walker(KESTRION_TEST_DATA_DIR "/skeleton/walker.xnt");
        Load(std::string(std::istreambuf_iterator<char>(walker), std::istreambuf_iterator<char>()));
        // Each meshlayer is the layer its record has reached when it is finished; the record
        // starts from the one before it, the first from 0. So stage 1.0 stands at layer 1 and
        // stage 2.0 at layer 3, while the third record keeps layer 3.
        Load(R"(<entity><class>building</class><type>house</type>
            <ruinsmesh><class>objectmesh</class><type>shadowcrate</type></ruinsmesh>
            <scaffoldmesh><class>objectmesh</class><type>shadowcrate</type></scaffoldmesh>
            <buildingmesh><class>objectmesh</class><type>shadowcrate</type></buildingmesh>
            <buildingmeshlow><class>objectmesh</class><type>shadowcrate</type></buildingmeshlow>
            <miniaturemesh><class>objectmesh</class><type>shadowcrate</type></miniaturemesh>
            <flagent><class>objectmesh</class><type>shadowcrate</type></flagent>
            <flagskelent><class>skeleton</class><type>walker</type></flagskelent>
            <flagstage>2</flagstage>
            <loddist>10</loddist>
            <buildingstage><meshlayer>1</meshlayer></buildingstage>
            <buildingstage><meshlayer>3</meshlayer></buildingstage>
            <buildingstage><meshlayer>3</meshlayer></buildingstage>
            </entity>)");
        // The order gives the indices the tests rely on: "neutral" is faction 0 and "athens"
        // faction 1, the owner of the houses and cities.
        for (const char* name : {"neutral", "athens"}) {
            // The type is stored before the faction that points to it, and it stays in this
            // fixture; the faction itself goes to the game's table.
            factionTypes.push_back(std::make_unique<TestFactionType>(name, RV3Color(0.1f, 0.2f, 0.3f, 1.0f)));
            factions.push_back(new BannerFaction(factionTypes.back().get()));
            game.GetFactionTable().AddFaction(factions.back());
        }
        game.GetFactionTable().SetPlayerFactionIndex(1);
        // The reference taken here is given back in the destructor. Factions that show the banner
        // borrow the pointer.
        banner = RV3ResourceManager::Instance()->GetTexture("banner.tga", RV3ResourceManager::kRegisterOnly);
        // World coordinates are (b, height, a), so a house at map point (10, 20) and height 1
        // stands exactly here, at distance 0.
        list.GetView().camera = {20.0f, 1.0f, 10.0f};  // at the houses: the high-detail mesh
    }
    ~BuildingDrawing() override {
        if (banner) banner->DecRef();
    }
    // Parses one entity element and registers it as a type. The text must hold at least one
    // element, because the first child is taken as the type's node. A rejected type fails the test
    // and prints its text.
    void Load(const std::string& text) {
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        EXPECT_TRUE(entities.LoadEntityType(root.Children().front().get(), false)) << text;
    }
    // Returns the one type object its houses share. A test that adds decals or buffs to its stages
    // therefore changes houses made earlier too, and has to take them out again if later steps
    // should not see them.
    KVEntityBuildingType* House() {
        return dynamic_cast<KVEntityBuildingType*>(entities.FindEntityType("building", "house", KVEntityBuildingType::kClassId));
    }
    // A house of faction 1 at map point (a, b) = (10, 20), height 1, in close view, with its meshes made.
    std::unique_ptr<DrawnBuilding> MakeHouse(float stage) {
        auto house = std::make_unique<DrawnBuilding>(&app, House());
        house->SetOwnFaction(1);
        house->SetPlacement(10.0f, 20.0f, 1.0f, 0.0f);
        house->SetConstructionStage(stage);
        // The first flag hides the building in the fog, the second marks it as discovered. This is
        // the plainly visible state.
        house->SetFogFlags(false, true);
        // The house is put in view before its meshes are made, so a test can call GetRenderObjects
        // straight away.
        InView(*house, 1);
        EXPECT_EQ(house->CreateMeshes(nullptr), 1);
        return house;
    }
    // Puts the object in one view: 1 is the close view, 2 the strategic one. The old state is
    // cleared first so that the marks of two views do not add up. For a city the change does real
    // work: going from 1 to 2 drops its caches.
    static void InView(KVWorldObject& object, int view) {
        object.ClearDrawState();
        object.MarkDrawn(view);
        object.SetDrawState(1);
    }
    // Reads owner as a building's DrawParams, so it fits the building mesh layers 21, 22, 27, 33
    // and 34. The flag on 36, the miniatures on 23 and 24 and a city's own pieces carry other
    // record types behind the same pointer and must not be read through here.
    std::vector<Drawn> Layer(int32_t layer) const {
        std::vector<Drawn> out;
        for (const KVRenderList::Entry& entry : list.GetLayer(layer)) {
            const auto* p = static_cast<const Params*>(entry.owner);
            out.push_back({entry.mesh, entry.flags, p->firstLayer, p->lastLayer, p->sink, p->shadowPass});
        }
        return out;
    }
    // Slots: 0 is the building mesh, 1 its low-detail version, 2 the ruins, 3 the scaffold. The
    // result is null when the slot is empty.
    RV3EntityMesh* Instance(const KVEntityBuilding& building, std::size_t slot) const {
        return dynamic_cast<RV3EntityMesh*>(building.GetMeshInstance(slot));
    }
    // Reads four floats of a parameter as the last callback left them. A missing parameter gives
    // four times -9, which no test expects, so the comparison fails instead of reading through
    // null.
    std::array<float, 4> Vector(const char* name) {
        RV3ShaderParam* param = FindShaderParam(name, shaders.Params());
        if (!param) return {-9, -9, -9, -9};
        return {param->Values()[0], param->Values()[1], param->Values()[2], param->Values()[3]};
    }

    std::vector<std::unique_ptr<TestFactionType>> factionTypes;  // outlive the game's factions
    KVGame                                        game{&app};
    // Indexed like the faction table, so factions[1] is the owner of the houses.
    std::vector<BannerFaction*>                   factions;  // the game's
    RV3TextureResource*                           banner = nullptr;
    // Entries pile up over calls of GetRenderObjects; a test that draws again clears the list
    // first.
    KVRenderList                                  list;
    // Built on the game and declared after it, so it is destroyed before the game goes.
    kvworldtest::TestWorld                        world{game};
};

TEST_F(BuildingDrawing, RuinsDrawOnTheirLayerWithTwoShadowsAndASecondPassWithTheFirstStyleFlag) {
    // Stage 0 means ruins, which are drawn from slot 2 in place of the building mesh.
    auto ruins = MakeHouse(0.0f);
    RV3EntityMesh* mesh = Instance(*ruins, 2);
    ASSERT_NE(mesh, nullptr);
    // Only the second flag: the colour entry gets 2, the shadow entries stay at 0, and no second
    // pass appears.
    ruins->SetStyle(false, true);
    ruins->GetRenderObjects(list);
    EXPECT_EQ(Layer(27), (std::vector<Drawn>{{mesh, 2, 0, kAll, 0.0f, false}}));
    for (int32_t shadow : {21, 22}) EXPECT_EQ(Layer(shadow), (std::vector<Drawn>{{mesh, 0, 0, kAll, 0.0f, true}}));
    for (const KVRenderList::Entry& entry : list.GetLayer(21)) EXPECT_EQ(entry.textureId, 0);
    EXPECT_TRUE(list.GetLayer(33).empty());
    EXPECT_TRUE(list.GetLayer(34).empty());

    list.Clear();
    // With the first flag as well, the entry carries 3, and the same mesh and layer range is
    // repeated on layer 34.
    ruins->SetStyle(true, true);
    ruins->GetRenderObjects(list);
    EXPECT_EQ(Layer(34), (std::vector<Drawn>{{mesh, 3, 0, kAll, 0.0f, false}}));
}

// The progress within a record is spread over the layers it adds. With t the part of the stage
// after the point, t times the number of layers gives whole steps plus a rest: the steps are
// finished layers, the rest is the blend of the next. Stage 1.75 of record 1 has 0.75 x 2 = 1.5,
// so layer 2 is done and layer 3 is half risen.
TEST_F(BuildingDrawing, TheStageMeshLayerCutsTheStageIntoOneStepPerLayer) {
    // Stage records of the house: 0 (layers 0 to 1), 1 (1 to 3), 2 (3 to 3).
    struct Case {
        float   stage;
        int32_t layer;
        float   blend;
    };
    const Case cases[] = {
        {1.0f, 1, 1.0f},   // whole stage: its layer, nothing rising
        {2.0f, 3, 1.0f},
        {1.75f, 3, 0.5f},  // two steps of record 1: the second, half risen
        {1.25f, 2, 0.5f},
        {2.5f, 3, 0.5f},   // a record that keeps its layer lets that layer rise with the whole stage
        {0.5f, 1, 0.5f},   // the construction site raises layer 1 of record 0
    };
    auto house = MakeHouse(1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        house->SetConstructionStage(c.stage);
        // Starts at a value no case expects, so a call that leaves it untouched is noticed.
        float blend = -1.0f;
        // The call fills blend by reference, so it has to come before the check of blend.
        EXPECT_EQ(house->GetStageMeshLayer(blend), c.layer);
        EXPECT_NEAR(blend, c.blend, 1e-5f);
    }

    // A stage from layer 2 to 5 at half its progress: layer 4, half risen.
    Load(R"(<entity><class>building</class><type>tower</type>
        <buildingstage><meshlayer>2</meshlayer></buildingstage>
        <buildingstage><meshlayer>5</meshlayer></buildingstage></entity>)");
    // This one gets no placement, view or meshes: the layer follows from the type's stage records
    // and the construction stage alone.
    DrawnBuilding tower(&app, dynamic_cast<KVEntityBuildingType*>(
                                  entities.FindEntityType("building", "tower", KVEntityBuildingType::kClassId)));
    tower.SetConstructionStage(1.5f);
    float blend = -1.0f;
    // Three layers are added here: 0.5 x 3 = 1.5 steps, so layer 3 is finished and layer 2 + 2 = 4
    // has a rest of 0.5.
    EXPECT_EQ(tower.GetStageMeshLayer(blend), 4);
    EXPECT_NEAR(blend, 0.5f, 1e-5f);
}

TEST_F(BuildingDrawing, AStageInProgressDrawsTheLayersBelowAndSinksTheRisingOne) {
    // Layer 3 is rising at blend 0.5. The missing half of its height of 2 puts it 1 below its
    // place, hence the sink of -1 in the entries.
    auto house = MakeHouse(1.75f);
    RV3EntityMesh* mesh = Instance(*house, 0);
    ASSERT_NE(mesh, nullptr);
    house->SetStyle(true, false);
    house->GetRenderObjects(list);
    // Layers 0 to 2 with the style flags, layer 3 (2 high) half risen without them.
    const std::vector<Drawn> expected = {{mesh, 1, 0, 2, 0.0f, false}, {mesh, 0, 3, 3, -1.0f, false}};
    EXPECT_EQ(Layer(33), expected);
    for (int32_t shadow : {21, 22})
        EXPECT_EQ(Layer(shadow), (std::vector<Drawn>{{mesh, 0, 0, 2, 0.0f, true}, {mesh, 0, 3, 3, -1.0f, true}}));
    // The second pass shows the finished layers only; no scaffold past the construction site.
    EXPECT_EQ(Layer(34), (std::vector<Drawn>{{Instance(*house, 1), 1, 0, 2, 0.0f, false}}));
    EXPECT_TRUE(list.GetLayer(27).empty());

    // A whole stage draws up to its layer, nothing rising.
    list.Clear();
    // At blend 1 there is no rising layer, so the range is a single entry reaching up to the
    // stage's own layer.
    house->SetConstructionStage(2.0f);
    house->GetRenderObjects(list);
    EXPECT_EQ(Layer(33), (std::vector<Drawn>{{mesh, 1, 0, 3, 0.0f, false}}));

    // The construction site: layer 0 stays down, layer 1 rises, the scaffold stands.
    list.Clear();
    // The style set above still holds, so the standing layer and the scaffold carry 1 and the
    // rising layer 0.
    house->SetConstructionStage(0.5f);
    house->GetRenderObjects(list);
    EXPECT_EQ(Layer(33), (std::vector<Drawn>{{mesh, 1, 0, 0, 0.0f, false}, {mesh, 0, 1, 1, -1.0f, false}}));
    // The scaffold, slot 3, shares layer 27 with the ruins and is drawn whole, whatever layer the
    // building has reached.
    EXPECT_EQ(Layer(27), (std::vector<Drawn>{{Instance(*house, 3), 1, 0, kAll, 0.0f, false}}));
}

TEST_F(BuildingDrawing, TheLowDetailMeshTakesOverBeyondTheDetailDistance) {
    auto house = MakeHouse(1.0f);
    RV3EntityMesh* high = Instance(*house, 0);
    RV3EntityMesh* low = Instance(*house, 1);
    // Both slots use the same object mesh type but must be separate instances, or the cases below
    // could not tell them apart.
    ASSERT_NE(high, low);
    // The house stands at (20, 1, 10); its detail distance is 10.
    struct Case {
        std::array<float, 3> camera;
        RV3EntityMesh*       mesh;
    };
    // The distances are 9, 10 and 10. Exactly 10 already takes the low-detail mesh. The last
    // camera is 6 to the side and 8 above: the ground distance alone would still be near, so this
    // case shows that height counts.
    const Case cases[] = {{{20.0f, 1.0f, 19.0f}, high}, {{20.0f, 1.0f, 20.0f}, low}, {{26.0f, 9.0f, 10.0f}, low}};
    for (const Case& c : cases) {
        list.Clear();
        list.GetView().camera = c.camera;
        house->GetRenderObjects(list);
        // Stage 1.0 is whole, so the layer holds one entry and its mesh is the one chosen by
        // distance.
        ASSERT_EQ(list.GetLayer(33).size(), 1u);
        EXPECT_EQ(list.GetLayer(33)[0].mesh, c.mesh);
    }
}

TEST_F(BuildingDrawing, TheFlagWavesFromItsStageWhileTheBuildingIsSeen) {
    factions[1]->banner = banner;
    auto house = MakeHouse(2.0f);
    // The flag and its skeleton come from CreateMeshes in MakeHouse. The cases below change only
    // whether they are shown, not whether they exist.
    RV3EntityMesh* flag = dynamic_cast<RV3EntityMesh*>(house->GetFlagEntity());
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(house->GetFlagSkeleton(), nullptr);
    house->SetStyle(true, true);
    struct Case {
        float stage;
        bool  hidden;
        bool  banner;
        bool  shown;
    };
    // The first row meets the three conditions; each later row breaks just one of them, so a
    // failure points at the condition that went wrong.
    const Case cases[] = {{2.0f, false, true, true},
                          {1.9f, false, true, false},  // below the flag stage
                          {2.0f, true, true, false},   // in the fog
                          {2.0f, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage * 100 + c.hidden * 10 + c.banner);
        list.Clear();
        house->SetConstructionStage(c.stage);
        house->SetFogFlags(c.hidden, true);
        // The banner is swapped on the faction after the meshes were made: whether there is one is
        // asked anew at each GetRenderObjects.
        factions[1]->banner = c.banner ? banner : nullptr;
        house->GetRenderObjects(list);
        ASSERT_EQ(list.GetLayer(36).size(), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        const KVRenderList::Entry& entry = list.GetLayer(36)[0];
        EXPECT_EQ(entry.mesh, flag);
        // Both style flags are set, yet the flag's entry carries the first one only.
        EXPECT_EQ(entry.flags, 1u);
        // The callback and the record belong together: DrawFlag goes with a FlagParams behind
        // owner, which makes the cast below right.
        EXPECT_EQ(entry.draw, &KVEntityBuilding::DrawFlag);
        const auto* record = static_cast<const KVEntityBuilding::FlagParams*>(entry.owner);
        EXPECT_EQ(record->skeleton, house->GetFlagSkeleton());
        EXPECT_EQ(record->bannerOffset, (std::array<float, 2>{0.25f, 0.5f}));
        // The banner sits on the mesh type, not in the entry, and is there before a draw callback
        // has run.
        EXPECT_EQ(flag->GetMeshType()->GetTextureParam("TexClr"), banner);
    }
    // The flag's matrix moves "flagcoord" with the building: here none, so it stands at (b, height, a).
    EXPECT_EQ(house->GetFlagMatrix()._41, 20.0f);
    EXPECT_EQ(house->GetFlagMatrix()._42, 1.0f);
    EXPECT_EQ(house->GetFlagMatrix()._43, 10.0f);
}

TEST_F(BuildingDrawing, TheStrategicViewShowsTheMiniatureInTheFactionColoursButNotForACityPart) {
    auto house = MakeHouse(1.0f);
    RV3EntityBase* miniature = house->GetMiniatureMesh();
    ASSERT_NE(miniature, nullptr);
    // MakeHouse left the house in the close view; without this switch it would go on drawing its
    // building mesh on layer 33.
    InView(*house, 2);
    list.GetView().blend = 1.0f;
    list.GetView().alpha = 0.5f;
    house->GetRenderObjects(list);
    EXPECT_TRUE(list.GetLayer(33).empty());
    // The miniature is put on two layers with the same mesh and the same values in its record.
    for (int32_t layer : {23, 24}) {
        ASSERT_EQ(list.GetLayer(layer).size(), 1u);
        const KVRenderList::Entry& entry = list.GetLayer(layer)[0];
        EXPECT_EQ(entry.mesh, miniature);
        const auto* record = static_cast<const KVCmdObject::ResourceChipRecord*>(entry.owner);
        // The colour is the faction's, but the fourth value is the 0.5 set in the view, not the
        // 1.0 of the faction type's colour.
        EXPECT_EQ(record->colour, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.5f}));
        // The matrix is a flat array of 16 with the translation in its last row: 12 is x, which is
        // b, and 14 is z, which is a.
        EXPECT_EQ(record->chipMatrix[12], 20.0f);
        EXPECT_EQ(record->chipMatrix[14], 10.0f);
    }
    // Ruins are grey.
    list.Clear();
    // The faction is still the same, so the grey comes from the stage alone; the alpha of 0.5 is
    // kept.
    house->SetConstructionStage(0.0f);
    house->GetRenderObjects(list);
    ASSERT_EQ(list.GetLayer(23).size(), 1u);
    EXPECT_EQ(static_cast<const KVCmdObject::ResourceChipRecord*>(list.GetLayer(23)[0].owner)->colour,
              (std::array<float, 4>{0.3f, 0.3f, 0.3f, 0.5f}));

    // A part of a city has no miniature of its own.
    world.Add(new kvworldtest::TestHabitation(&app), 500);
    // The container is the only thing that changes: the same house in the same view was drawn on
    // layer 23 a moment ago.
    house->SetContainerRef(world.Ref(500));
    list.Clear();
    house->GetRenderObjects(list);
    EXPECT_TRUE(list.GetLayer(23).empty());
    EXPECT_TRUE(list.GetLayer(24).empty());
}

TEST_F(BuildingDrawing, TheMeshCallbackSetsTheBuildingsParametersAndTheLayerRange) {
    AddShader("building.shd", kPlainShader);
    RV3Shader& shader = Loaded("building.shd");
    auto house = MakeHouse(1.75f);
    // The first level of 0.4 comes back as the fourth value of "Tint" below.
    house->SetBurnLevels(0.4f, 0.0f);
    house->GetRenderObjects(list);
    // A reference into the list, not a copy. What it shows is good until the list is cleared
    // further down.
    const std::vector<KVRenderList::Entry>& entries = list.GetLayer(33);
    ASSERT_EQ(entries.size(), 2u);
    auto* mesh = dynamic_cast<RV3EntityObjectMesh*>(entries[1].mesh);
    ASSERT_NE(mesh, nullptr);

    // Entry 1 is the rising layer 3. The callback is called as a renderer would call it, with the
    // entry's own owner, mesh and parameters.
    entries[1].draw(entries[1].owner, entries[1].mesh, &shader, entries[1].params);
    EXPECT_EQ(mesh->firstLayer, 3u);
    EXPECT_EQ(mesh->lastLayer, 3u);
    // The second value is the sink of the rising layer, -1.
    EXPECT_EQ(Vector("Alpha"), (std::array<float, 4>{0.0f, -1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Vector("Tint"), (std::array<float, 4>{0.0f, 0.7f, 0.0f, 0.4f}));
    // The mesh stands at (b, height, a).
    EXPECT_EQ(mesh->worldMatrix._41, 20.0f);
    EXPECT_EQ(mesh->worldMatrix._42, 1.0f);
    EXPECT_EQ(mesh->worldMatrix._43, 10.0f);

    // Shadow passes leave the colour constants alone; "all layers" keeps to the layers the mesh has.
    const float marker[4] = {9, 9, 9, 9};
    SetShaderVectorParam("Tint", marker, shaders.Params());
    const KVRenderList::Entry& shadow = list.GetLayer(21)[0];
    shadow.draw(shadow.owner, shadow.mesh, &shader, shadow.params);
    EXPECT_EQ(Vector("Tint"), (std::array<float, 4>{9, 9, 9, 9}));
    // The colour and shadow entries share one mesh instance, which still had the range 3 to 3 from
    // the last draw. Each callback has to set the range anew, or this one would draw the wrong
    // layer.
    EXPECT_EQ(mesh->firstLayer, 0u);
    EXPECT_EQ(mesh->lastLayer, 2u);

    list.Clear();
    house->SetConstructionStage(0.0f);
    house->GetRenderObjects(list);
    // Fetched after the list was cleared and filled again; the entry references taken before that
    // are no longer to be used.
    const KVRenderList::Entry& ruins = list.GetLayer(27)[0];
    ruins.draw(ruins.owner, ruins.mesh, &shader, ruins.params);
    auto* ruinsMesh = dynamic_cast<RV3EntityObjectMesh*>(ruins.mesh);
    EXPECT_EQ(ruinsMesh->firstLayer, 0u);
    // The record says kAll, and the callback turns it into the last of the four layers.
    EXPECT_EQ(ruinsMesh->lastLayer, 3u);
}

TEST_F(BuildingDrawing, DecalQuadsTurnTheStagesSquaresByTheHeading) {
    // Record 1 gets one decal of size 2 (no texture: the quads do not need it).
    auto decal = std::make_unique<KVBuildingDecal>();
    // The size reaches from the middle to the edge: size 2 around x = 20 gives corners at 18 and
    // 22, so the square is 4 wide.
    decal->size = 2.0f;
    decal->uMin = 0.25f;
    decal->vMin = 0.5f;
    decal->uMax = 0.5f;
    decal->vMax = 1.0f;
    // The house made below has stage 2.0, a finished record 1, and so shows this record's decals.
    House()->GetStages()[1]->terrainDecals.push_back(std::move(decal));
    auto house = MakeHouse(2.0f);
    struct Case {
        float                              heading;
        std::array<std::array<float, 2>, 4> corners;  // (x, z) of the four vertices
    };
    // At (a, b) = (10, 20): x = b + lx c - lz s, z = a + lx s + lz c.
    const Case cases[] = {
        {0.0f, {{{18, 12}, {22, 12}, {18, 8}, {22, 8}}}},
        {1.5707964f, {{{18, 8}, {18, 12}, {22, 8}, {22, 12}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        house->SetPlacement(10.0f, 20.0f, 1.0f, c.heading);
        std::array<float, 32> out{};
        float* cursor = out.data();
        // The cursor is passed by reference and moves past what was written, so one buffer can be
        // filled by several buildings in turn; the return value counts quads.
        ASSERT_EQ(house->GetDecalQuads(cursor), 1);
        // One quad is four vertices of six floats. The caller has to bring that much room for each
        // decal.
        EXPECT_EQ(cursor - out.data(), 24);
        // The vertices go in the order of a triangle strip, u changing first and then v, in step
        // with the corners listed above.
        const float uv[4][2] = {{0.25f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1.0f}, {0.5f, 1.0f}};
        for (int v = 0; v < 4; ++v) {
            EXPECT_NEAR(out[v * 6 + 0], c.corners[v][0], 1e-5f) << v;
            // The building stands at height 1, but the quad is written at height 0.
            EXPECT_EQ(out[v * 6 + 1], 0.0f);
            EXPECT_NEAR(out[v * 6 + 2], c.corners[v][1], 1e-5f) << v;
            EXPECT_EQ(out[v * 6 + 4], uv[v][0]);
            EXPECT_EQ(out[v * 6 + 5], uv[v][1]);
        }
    }
    // A stage without decals writes nothing.
    house->SetConstructionStage(1.0f);
    float  none[6] = {};
    float* cursor = none;
    EXPECT_EQ(house->GetDecalQuads(cursor), 0);
    EXPECT_EQ(cursor, none);
}

TEST_F(BuildingDrawing, FlushingDropsTheDrawnMeshesButRefusesWhileRenderObjectsAreLocked) {
    auto house = MakeHouse(1.0f);
    // The lock has to be refused before anything is dropped: after the exception the building mesh
    // must still be there.
    app.SetRenderObjectsLocked(true);
    try {
        house->FlushMeshes();
        // Reached only if FlushMeshes did not throw; otherwise control goes straight to the
        // handler.
        ADD_FAILURE() << "flushed while locked";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Not allowed to flush meshes while render objects are locked.");
    }
    EXPECT_NE(house->GetMeshInstance(0), nullptr);
    // The lock is not released by the exception, so the flush that should succeed needs it taken
    // off first.
    app.SetRenderObjectsLocked(false);
    EXPECT_EQ(house->FlushMeshes(), 1);
    EXPECT_EQ(house->GetMeshInstance(0), nullptr);
    EXPECT_EQ(house->GetMeshInstance(1), nullptr);
    EXPECT_EQ(house->GetFlagEntity(), nullptr);
    EXPECT_EQ(house->GetFlagSkeleton(), nullptr);
    // Ruins and scaffold stay for the next time the building comes into view.
    EXPECT_NE(house->GetMeshInstance(2), nullptr);
    EXPECT_NE(house->GetMeshInstance(3), nullptr);
    // The extents and heights fall back to the block radius without the building mesh.
    EXPECT_EQ(house->GetMeshExtent(), 2.0f);
    EXPECT_EQ(house->GetMeshTopHeight(), 2.0f);
    // Makes the dropped meshes again, after which the sizes come from the mesh and no longer from
    // the fallback.
    house->CreateMeshes(nullptr);
    EXPECT_EQ(house->GetMeshExtent(), 34.0f);  // the crate reaches x = 34 and z = -3
    // The top height is 2 with and without the mesh, so it is the extent, 2 against 34, that shows
    // where the sizes come from.
    EXPECT_EQ(house->GetMeshTopHeight(), 2.0f);
    EXPECT_EQ(house->GetMarkerHeight(), 2.0f);
}

// A city whose walls, towers and parts a test lays out by hand.
struct DrawnCity : KVCity {
    // As with DrawnBuilding, the virtual base has to be constructed by the most derived class.
    explicit DrawnCity(RV3App* app) : KVWorldObject(app), KVCity(app) {}
    // Fills the city's caches without building them from an outline. The function make is called
    // once per tower and must return a new object each time, since the city owns them one by one.
    void Lay(float walls, std::size_t towers, std::size_t pieces, std::unique_ptr<RV3EntityBase> (*make)(void*),
             void* maker) {
        m_walls = walls;
        m_towerObjects.clear();
        // Sized before the loop, which writes into it. Tower i's object and transform share the
        // index i, so both vectors must keep the same length.
        m_towerTransforms.assign(towers, gfx9::D3DXMATRIX{});
        for (std::size_t i = 0; i < towers; ++i) {
            m_towerObjects.push_back(make(maker));
            // Puts each tower at x = its index, so that a draw record can be traced back to its
            // tower.
            m_towerTransforms[i]._41 = static_cast<float>(i);
        }
        // Wall pieces get a transform only; the scaffold meshes drawn at them come from the view.
        m_wallPieceTransforms.assign(pieces, gfx9::D3DXMATRIX{});
        // The laid walls are the city's caches: entering the close view keeps them.
        m_cached = true;
    }
    // Changes the building progress and nothing else, so the towers and pieces laid before stay.
    void SetWalls(float walls) { m_walls = walls; }
    void SetRadius(float radius) { m_radius = radius; }
    // The index is not checked, so Lay must have made more than i towers first.
    void PlaceTower(std::size_t i, const gfx9::D3DXMATRIX& placed) { m_towerTransforms[i] = placed; }
};

class CityDrawing : public BuildingDrawing {
protected:
    CityDrawing() {
        // Two separate instances of the same mesh, so a test can tell by address which of the two
        // was chosen.
        for (auto& mesh : scaffolds) mesh = Make(*Find("shadowcrate"));
        miniatures[0] = Make(*Find("shadowcrate"));
        miniatures[1] = Make(*Find("shadowcrate"));
        // The view gets bare pointers; the meshes stay owned by this fixture.
        list.GetView().wallScaffolds = {scaffolds[0].get(), scaffolds[1].get()};
        list.GetView().cityMiniatures = {miniatures[0].get(), miniatures[1].get()};
    }
    // Static, because Lay takes a plain function pointer; the fixture comes along as the void
    // pointer, so the maker passed to Lay has to be the test itself.
    static std::unique_ptr<RV3EntityBase> Crate(void* test) {
        return static_cast<CityDrawing*>(test)->Make(*static_cast<CityDrawing*>(test)->Find("shadowcrate"));
    }
    // The ID is fixed at 601, so a test calls this once. AddPart refers to the city by that
    // number, and the choice of scaffolds depends on its being odd.
    DrawnCity& AddCity() {
        DrawnCity& city = world.Add(new DrawnCity(&app), 601);
        city.SetOwnFaction(1);
        // The map point (30, 40) is x = 40, z = 30 in the world, as the matrix checks below
        // expect.
        city.SetPosition(RV3Vector(30.0f, 40.0f));
        city.SetFogFlags(false, true);
        return city;
    }
    // A house standing in the city, in its view.
    KVEntityBuilding& AddPart(DrawnCity& city, uint32_t id) {
        // The world takes over the house, which comes with its meshes made and in the close view.
        // The city must already be there, and the ID must be new.
        DrawnBuilding& part = world.Add(MakeHouse(1.0f).release(), id);
        // The tie is made in both directions: the part knows its container, and the city's list
        // below lets the city draw the part.
        part.SetContainerRef(world.Ref(601));
        city.GetBuildings().push_back(KVCity::BuildingRef(world.Ref(id)));
        return part;
    }
    // Leaves owner alone, so unlike Layer it can read a layer that mixes the city's pieces with
    // its buildings.
    std::vector<RV3EntityMesh*> Meshes(int32_t layer) const {
        std::vector<RV3EntityMesh*> out;
        for (const KVRenderList::Entry& entry : list.GetLayer(layer)) out.push_back(entry.mesh);
        return out;
    }
    std::array<std::unique_ptr<RV3EntityObjectMesh>, 2> scaffolds;
    std::array<std::unique_ptr<RV3EntityObjectMesh>, 2> miniatures;
};

TEST_F(CityDrawing, TheCloseViewShowsTowersScaffoldsAndPartsWhileTheWallsAreBuilt) {
    DrawnCity& city = AddCity();
    // Half-built walls with two towers and three pieces: 2 + 3 entries from the city and 1 from
    // the part make the six below.
    city.Lay(0.5f, 2, 3, &CityDrawing::Crate, this);
    KVEntityBuilding& part = AddPart(city, 602);
    InView(city, 1);
    InView(part, 1);  // the city handed its view to the part before it took the close view
    city.GetRenderObjects(list);
    const std::vector<RV3EntityMesh*> colour = Meshes(33);
    // Two towers, a scaffold per wall piece (alternating by piece and city ID), then the part.
    ASSERT_EQ(colour.size(), 6u);
    EXPECT_EQ(colour[0], dynamic_cast<RV3EntityMesh*>(city.GetTowerObjects()[0].get()));
    EXPECT_EQ(colour[1], dynamic_cast<RV3EntityMesh*>(city.GetTowerObjects()[1].get()));
    // The parity of piece x city ID picks the scaffold: 0, 601 and 1202 give the first, the second
    // and the first again. With an even ID the same one would stand everywhere.
    EXPECT_EQ(colour[2], scaffolds[0].get());  // piece 0
    EXPECT_EQ(colour[3], scaffolds[1].get());  // 1 x 601 is odd
    EXPECT_EQ(colour[4], scaffolds[0].get());
    // The part was not asked for its objects itself; the city passed the list on to it.
    EXPECT_EQ(colour[5], dynamic_cast<RV3EntityMesh*>(part.GetMeshInstance(0)));
    for (int32_t shadow : {21, 22}) EXPECT_EQ(Meshes(shadow).size(), 6u);
    // The first five are the city's own and carry a PartDraw record. The sixth is a building's
    // entry with a different record, so the loop and the cast below stop short of it.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(list.GetLayer(33)[i].draw, &KVCity::DrawMeshPart);
    const auto* tower = static_cast<const KVCity::PartDraw*>(list.GetLayer(33)[1].owner);
    EXPECT_TRUE(tower->hasMatrix);
    // The 1 that Lay gave the second tower, so each tower's entry has its own matrix.
    EXPECT_EQ(tower->matrix._41, 1.0f);

    // Whole walls need no scaffolds; the strategic view shows none of it.
    list.Clear();
    city.SetWalls(1.0f);
    city.GetRenderObjects(list);
    // Two towers and the part remain; the wall pieces still have their transforms, but at walls
    // 1.0 they get no scaffold.
    EXPECT_EQ(Meshes(33).size(), 3u);
    list.Clear();
    InView(city, 2);
    list.GetView().blend = 1.0f;
    city.GetRenderObjects(list);
    EXPECT_TRUE(list.GetLayer(33).empty());
}

TEST_F(CityDrawing, TheStrategicViewShowsTheMiniatureOfTheWallsInTheFactionColours) {
    DrawnCity& city = AddCity();
    InView(city, 2);
    list.GetView().blend = 0.75f;
    struct Case {
        float          walls;
        bool           discovered;
        float          zoom;
        RV3EntityMesh* miniature;  // null: nothing drawn
    };
    // Unfinished walls take the first miniature, whole walls the second. An undiscovered city
    // still shows at zoom 0.5 but no longer at 1.0, while a discovered one shows even at 2.0.
    const Case cases[] = {{0.5f, true, 2.0f, miniatures[0].get()},
                          {1.0f, true, 2.0f, miniatures[1].get()},
                          {1.0f, false, 0.5f, miniatures[1].get()},  // unknown but close enough
                          {1.0f, false, 1.0f, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walls * 10 + c.discovered + c.zoom * 100);
        list.Clear();
        city.SetWalls(c.walls);
        city.SetFogFlags(false, c.discovered);
        list.GetView().zoom = c.zoom;
        city.GetRenderObjects(list);
        if (!c.miniature) {
            EXPECT_TRUE(list.GetLayer(23).empty());
            continue;
        }
        for (int32_t layer : {23, 24}) {
            ASSERT_EQ(list.GetLayer(layer).size(), 1u);
            const KVRenderList::Entry& entry = list.GetLayer(layer)[0];
            EXPECT_EQ(entry.mesh, c.miniature);
            const auto* record = static_cast<const KVCmdObject::ResourceChipRecord*>(entry.owner);
            EXPECT_EQ(record->colour, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.5f}));
            EXPECT_EQ(record->chipMatrix[12], 40.0f);
            EXPECT_EQ(record->chipMatrix[14], 30.0f);
        }
    }
}

// The object shaders light by object-space normals: a face must take the sun as it stands in the
// world, whichever way its tower or building is turned.
TEST_F(CityDrawing, TowersAndBuildingsAtAHeadingTakeTheSunOnTheFacesTurnedTowardsIt) {
    AddShader("lit.shd", "<shader><method><vertexstream>"
                         "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
                         "</vertexstream><pass><vertexshader language=\"glsl\" version=\"glsl330\">void main() {}</vertexshader>"
                         "<vertexconstant>ObjLightDir</vertexconstant></pass></method></shader>");
    RV3Shader& shader = Loaded("lit.shd");
    // Guards the set-up: the shader must list "ObjLightDir" for the comparison below to mean
    // anything.
    ASSERT_TRUE(shader.UsesParam("ObjLightDir"));
    // The fourth value is 0 because this is a direction, which must not pick up the translation of
    // a matrix.
    const float sun[4] = {0.4556f, 0.75f, -0.4556f, 0.0f};
    SetShaderVectorParam("LightDir", sun, shaders.Params());
    // How much of the sun a face of the drawn mesh with this object-space normal takes: as the
    // shader sees it, and as the face stands in the world.
    const auto check = [&](const KVRenderList::Entry& entry, const std::string& what) {
        // The callback sets both "ObjLightDir" and the mesh's world matrix, so it has to run
        // before either is read.
        entry.draw(entry.owner, entry.mesh, &shader, entry.params);
        const std::array<float, 4> turned = Vector("ObjLightDir");
        const gfx9::D3DXMATRIX& w = entry.mesh->worldMatrix;
        const float normals[3][3] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
        for (const auto& n : normals) {
            const float seen = n[0] * turned[0] + n[1] * turned[1] + n[2] * turned[2];
            float world[3];
            // A row vector times the upper three rows of the matrix. The translation row is left
            // out because a normal has no place.
            for (int c = 0; c < 3; ++c) world[c] = n[0] * w.m[0][c] + n[1] * w.m[1][c] + n[2] * w.m[2][c];
            const float taken = world[0] * sun[0] + world[1] * sun[1] + world[2] * sun[2];
            EXPECT_NEAR(seen, taken, 1e-4f) << what << ", normal " << n[0] << " " << n[1] << " " << n[2];
        }
    };
    DrawnCity& city = AddCity();
    // One tower, no pieces and whole walls, so the first entry of layer 33 is the tower.
    city.Lay(1.0f, 1, 0, &CityDrawing::Crate, this);
    InView(city, 1);
    for (const float heading : {0.6f, 1.5708f, 2.5f, -2.0f}) {
        const std::string at = "heading " + std::to_string(heading);
        gfx9::D3DXMATRIX placed;
        const gfx9::D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        gfx9::D3DXMatrixRotationAxis(&placed, &up, heading);
        // Set after the rotation, because D3DXMatrixRotationAxis fills the whole matrix and would
        // wipe the translation.
        placed._41 = 40.0f;
        placed._43 = 30.0f;
        city.PlaceTower(0, placed);
        list.Clear();
        city.GetRenderObjects(list);
        ASSERT_FALSE(list.GetLayer(33).empty()) << at;
        check(list.GetLayer(33)[0], "tower, " + at);

        // Built outside the city and drawn by itself, so the list is cleared first and the entry
        // checked is the building's own.
        auto house = MakeHouse(1.0f);
        house->SetPlacement(10.0f, 20.0f, 1.0f, heading);
        list.Clear();
        house->GetRenderObjects(list);
        ASSERT_FALSE(list.GetLayer(33).empty()) << at;
        check(list.GetLayer(33).back(), "building, " + at);
    }
}

TEST(CityCargoMarkers, TheCountGrowsSlowerThanTheCargo) {
    const struct {
        // From 100 to 1000 the cargo grows tenfold but the markers only about sixfold, from 26 to
        // 155. No cargo still gives 6, and a million gives 0, so a caller has to cope with an
        // empty result.
        float    amount;
        uint32_t count;
    } cases[] = {{0.0f, 6}, {100.0f, 26}, {1000.0f, 155}, {1e6f, 0}};
    for (const auto& c : cases) EXPECT_EQ(KVCity::CargoMarkerCount(c.amount), c.count) << c.amount;
}

// The points a ribbon runs through: the middles of its vertex pairs, in map coordinates.
std::vector<RV3Vector> RibbonMiddles(const KVPathMesh& mesh) {
    std::vector<RV3Vector> out;
    if (!mesh.GetVertexBuffer() || mesh.GetPrimitiveCount() <= 0) return out;
    void* data = nullptr;
    gfx9::VertexBuffer* buffer = mesh.GetVertexBuffer()->GetBuffer();
    if (buffer->Lock(0, 0, &data, gfx9::D3DLOCK_READONLY) != gfx9::D3D_OK) return out;
    // A triangle strip of n triangles has n + 2 vertices: 8 triangles give 10 vertices and so 5
    // middles.
    std::vector<KVPathMeshVertex> v(static_cast<std::size_t>(mesh.GetPrimitiveCount()) + 2);
    // Copied out while the buffer is locked, since the pointer is not valid after Unlock.
    std::memcpy(v.data(), data, v.size() * sizeof(KVPathMeshVertex));
    buffer->Unlock();
    // Steps over whole pairs; an odd vertex at the end would be left out. World z becomes the
    // first map coordinate and x the second.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        out.emplace_back((v[i].z + v[i + 1].z) / 2.0f, (v[i].x + v[i + 1].x) / 2.0f);
    return out;
}

// A fort: the plain building that is also of the fort kind.
struct DrawnFort : DrawnBuilding {
    using DrawnBuilding::DrawnBuilding;
    // Adds the fort kind to those the building already has; other codes are still answered by the
    // base.
    bool IsKindOf(int code) const override { return code == kTypeFort || DrawnBuilding::IsKindOf(code); }
};

TEST_F(CityDrawing, TheSelectionRingCirclesTheCityJustInsideItsReach) {
    DrawnCity& city = AddCity();
    city.SetRadius(6.0f);
    city.BuildRangeRing();
    KVPathMesh* ring = city.GetRangeRingMesh();
    ASSERT_NE(ring, nullptr);
    const std::vector<RV3Vector> middles = RibbonMiddles(*ring);
    // Keeps the loop below from passing on an empty ring.
    ASSERT_GT(middles.size(), 8u);
    for (const RV3Vector& at : middles) EXPECT_NEAR(std::sqrt(at.DistanceSquared(RV3Vector(30.0f, 40.0f))), 15.75f, 0.03f);
    // Building again must keep the ring it has, not put a new one in its place, so pointers handed
    // out before stay good.
    city.BuildRangeRing();
    EXPECT_EQ(city.GetRangeRingMesh(), ring) << "built once";
}

TEST_F(BuildingDrawing, OnlyBuffingBuildingsFarmsAndFortsGetAnOutlineRing) {
    auto house = MakeHouse(1.0f);
    house->BuildRangeRing();
    EXPECT_EQ(house->GetRangeRingMesh(), nullptr) << "a plain building shows no ring";

    // The fort gets a place and a stage but no meshes; the ring needs neither them nor a view.
    DrawnFort fort(&app, House());
    fort.SetPlacement(10.0f, 20.0f, 1.0f, 0.0f);
    fort.SetConstructionStage(1.0f);
    fort.BuildRangeRing();
    ASSERT_NE(fort.GetRangeRingMesh(), nullptr);
    // The ring's middle runs a quarter unit inside the block radius plus the interaction radius.
    const float reach = House()->GetBlockRadius() + fort.GetInteractionRadius() - 0.25f;
    for (const RV3Vector& at : RibbonMiddles(*fort.GetRangeRingMesh()))
        EXPECT_NEAR(std::sqrt(at.DistanceSquared(RV3Vector(10.0f, 20.0f))), reach, 0.03f);
    EXPECT_EQ(fort.FlushMeshes(), 1);
    EXPECT_EQ(fort.GetRangeRingMesh(), nullptr) << "flushing drops the ring with the meshes";

    // A stage with an area buff rings the buff's reach, whatever the kind.
    House()->GetStages()[0]->buffs.push_back({3, 12.5f});
    house->SetConstructionStage(1.0f);
    house->BuildRangeRing();
    ASSERT_NE(house->GetRangeRingMesh(), nullptr);
    // Here the middle runs at 12.0, half a unit inside the buff's 12.5, not a quarter as for the
    // fort.
    for (const RV3Vector& at : RibbonMiddles(*house->GetRangeRingMesh()))
        EXPECT_NEAR(std::sqrt(at.DistanceSquared(RV3Vector(10.0f, 20.0f))), 12.0f, 0.03f);
    House()->GetStages()[0]->buffs.clear();
}

TEST_F(CityDrawing, LeavingTheCloseViewDropsTheCachesOfWallsTowersAndParts) {
    DrawnCity& city = AddCity();
    city.Lay(1.0f, 2, 2, &CityDrawing::Crate, this);
    KVEntityBuilding& part = AddPart(city, 602);
    InView(city, 1);
    ASSERT_TRUE(city.IsCached());
    ASSERT_NE(part.GetMeshInstance(0), nullptr);

    // The change of view is enough to drop the caches; the test makes no call to release them
    // before checking.
    InView(city, 2);  // the strategic view
    EXPECT_FALSE(city.IsCached());
    EXPECT_TRUE(city.GetTowerObjects().empty());
    EXPECT_EQ(city.GetWallLoft(), nullptr);
    EXPECT_EQ(part.GetMeshInstance(0), nullptr) << "the parts drop theirs";
    // A second release finds nothing and still returns 1, so callers need not ask first whether
    // anything is cached.
    EXPECT_EQ(city.ReleaseRenderCaches(), 1) << "nothing left to drop is no error";

    // Coming back builds them again.
    InView(city, 1);
    // Lay is not called again, so this time the flag was set by the city building its caches
    // itself.
    EXPECT_TRUE(city.IsCached());
}

TEST_F(CityDrawing, GroundDecalsComeFromThePartsThatAreNoTradeNodes) {
    auto decal = std::make_unique<KVBuildingDecal>();
    decal->size = 1.0f;
    // Record 0 is the one the parts show, as MakeHouse puts them at stage 1.0. It sits in the
    // shared type, so both parts get the decal.
    House()->GetStages()[0]->terrainDecals.push_back(std::move(decal));
    DrawnCity& city = AddCity();
    AddPart(city, 602);
    AddPart(city, 603);
    std::array<float, 72> out{};
    float* cursor = out.data();
    EXPECT_EQ(city.WriteGroundDecals(cursor), 2);
    // Two quads of 24 floats, written one after the other by handing the same cursor from part to
    // part.
    EXPECT_EQ(cursor - out.data(), 48);
    House()->GetStages()[0]->terrainDecals.clear();
    // Wound back so that the second call starts at the front of the buffer again.
    cursor = out.data();
    EXPECT_EQ(city.WriteGroundDecals(cursor), 0);
}

// The world scene as captions read it: a fixed camera and the strategy map's blend.
struct CaptionView : kvworldtest::StandInView {
    CaptionView() {
        fixed.SetAspectRatio(1.0f);
        fixed.MoveBy(1.0f, gfx9::D3DXVECTOR3(40.0f, 20.0f, 0.0f));
        // Looks at the world point of the city's map point (30, 40), so a city there is in the
        // middle of the picture from left to right.
        fixed.LookAt(gfx9::D3DXVECTOR3(40.0f, 0.0f, 30.0f));
        const gfx9::D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        // Comes after the move and the look, whose result the matrices have to take in.
        fixed.UpdateMatrices(&up);
        // Points at a member of the same object, so a CaptionView must stay where it was made and
        // not be copied.
        camera = &fixed;
        cameraPosition = RV3Vector3D(40.0f, 20.0f, 0.0f);
    }
    RV3Camera fixed{nullptr};
};

TEST_F(CityDrawing, CaptionsStandOverTheWallsOrBesideTheMiniatureAndAreCentredOnTheCity) {
    CaptionView view;
    // The game keeps a bare pointer to a local, so it is cleared at the end of the test, before
    // the view is gone. The checks in between are EXPECTs, which do not leave the test early.
    game.SetWorldView(&view);
    RV3EntityGUIWindow window(nullptr);
    window.SetRect(0.0f, 0.0f, 1.6f, 1.0f);
    const RV3Vector box(0.2f, 0.1f);
    DrawnCity& city = AddCity();  // at (30, 40), straight ahead of the camera
    using Point = KVCity::OutlinePoint;
    // A square of walls reaching 4 to each side of the city, with one corner raised to 3 so that
    // the highest and the lowest wall differ.
    city.SetOutline({Point{-4.0f, -4.0f, 0.0f, false}, Point{4.0f, -4.0f, 0.0f, false}, Point{4.0f, 4.0f, 3.0f, false},
                     Point{-4.0f, 4.0f, 0.0f, false}});

    RV3Vector over, foot, point;
    // The first flag asks for the place at the foot instead of above, the second keeps the box on
    // the screen. The result is the box's corner, so its middle lies half a box further; the last
    // argument may be null.
    city.GetScreenAnchor(over, &window, false, false, box, &point);
    city.GetScreenAnchor(foot, &window, true, false, box, nullptr);
    EXPECT_NEAR(over.x + box.x / 2.0f, point.x, 1e-4f) << "centred on the mean of the walls";
    // The window's y runs up the screen.
    EXPECT_GT(over.y + box.y, foot.y) << "over the highest wall, not at the foot of the lowest";

    // The strategy map shows the miniature: one point beside it.
    view.blend = 1.0f;
    RV3Vector beside;
    city.GetScreenAnchor(beside, &window, false, false, box, nullptr);
    EXPECT_NE(beside.y, over.y);

    // Far to the side the caption leaves the screen unless it is kept on it.
    view.blend = 0.0f;
    // Moves the city to world x = 0, which is 40 to the side of the line the camera looks along.
    // The blend has to be back at 0 first, or the caption would be that of the miniature.
    city.SetPosition(RV3Vector(30.0f, 0.0f));
    RV3Vector free, kept;
    city.GetScreenAnchor(free, &window, false, false, box, nullptr);
    city.GetScreenAnchor(kept, &window, false, true, box, nullptr);
    EXPECT_LT(free.x, 0.0f);
    // The caption is moved just as far as the window's edge, where its left side is at 0.
    EXPECT_FLOAT_EQ(kept.x, 0.0f);
    game.SetWorldView(nullptr);
}

TEST_F(BuildingDrawing, ABuildingsCaptionStandsOverItsRoofOrAtItsFoot) {
    CaptionView view;
    game.SetWorldView(&view);
    RV3EntityGUIWindow window(nullptr);
    window.SetRect(0.0f, 0.0f, 1.6f, 1.0f);
    const RV3Vector box(0.2f, 0.1f);
    auto house = MakeHouse(1.0f);
    // Moves the house from its usual place to the point the camera looks at, so that over and
    // point lie on one vertical line.
    house->SetPlacement(30.0f, 40.0f, 1.0f, 0.0f);  // straight ahead of the camera
    RV3Vector over, foot, point;
    house->GetScreenAnchor(over, &window, false, false, box, &point);
    house->GetScreenAnchor(foot, &window, true, false, box, nullptr);
    EXPECT_NEAR(over.x + box.x / 2.0f, point.x, 1e-3f) << "seen head-on, over the building";
    // The window's y runs up the screen.
    EXPECT_GT(over.y + box.y, point.y) << "above the roof";
    // Checked without the box's height: the corner itself lies lower on the screen than the
    // building's point.
    EXPECT_LT(foot.y, point.y) << "in front of its foot, toward the camera";

    house->SetPlacement(30.0f, 0.0f, 1.0f, 0.0f);
    RV3Vector free, kept;
    house->GetScreenAnchor(free, &window, true, false, box, nullptr);
    // The same place at the foot as before, now held on the screen, so the edge rule works for
    // this position too.
    house->GetScreenAnchor(kept, &window, true, true, box, nullptr);
    EXPECT_LT(free.x, 0.0f);
    EXPECT_FLOAT_EQ(kept.x, 0.0f);
    // The local view is about to go out of scope while the game, a member of the fixture, lives
    // on.
    game.SetWorldView(nullptr);
}

}  // namespace buildingdrawingtest
