/*
 * Checks terrain props from their type definitions to their behaviour in the world. PropFiles
 * turns short XML texts into entity types and makes props from them, which covers how keys are
 * parsed and what unknown values fall back to. The remaining tests build props directly, place
 * them by map record or SetPlacement, and call Think to advance fades and light sampling. Think
 * works from the world's clock, so a test sets the day or ages the prop before calling it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "StandInWorld.h"
#include "WorldEntityClasses.h"
#include "game/map/KVMapFile.h"
#include "game/world/KVSoundEvents.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

using namespace kvworldtest;

namespace {

// Prop definitions loaded through an entity manager with the world's classes.
class PropFiles {
public:
    PropFiles() { RegisterWorldEntityClasses(entities); }
    // The keys are pasted into the XML unescaped, so they must be well-formed elements themselves.
    void Load(const std::string& name, const std::string& keys) {
        const std::string text =
            "<entities><entity><class>terrainprop</class><type>" + name + "</type>" + keys + "</entity></entities>";
        RV3ConfigNode root(nullptr, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        // The outer loop visits the entities element and the inner one its entity definitions. The
        // nodes belong to root and are gone when this returns, so a loaded type cannot rely on
        // them later.
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
    }
    std::unique_ptr<KVEntityTerrainProp> Make(const std::string& name) {
        std::unique_ptr<RV3EntityBase> made = entities.CreateEntity("terrainprop", name, KVEntityTerrainPropType::kClassId);
        auto* prop = dynamic_cast<KVEntityTerrainProp*>(made.get());
        // Ownership moves only when the cast succeeds. Otherwise made still deletes the entity and
        // the caller gets null.
        if (prop) made.release();
        return std::unique_ptr<KVEntityTerrainProp>(prop);
    }
    RV3EntityManager entities;
};

}  // namespace

TEST(mapobj_props, TypesReadTheirKeysAndMakeProps) {
    PropFiles files;
    // The name is taken from the event table itself, so the index 3 expected below holds whatever
    // that entry is called.
    const std::string sound = GetSoundEventNames()[3];
    // The particles key appears twice, and each occurrence adds an entry in file order. An entry
    // lists class, type and then three offset numbers.
    files.Load("oak", "<spritesize type=\"stringlist\">2, 3</spritesize>"
                      "<spriteuvs type=\"stringlist\">0.1, 0.2, 0.3, 0.4</spriteuvs><shadowtype>VOLUME</shadowtype>"
                      "<grassdisplacementradius>1.5</grassdisplacementradius>"
                      "<grassdisplacementoffset type=\"stringlist\">0.25, -0.5</grassdisplacementoffset>"
                      "<sound>" + sound + "</sound>"
                      "<particles type=\"stringlist\">smokeparticles, chimney, 1, 2, 3</particles>"
                      "<particles type=\"stringlist\">fireparticles, hearth, 0, 0.5, 0</particles>");
    // An unknown sound name does not raise: the type loads and has no sound event. The shadow word
    // is lower case here and upper case in oak, and both are recognised.
    files.Load("rock", "<shadowtype>map</shadowtype><sound>no such sound</sound>");
    // An unknown shadow word gives no shadow, and a missing sound key gives the same result as an
    // unknown name.
    files.Load("stump", "<shadowtype>blob</shadowtype>");
    std::unique_ptr<KVEntityTerrainProp> oak = files.Make("oak");
    ASSERT_NE(oak, nullptr);
    const KVEntityTerrainPropType& type = *oak->GetPropType();
    EXPECT_TRUE(type.IsA(KVEntityTerrainPropType::kClassId));
    EXPECT_TRUE(type.IsA(KVEntityTerrainPropType::kUnknownClassId));
    EXPECT_FALSE(type.IsA(RV3MakeId("OBJM")));
    // These arrays are compared exactly, so parsing must yield the same floats as the literals.
    EXPECT_EQ(type.GetSpriteSize(), (std::array<float, 2>{2, 3}));
    EXPECT_EQ(type.GetSpriteUVs(), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FLOAT_EQ(type.GetGrassDisplacementRadius(), 1.5f);
    EXPECT_EQ(type.GetGrassDisplacementOffset(), (std::array<float, 2>{0.25f, -0.5f}));
    EXPECT_EQ(type.GetSound(), 3);
    ASSERT_EQ(type.GetParticles().size(), 2u);
    EXPECT_EQ(type.GetParticles()[0]->className, "smokeparticles");
    EXPECT_EQ(type.GetParticles()[1]->typeName, "hearth");
    EXPECT_EQ(type.GetParticles()[0]->offset, (std::array<float, 3>{1, 2, 3}));
    EXPECT_TRUE(oak->IsKindOf(KVWorldObject::kTypeTerrainProp));
    EXPECT_TRUE(oak->IsKindOf(KVWorldObject::kTypeAny));
    EXPECT_FALSE(oak->IsKindOf(KVWorldObject::kTypeCmdObject));

    const struct {
        const char* name;
        int32_t     shadow;
        int32_t     sound;
    } cases[] = {{"oak", KVEntityTerrainPropType::kVolumeShadow, 3},
                 {"rock", KVEntityTerrainPropType::kMapShadow, kNoSoundEvent},
                 {"stump", KVEntityTerrainPropType::kNoShadow, kNoSoundEvent}};
    for (const auto& c : cases) {
        std::unique_ptr<KVEntityTerrainProp> prop = files.Make(c.name);
        ASSERT_NE(prop, nullptr) << c.name;
        EXPECT_EQ(prop->GetPropType()->GetShadowType(), c.shadow) << c.name;
        EXPECT_EQ(prop->GetPropType()->GetSound(), c.sound) << c.name;
    }
}

// The map record's placement, with the ID and the render bits, survives a write.
TEST(mapobj_props, MapRecordsPlaceTheProp) {
    StandInWorld world;
    KVMapFile::Prop record;
    record.objectId = 0x80000007u;
    record.position = {3, 4};
    record.scale = {2, 1, 1};
    record.rotation = 0.5f;
    record.height = 6;
    record.renderFlag2 = true;
    KVEntityTerrainProp prop(&world.app);
    // hasId has not been touched yet and the ID is still taken, so a fresh record counts as having
    // one.
    prop.ReadMapRecord(record);
    EXPECT_EQ(prop.GetID(), 0x80000007u);
    EXPECT_FALSE(prop.HasStyleBit1());
    EXPECT_TRUE(prop.HasStyleBit2());
    // The map's second coordinate becomes x, the height y and the first coordinate z: (3, 4) at
    // height 6 gives (4, 6, 3).
    const RV3Vector3D at = prop.GetPosition3D(0, 0);
    EXPECT_EQ(at, RV3Vector3D(4, 6, 3));
    KVMapFile::Prop written;
    prop.WriteMapRecord(written);
    EXPECT_EQ(written.objectId, record.objectId);
    EXPECT_EQ(written.position, record.position);
    EXPECT_EQ(written.scale, record.scale);
    EXPECT_FLOAT_EQ(written.rotation, 0.5f);
    EXPECT_TRUE(written.renderFlag2);

    // A record without an ID leaves the one the loader allocated.
    KVEntityTerrainProp old(&world.app);
    old.AllocateID(KVWorldObject::kTransientIdAndMask, KVWorldObject::kTransientIdOrMask);
    const uint32_t allocated = old.GetID();
    record.hasId = false;
    old.ReadMapRecord(record);
    EXPECT_EQ(old.GetID(), allocated);
    EXPECT_NE(allocated & 0x80000000u, 0u);
}

TEST(mapobj_props, FadesStopAtTheirEndsAndHiddenPropsStayHidden) {
    StandInWorld world;
    // Opacity changes by 5 per calendar day, so a full fade takes 0.2 days. In the fourth case
    // 0.15 days would take 0.75 from 0.5; the result stops at 0 and the prop becomes hidden. The
    // fifth also ends at 0 opacity, but its state returns to shown.
    const struct {
        int32_t state;
        float   opacity;
        float   age;  // calendar days of the step
        float   opacityAfter;
        int32_t stateAfter;
    } cases[] = {
        {KVEntityTerrainProp::kFadingIn, 0.9f, 0.05f, 1.0f, KVEntityTerrainProp::kShown},  // 0.9 + 0.25 stops at 1
        {KVEntityTerrainProp::kFadingIn, 0.0f, 0.1f, 0.5f, KVEntityTerrainProp::kFadingIn},
        {KVEntityTerrainProp::kFadingOutHidden, 1.0f, 0.1f, 0.5f, KVEntityTerrainProp::kFadingOutHidden},
        {KVEntityTerrainProp::kFadingOutHidden, 0.5f, 0.15f, 0.0f, KVEntityTerrainProp::kHidden},
        {KVEntityTerrainProp::kFadingOutShown, 0.2f, 0.1f, 0.0f, KVEntityTerrainProp::kShown},
        {KVEntityTerrainProp::kHidden, 0.0f, 1.0f, 0.0f, KVEntityTerrainProp::kHidden},
    };
    for (const auto& c : cases) {
        KVEntityTerrainProp prop(&world.app);
        prop.SetFadeState(c.state);
        prop.SetOpacity(c.opacity);
        // The step's length comes from the clock, so the ageing has to precede Think.
        world.AgeBy(prop, c.age);
        prop.Think();
        EXPECT_NEAR(prop.GetOpacity(), c.opacityAfter, 1e-4f) << c.state << " from " << c.opacity;
        // A fade that ended stopped exactly at its end.
        if (c.stateAfter != c.state) {
            EXPECT_EQ(prop.GetOpacity(), c.opacityAfter) << c.state << " from " << c.opacity;
        }
        EXPECT_EQ(prop.GetFadeState(), c.stateAfter) << c.state << " from " << c.opacity;
        // Hidden depends on the state and not on the opacity: a prop that is still fading out, or
        // is shown at opacity 0, does not count.
        EXPECT_EQ(prop.IsHidden(), c.stateAfter == KVEntityTerrainProp::kHidden);
    }
}

// The ID staggers the samplings: a prop samples once the day plus its ID / 20000 is more than six
// days past its last sampling.
TEST(mapobj_props, LightSamplingIsStaggeredById) {
    StandInWorld world;
    // A new prop's last sampling is day 0. On day 5, ID 20000 gives 5 + 1 = 6, which is not more
    // than six, while 20001 gives 6.00005 and samples.
    world.SetGameDay(5.0f);
    const struct {
        uint32_t id;
        bool     samples;
    } cases[] = {{1, false}, {20000, false}, {20001, true}, {40000, true}, {130000, true}};
    for (const auto& c : cases) {
        KVEntityTerrainProp prop(&world.app);
        prop.SetID(c.id);
        prop.Think();
        // The stored time is the plain day, 5, without the ID's share.
        EXPECT_FLOAT_EQ(prop.GetLightSampleTime(), c.samples ? 5.0f : 0.0f) << c.id;
    }
}

TEST(mapobj_props, BoundsFrustumAndTransform) {
    // Placement, bounds, the frustum test and the transform work without an app.
    KVEntityTerrainProp prop(nullptr);
    prop.SetPlacement(RV3Vector(10, 20), {4, 2, 3}, static_cast<float>(M_PI / 2), 7);
    const RV3VRect bounds = prop.GetBounds();
    EXPECT_EQ(bounds, (RV3VRect{9.5f, 19.5f, 10.5f, 20.5f}));  // whatever the scale

    // Plane a x + b y + d: outside only beyond one unit behind.
    const RV3Vector3D inside[] = {{1, 0, -11}, {0, 1, -20.5f}};
    const RV3Vector3D outside[] = {{0, 1, 0}, {1, 0, -11.01f}};
    EXPECT_FALSE(prop.IsOutsideFrustum(inside, 2));
    // One failing plane is enough: the first gives 20, the second 10 - 11.01 = -1.01. With a count
    // of 1 the second is not looked at, so the next check finds the prop inside.
    EXPECT_TRUE(prop.IsOutsideFrustum(outside, 2));
    EXPECT_FALSE(prop.IsOutsideFrustum(outside, 1));

    // The matrix is built here from the placement, so it must be read after this call. Row 3 holds
    // the translation.
    prop.UpdateTransform();
    const gfx9::D3DXMATRIX& world = prop.GetWorldMatrix();
    EXPECT_FLOAT_EQ(world(3, 0), 20.0f);  // the map's second coordinate is the mesh's x
    EXPECT_FLOAT_EQ(world(3, 1), 7.0f);
    EXPECT_FLOAT_EQ(world(3, 2), 10.0f);
    // The x axis, scaled by 4, is turned a quarter about the vertical.
    EXPECT_NEAR(world(0, 0), 0.0f, 1e-5f);
    // The absolute value leaves the direction of the turn open. The tolerance is needed because a
    // float quarter turn has a cosine slightly off 0.
    EXPECT_NEAR(std::fabs(world(0, 2)), 4.0f, 1e-5f);
    // A turn about the vertical leaves the height's scale of 2 as it is.
    EXPECT_NEAR(world(1, 1), 2.0f, 1e-5f);
}
