// What cargo piles and resource chips hand the world scene's render list:
// layers, draw ranges and chip records as data, on the null device; the
// fire and smoke systems of a burning pile; and the game's new piles.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../rv3/3d/mesh/RV3EntityObjectMeshTestSupport.h"
#include "game/app/KVEntityClasses.h"
#include "game/session/KVGame.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/world/KVRenderList.h"
#include "platform/CrtRand.h"

namespace pilegraphicstest {

using State = KVEntityCargoPile::State;
using Range = std::array<float, 3>;

// The shader has a single method with one empty pass, and its vertex stream declares a three-float
// position and a two-float texture coordinate. The draw tests count draw calls, not pixels, so it
// needs nothing more.
constexpr const char* kPlainShader =
    "<shader><method><vertexstream>"
    "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
    "<vertexelement type=\"stringlist\">texcoord,texcoord,float2</vertexelement>"
    "</vertexstream><pass></pass></method></shader>";

// A pile a test puts into a state of its stack directly.
struct StagedPile : KVEntityCargoPile {
    // KVWorldObject is a virtual base of the pile, so the most derived class has to construct it
    // here. The language skips the initialisation KVEntityCargoPile would give it.
    StagedPile(KVEntityCargoPileType* type, RV3App* app) : KVWorldObject(app), KVEntityCargoPile(type, app) {}
    // Writes the protected stack fields straight away, so no time has to pass and GetRenderObjects
    // sees exactly this state, count and scale.
    void Stage(State state, uint32_t shown, float scale) {
        m_state = state;
        m_shownItems = shown;
        m_itemScale = scale;
    }
};

// The "shadowcrate" mesh (four parts) as the piles' items, the particle types
// a burning pile makes, and pile types with and without shadow volumes.
class PileGraphics : public ObjectMeshTest {
protected:
    // The entity classes are registered before the first Load, whose markup names its class by
    // string, and the crate mesh is made before the pile types that refer to it.
    PileGraphics() {
        RegisterGameEntityClasses(entities);
        ShadowCrate();
        Load("<entity><class>fireparticles</class><type>brazierfireparticles</type></entity>");
        Load("<entity><class>smokeparticles</class><type>smokeparticles</type></entity>");
        Load("<entity><class>cargopile</class><type>supplypile</type>"
             "<meshent type=\"stringlist\">objectmesh, shadowcrate</meshent></entity>");
        // Differs from supplypile by its cargo type and by switching shadow volumes off.
        // supplypile sets neither key, so it stands for the defaults.
        Load("<entity><class>cargopile</class><type>orepile</type><cargotype>ore</cargotype><drawshadowvolume>0</drawshadowvolume>"
             "<meshent type=\"stringlist\">objectmesh, shadowcrate</meshent></entity>");
    }
    // Loads the first child of the parsed text and ignores further ones, so a call defines one
    // entity type. The text must hold at least one element, since front() of an empty list is
    // undefined. A failed load is reported with its markup and the test carries on.
    void Load(const std::string& text) {
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        EXPECT_TRUE(entities.LoadEntityType(root.Children().front().get(), false)) << text;
    }
    // Gives null when the type found is not a cargo pile type.
    KVEntityCargoPileType* Type(const std::string& name) {
        return dynamic_cast<KVEntityCargoPileType*>(
            entities.FindEntityType("cargopile", name, KVEntityCargoPileType::kClassId));
    }
    // A range is item scale, first item and last item, both ends included: {0.25, 2, 2} is the
    // third item alone at quarter size. The order of the layer's entries is kept, so a comparison
    // also checks the order of draws.
    static std::vector<Range> Ranges(const KVRenderList& list, int32_t layer) {
        std::vector<Range> ranges;
        for (const KVRenderList::Entry& entry : list.GetLayer(layer)) ranges.push_back(entry.params);
        return ranges;
    }
    // UpdateParticles drops its systems for a pile whose draw state is cleared, so a test that
    // expects fire calls this first.
    static void ShowInView(KVWorldObject& object) {
        object.ClearDrawState();
        object.MarkDrawn(1);
        object.SetDrawState(1);
    }

    // Built after the inherited app it points to and destroyed before it.
    KVGame game{&app};
};

TEST_F(PileGraphics, TheStackDrawsFullItemsAndTheOneGrowingOrShrinking) {
    StagedPile pile(Type("supplypile"), &app);
    KVRenderList list;
    pile.GetRenderObjects(list);  // no mesh yet
    EXPECT_TRUE(list.GetLayer(33).empty());
    ASSERT_EQ(pile.EnsureMesh(nullptr), 1);
    ASSERT_NE(pile.GetItemMesh(), nullptr);

    struct Case {
        State              state;
        uint32_t           shown;
        std::vector<Range> items;    // layer 33
        std::vector<Range> shadows;  // layers 21 and 22 each
    };
    // In ItemAdded the shown count includes the growing item, so 3 shown means items 0 to 1 in
    // full and item 2 scaled. In ItemRemoved the count has already dropped, so 2 shown still draws
    // the shrinking item 2. The moving item casts no shadow. Idle draws the whole stack in one
    // range at the set scale, and Dead draws nothing even with 3 shown.
    const Case cases[] = {
        {State::ItemAdded, 1, {{0.25f, 0, 0}}, {}},
        {State::ItemAdded, 3, {{1.0f, 0, 1}, {0.25f, 2, 2}}, {{1.0f, 0, 1}}},
        {State::ItemRemoved, 2, {{1.0f, 0, 1}, {0.25f, 2, 2}}, {{1.0f, 0, 1}}},
        {State::ItemRemoved, 0, {{0.25f, 0, 0}}, {}},
        {State::Idle, 3, {{0.25f, 0, 2}}, {{0.25f, 0, 2}}},
        {State::Vanishing, 0, {}, {}},
        {State::Dead, 3, {}, {}},
    };
    for (const Case& c : cases) {
        // Packs state and count into one number for the failure message; the counts stay below
        // ten, so they fill just the last digit.
        SCOPED_TRACE(static_cast<int>(c.state) * 10 + static_cast<int>(c.shown));
        // The list is reused from case to case, so without this the ranges of earlier cases could
        // be mixed in.
        list.Clear();
        pile.Stage(c.state, c.shown, 0.25f);
        pile.GetRenderObjects(list);
        EXPECT_EQ(Ranges(list, 33), c.items);
        EXPECT_EQ(Ranges(list, 21), c.shadows);
        EXPECT_EQ(Ranges(list, 22), c.shadows);
        for (const KVRenderList::Entry& entry : list.GetLayer(21)) EXPECT_EQ(entry.textureId, 0);
        for (const KVRenderList::Entry& entry : list.GetLayer(33)) {
            // The entry refers to the pile by plain pointer, so the pile has to outlive the list's
            // use.
            EXPECT_EQ(entry.owner, &pile);
            EXPECT_EQ(entry.mesh, pile.GetItemMesh());
        }
    }

    // Without shadow volumes a set is a single draw call.
    StagedPile plain(Type("orepile"), &app);
    plain.EnsureMesh(nullptr);
    plain.Stage(State::ItemAdded, 3, 0.5f);
    list.Clear();
    plain.GetRenderObjects(list);
    EXPECT_EQ(Ranges(list, 33), (std::vector<Range>{{1.0f, 0, 1}, {0.5f, 2, 2}}));
    EXPECT_TRUE(list.GetLayer(21).empty());
    EXPECT_TRUE(list.GetLayer(22).empty());
}

TEST_F(PileGraphics, DrawingARangeKeepsToThePartsTheMeshHas) {
    AddShader("pile.shd", kPlainShader);
    RV3Shader& shader = Loaded("pile.shd");
    StagedPile pile(Type("supplypile"), &app);
    // The shader is passed here because this test really draws; the tests that only inspect lists
    // or particles pass null.
    pile.EnsureMesh(&shader);
    RV3EntityObjectMesh* mesh = pile.GetItemMesh();
    ASSERT_NE(mesh, nullptr);
    // The mesh has parts 0 to 3. A last item of 9 is cut to 3, and a range wholly past the end, 5
    // to 5, becomes 3 to 3, so the last part is still drawn. A range inside the mesh stays as it
    // is.
    const struct {
        Range    range;
        uint32_t first, last;
    } cases[] = {{{1.0f, 0, 9}, 0, 3}, {{1.0f, 5, 5}, 3, 3}, {{0.5f, 1, 2}, 1, 2}};
    for (const auto& c : cases) {
        const std::size_t before = Log().Count("DrawIndexedPrimitive");
        KVEntityCargoPile::DrawItems(&pile, mesh, &shader, c.range);
        // The range is left behind on the mesh after the draw, which is how it can be checked
        // here.
        EXPECT_EQ(mesh->firstLayer, c.first);
        EXPECT_EQ(mesh->lastLayer, c.last);
        EXPECT_GT(Log().Count("DrawIndexedPrimitive"), before);
    }
}

TEST_F(PileGraphics, FireSystemsFollowTheFireAndSmokeRisesAboveHalf) {
    // A fixed seed makes any placement drawn from this generator the same on every run.
    plat::crt::srand(7);
    StagedPile pile(Type("supplypile"), &app);
    pile.SetPlacement(RV3Vector(30.0f, 40.0f), 2.0f);
    ShowInView(pile);
    pile.EnsureMesh(nullptr);

    struct Case {
        float       fire;
        std::size_t fires;
        std::size_t smoke;
    };
    // 0.5 keeps the smoke it has: once with a column, once without.
    const Case cases[] = {{0.9f, 5, 1}, {0.5f, 3, 1}, {0.4f, 2, 0}, {0.5f, 3, 0}, {0.0f, 0, 0}};
    // One pile goes through the rows in order, and the smoke result depends on that. 0.9 starts
    // the column, 0.5 leaves it, 0.4 ends it, and the second 0.5 does not start it again.
    // Reordering the rows would change the expected counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fire);
        pile.SetFire(c.fire);
        pile.UpdateParticles();
        EXPECT_EQ(pile.GetFireSystems().size(), c.fires);
        EXPECT_EQ(pile.GetSmokeSystems().size(), c.smoke);
    }
    // Fires stand around the pile within its items' mean ground extent, at its height.
    pile.SetFire(1.0f);
    pile.UpdateParticles();
    float bounds[6];
    pile.GetItemMesh()->GetBounds(bounds, false);
    // Averages the four absolute ground bounds and skips the two height values at 2 and 3. Bounds
    // of -1 to 1 and -2 to 2 would give a reach of 1.5.
    const float reach = (std::fabs(bounds[0]) + std::fabs(bounds[1]) + std::fabs(bounds[4]) + std::fabs(bounds[5])) / 4;
    for (const auto& fire : pile.GetFireSystems()) {
        // The map point is swapped on its way into the world: the second coordinate, 40, becomes x
        // and the first, 30, becomes z.
        EXPECT_LE(std::fabs(fire->worldMatrix(3, 0) - 40.0f), reach);
        EXPECT_EQ(fire->worldMatrix(3, 1), 2.0f);
        EXPECT_LE(std::fabs(fire->worldMatrix(3, 2) - 30.0f), reach);
    }
    ASSERT_EQ(pile.GetSmokeSystems().size(), 1u);
    // The smoke starts half a unit above the pile's height of 2, while the fires stand at that
    // height.
    EXPECT_EQ(pile.GetSmokeSystems()[0]->worldMatrix(3, 1), 2.5f);

    // Out of view everything goes.
    pile.ClearDrawState();
    pile.UpdateParticles();
    EXPECT_TRUE(pile.GetFireSystems().empty());
    EXPECT_TRUE(pile.GetSmokeSystems().empty());
}

TEST_F(PileGraphics, TheRenderCacheIsKeptOnlyInViewOnTheGroundOfAGameScene) {
    StagedPile pile(Type("supplypile"), &app);
    ShowInView(pile);
    pile.ReleaseRenderCache();  // the game has no game scene
    EXPECT_EQ(pile.GetItemMesh(), nullptr);

    pile.EnsureMesh(nullptr);
    pile.SetFire(0.9f);
    pile.UpdateParticles();
    ASSERT_EQ(pile.GetFireSystems().size(), 5u);
    // Releasing the mesh takes the fire and smoke with it, although the pile is still in view and
    // burning.
    EXPECT_EQ(pile.ReleaseMesh(), 1);
    EXPECT_EQ(pile.GetItemMesh(), nullptr);
    EXPECT_TRUE(pile.GetFireSystems().empty());
    EXPECT_TRUE(pile.GetSmokeSystems().empty());
}

TEST_F(PileGraphics, TheWorldMatrixTurnsByTheHeadingAndStandsAtTheMapPoint) {
    StagedPile pile(Type("supplypile"), &app);
    pile.SetPlacement(RV3Vector(3.0f, 5.0f), 1.5f);
    // A quarter turn in radians. The float is not exactly half of pi, so its cosine is not exactly
    // zero and the rotation terms are compared with a tolerance.
    pile.SetHeading(1.57079637f);
    pile.UpdateWorldMatrix();
    const std::array<float, 16>& m = pile.GetWorldMatrix();
    // (q, height, p), and the x axis turned onto -z.
    EXPECT_EQ(m[12], 5.0f);
    EXPECT_EQ(m[13], 1.5f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_NEAR(m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[2], -1.0f, 1e-6f);
    EXPECT_EQ(pile.GetTypeKey(), "supplypile");
}

TEST_F(PileGraphics, TheGameCreatesPilesOfTheCargoTypeInItsIndex) {
    auto supplies = game.CreateCargoPile(KVCmdObject::kCargoSupplies, 12.0f, true);
    ASSERT_TRUE(supplies.IsValid());
    EXPECT_EQ(supplies->GetTypeKey(), "supplypile");
    EXPECT_EQ(supplies->GetAmount(), 12.0f);
    EXPECT_TRUE(supplies->IsStacked());
    // Piles made by the game carry the transient bits in their ID, and the index finds them under
    // that full ID.
    EXPECT_NE(supplies->GetID() & KVWorldObject::kTransientIdOrMask, 0u);
    EXPECT_EQ(game.GetCargoPileIndex().FindById(supplies->GetID()).Get(), supplies.Get());

    auto ore = game.CreateCargoPile(KVCmdObject::kCargoOre, 3.0f, false);
    ASSERT_TRUE(ore.IsValid());
    EXPECT_EQ(ore->GetCargoType(), KVCmdObject::kCargoOre);
    EXPECT_FALSE(ore->IsStacked());
    EXPECT_NE(ore->GetID(), supplies->GetID());
    // No cargo type means no pile: the result is an invalid handle, so callers have to test it
    // before use.
    EXPECT_FALSE(game.CreateCargoPile(KVCmdObject::kCargoNone, 1.0f, false).IsValid());
    // Empties the index while the game and its app still exist, not during their teardown.
    game.GetCargoPileIndex().Clear();
}

// Resource chips, with a mesh entity of its own for each chip value.
class ResourceChips : public PileGraphics {
protected:
    ResourceChips() {
        for (uint32_t digit = 0; digit < 4; ++digit) {
            auto chip = Make(*Find("shadowcrate"));
            // The plain pointer is taken before the move, because the game owns the entity
            // afterwards. The array only borrows it, to recognise a chip by its mesh.
            chips[digit] = chip.get();
            game.SetResourceChipEntity(digit, std::move(chip));
        }
    }
    struct Chip {
        uint32_t value;
        float    x, y, z;
    };
    // The chips of layer 23 in order, and a check that layer 24 holds the same.
    std::vector<Chip> Chips(const KVRenderList& list) const {
        std::vector<Chip> out;
        const auto& first = list.GetLayer(23);
        const auto& second = list.GetLayer(24);
        EXPECT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            // In the chip layers the owner is a chip record, not the world object as in the pile
            // layers, so this cast holds for layers 23 and 24 alone.
            const auto* record = static_cast<const KVCmdObject::ResourceChipRecord*>(first[i].owner);
            EXPECT_NE(first[i].owner, second[i].owner);  // each entry its own record
            EXPECT_EQ(first[i].mesh, second[i].mesh);
            // Stays 0 for a mesh that belongs to no chip value, which then shows up in the value
            // and sum checks.
            uint32_t value = 0;
            for (uint32_t digit = 0; digit < 4; ++digit)
                if (first[i].mesh == chips[digit]) value = kValues[digit];
            out.push_back({value, record->chipMatrix[12], record->chipMatrix[13], record->chipMatrix[14]});
        }
        return out;
    }
    // Chip values per stack; a stack starts at the ground.
    static std::vector<std::vector<uint32_t>> Stacks(const std::vector<Chip>& chipList) {
        std::vector<std::vector<uint32_t>> stacks;
        for (const Chip& chip : chipList) {
            // The exact comparison works because a bottom chip is laid at height zero under the
            // identity matrix. The first chip in the list must be a bottom chip, or back() would
            // be called on an empty vector.
            if (chip.y == 0.0f) stacks.emplace_back();
            stacks.back().push_back(chip.value);
        }
        return stacks;
    }
    static std::vector<float> StackAngles(const std::vector<Chip>& chipList) {
        std::vector<float> angles;
        // Takes one angle per stack, from its bottom chip. Zero points along z and negative angles
        // lie towards negative x; distance from the centre has no influence.
        for (const Chip& chip : chipList)
            if (chip.y == 0.0f) angles.push_back(std::atan2(chip.x, chip.z));
        return angles;
    }
    // Lays the chips at radius 10 with diameter 1 and unit height 0.2, on an arc from first to
    // last in radians. The result holds copied values, so it stays valid after the local list is
    // gone.
    std::vector<Chip> Lay(KVCmdObject& object, uint32_t amount, float first, float last) {
        KVRenderList list;
        object.AddResourceChips(list, kIdentity, amount, first, last, 10.0f, {1.0f, 0.2f}, kIdentity,
                                {1.0f, 0.5f, 0.25f, 1.0f});
        return Chips(list);
    }

    static constexpr uint32_t kValues[4] = {1, 2, 5, 10};
    static constexpr std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    RV3EntityMesh* chips[4] = {};
};

TEST_F(ResourceChips, SevenIsOneStackOfFiveAndTwoAndNothingIsNothing) {
    KVEntityCargoPile object(Type("supplypile"), &app);
    object.SetID(3);
    const std::vector<Chip> seven = Lay(object, 7, -0.5f, 0.5f);
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(seven[0].value, 5u);
    EXPECT_EQ(seven[1].value, 2u);
    // Both on the first stack in the arc's middle, the 2 resting on the 5.
    for (const Chip& chip : seven) {
        EXPECT_NEAR(chip.x, 0.0f, 1e-5f);
        EXPECT_NEAR(chip.z, 10.0f, 1e-5f);
    }
    EXPECT_EQ(seven[0].y, 0.0f);
    // A chip's height grows with its value: the 5 is 5 * 0.2 = 1.0 high, and the next chip sits at
    // 0.945 of that, sunk slightly into it.
    EXPECT_FLOAT_EQ(seven[1].y, 5 * 0.2f * 0.945f);
    EXPECT_TRUE(Lay(object, 0, -0.5f, 0.5f).empty());

    // A chip's record carries the world matrix, the colour and the object.
    KVRenderList list;
    object.AddResourceChips(list, kIdentity, 1, 0.0f, 0.0f, 10.0f, {1.0f, 0.2f}, kIdentity, {1, 0.5f, 0.25f, 1});
    ASSERT_EQ(list.GetLayer(23).size(), 1u);
    const auto* record = static_cast<const KVCmdObject::ResourceChipRecord*>(list.GetLayer(23)[0].owner);
    EXPECT_EQ(record->object, &object);
    EXPECT_EQ(record->colour, (std::array<float, 4>{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(record->chipMatrix[0], 1.0f);   // scaled by the chip diameter
    EXPECT_EQ(record->chipMatrix[5], 0.2f);   // and height

    // Without every chip mesh nothing is laid.
    game.SetResourceChipEntity(2, nullptr);
    EXPECT_TRUE(Lay(object, 7, -0.5f, 0.5f).empty());
}

TEST_F(ResourceChips, StacksAlternateLeftAndRightAndTheirHeightsDependOnTheId) {
    KVEntityCargoPile first(Type("supplypile"), &app);
    first.SetID(10);
    KVEntityCargoPile fifth(Type("supplypile"), &app);
    fifth.SetID(5);
    // 100 on an arc of 2 radians: 70 on the first ring in four stacks.
    const std::vector<Chip> chipsA = Lay(first, 100, -1.0f, 1.0f);
    const std::vector<float> angles = StackAngles(chipsA);
    ASSERT_GE(angles.size(), 4u);
    // The first stack is in the middle, the second to the left, the third to the right and the
    // fourth further left than the second.
    EXPECT_NEAR(angles[0], 0.0f, 1e-5f);
    EXPECT_LT(angles[1], 0.0f);
    EXPECT_GT(angles[2], 0.0f);
    EXPECT_LT(angles[3], angles[1]);
    uint32_t total = 0;
    for (const Chip& chip : chipsA) total += chip.value;
    // Splitting over stacks and rings, with the jitter added, must neither lose nor add any of the
    // amount.
    EXPECT_EQ(total, 100u);

    const auto sum = [](const std::vector<uint32_t>& stack) {
        uint32_t s = 0;
        for (uint32_t v : stack) s += v;
        return s;
    };
    // The first stack holds 15 plus the jitter of the ID: 2 for ID 10, 1 for ID 5.
    EXPECT_EQ(Stacks(chipsA)[0], (std::vector<uint32_t>{10, 5, 2}));
    const std::vector<std::vector<uint32_t>> stacksB = Stacks(Lay(fifth, 100, -1.0f, 1.0f));
    EXPECT_EQ(sum(stacksB[0]), 16u);
    EXPECT_EQ(stacksB[0], (std::vector<uint32_t>{10, 5, 1}));

    // An arc too short for more than one stack: every ring has one.
    const std::vector<float> narrow = StackAngles(Lay(first, 100, 0.0f, 0.0f));
    for (float angle : narrow) EXPECT_NEAR(angle, 0.0f, 1e-5f);
}

TEST_F(ResourceChips, AChipDrawsItsMeshWithItsMatrix) {
    AddShader("chip.shd", kPlainShader);
    RV3Shader& shader = Loaded("chip.shd");
    // These meshes never go through EnsureMesh, so their resources are prepared for the shader
    // here, before the draw.
    for (RV3EntityMesh* chip : chips) chip->GetMeshType()->CacheResources(false, &shader);
    KVEntityCargoPile object(Type("supplypile"), &app);
    KVRenderList list;
    object.AddResourceChips(list, kIdentity, 5, 0.0f, 0.0f, 10.0f, {1.0f, 0.2f}, kIdentity, {1, 1, 1, 1});
    ASSERT_EQ(list.GetLayer(24).size(), 1u);
    const KVRenderList::Entry& entry = list.GetLayer(24)[0];
    const std::size_t before = Log().Count("DrawIndexedPrimitive");
    // Calls the entry's own draw function with the entry's own owner, mesh and range, so the test
    // needs no knowledge of which function draws a chip.
    entry.draw(entry.owner, entry.mesh, &shader, entry.params);
    EXPECT_GT(Log().Count("DrawIndexedPrimitive"), before);
}

}  // namespace pilegraphicstest
