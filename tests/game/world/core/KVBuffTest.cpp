/*
 * Loads buff definitions from markup and checks the buffs made from them: registration of kinds,
 * fading and pulsing over time, and the icon quads written for drawing. A definition must be
 * loaded before a buff of its kind is made, because the buff is built on the type that Find
 * returns. The definitions last as long as the entity manager that loaded them, so each test keeps
 * its BuffFiles alive while it uses buffs. Time reaches a buff through Think, called directly or
 * through its owner's UpdateBuffs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EntityMarkup.h"
#include "StandInWorld.h"
#include "WorldEntityClasses.h"
#include "WorldTestKinds.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

using namespace kvworldtest;

namespace {

// Buff definitions loaded through an entity manager with the world's classes, as the entity files are.
class BuffFiles {
public:
    // The classes must be registered before the first Load, which looks up "buff" among them.
    BuffFiles() { RegisterWorldEntityClasses(entities); }
    // Loads every "<entity>" of the markup; the first error's text, or "".
    std::string Load(const std::string& entityElements) { return testsupport::LoadEntityMarkup(entities, entityElements); }
    // Holds the loaded definitions; when it dies, their kinds are no longer found.
    RV3EntityManager entities;
};

// The kind key is also spelt "type": the entity's own type name comes first, as the loader reads it.
std::string Buff(const std::string& name, const std::string& kind, const std::string& keys = {}) {
    // The order of the two "type" elements matters: the first names the entity, the second chooses
    // the buff kind.
    return "<entity><class>buff</class><type>" + name + "</type><type>" + kind + "</type>" + keys + "</entity>";
}

}  // namespace

TEST(buff_types, ADefinitionRegistersItsKindOnceWhileItLives) {
    {
        // The inner block ends this manager's life, so that the check after it can see the kind
        // gone.
        BuffFiles first;
        EXPECT_EQ(first.Load(Buff("camp", "Camping", "<flashrate>2</flashrate><portraitpos>3</portraitpos>")), "");
        KVEntityBuffType* camping = KVEntityBuffType::Find(KVEntityBuff::kCamping);
        ASSERT_NE(camping, nullptr);
        EXPECT_TRUE(camping->IsA(KVEntityBuffType::kClassId));
        EXPECT_FLOAT_EQ(camping->GetFlashRate(), 2.0f);
        EXPECT_EQ(camping->GetPortraitPos(), 3);
        EXPECT_TRUE(camping->ShowsPortrait());
        EXPECT_FALSE(camping->ShowsRemote());
        // Kinds are matched without regard to case: "Camping" above and "camping" here are the
        // same kind, and the second definition is refused whatever its entity is called.
        EXPECT_NE(first.Load(Buff("camp2", "camping")).find("Buff type already defined: camping"), std::string::npos);
        // The refused duplicate must leave the first definition registered.
        EXPECT_EQ(KVEntityBuffType::Find(KVEntityBuff::kCamping), camping);
        EXPECT_NE(first.Load(Buff("odd", "juggling")).find("Unknown buff type: juggling"), std::string::npos);
    }
    // The next game of the run loads the same files afresh.
    EXPECT_EQ(KVEntityBuffType::Find(KVEntityBuff::kCamping), nullptr);
    BuffFiles second;
    EXPECT_EQ(second.Load(Buff("camp", "camping")), "");
    EXPECT_NE(KVEntityBuffType::Find(KVEntityBuff::kCamping), nullptr);
    // Names and kinds are a fixed table, so both directions work for kinds that no loaded file
    // defines.
    EXPECT_EQ(KVEntityBuff::BuffTypeFromString("SHIPSPEED"), KVEntityBuff::kShipSpeed);
    EXPECT_STREQ(KVEntityBuff::BuffTypeName(KVEntityBuff::kRebellion), "rebellion");
}

TEST(buff_timing, FadesInPulsesAndFadesOut) {
    BuffFiles files;
    ASSERT_EQ(files.Load(Buff("steady", "routing") + Buff("pulse", "fire", "<flashrate>2</flashrate>")), "");
    KVEntityBuff steady(KVEntityBuffType::Find(KVEntityBuff::kRouting));
    struct Step {
        float              ms;
        float              strength;
        KVEntityBuff::State state;
    };
    // A fade takes 500 ms: 200 ms give 200 / 500 = 0.4. The state changes only on the Think after
    // full strength is reached, so the buff is at 1.0 and still in Init for one step.
    const Step fadeIn[] = {
        {200, 0.4f, KVEntityBuff::State::Init},
        {300, 1.0f, KVEntityBuff::State::Init},  // full after 500 ms in all
        {16, 1.0f, KVEntityBuff::State::Active},
    };
    for (const Step& step : fadeIn) {
        steady.Think(step.ms);
        EXPECT_NEAR(steady.GetStrength(), step.strength, 1e-5f);
        EXPECT_EQ(steady.GetState(), step.state);
    }
    // Remove only starts the fade-out, which mirrors the fade-in: half strength after 250 ms,
    // nothing after 500, and Finished one Think later.
    steady.Remove();
    const Step fadeOut[] = {
        {250, 0.5f, KVEntityBuff::State::Remove},
        {250, 0.0f, KVEntityBuff::State::Remove},
        {16, 0.0f, KVEntityBuff::State::Finished},
    };
    for (const Step& step : fadeOut) {
        steady.Think(step.ms);
        EXPECT_NEAR(steady.GetStrength(), step.strength, 1e-5f);
        EXPECT_EQ(steady.GetState(), step.state);
    }

    KVEntityBuff pulse(KVEntityBuffType::Find(KVEntityBuff::kFire));
    EXPECT_FLOAT_EQ(pulse.GetFlashPeriod(), 2.0f);
    // Setting Active skips the fade-in, so the strengths below come from the pulse alone.
    pulse.SetState(KVEntityBuff::State::Active);
    // A flash rate of 2 is a period of 2 s. Strength goes from 1 down to 0.5 at half the period
    // and back: 0.75 at 500 ms, 0.5 at 1000, 0.75 at 1500, 1 at 2000. The last step passes into
    // the next period and is at 0.5 again.
    const float phases[][2] = {{500, 0.75f}, {500, 0.5f}, {500, 0.75f}, {500, 1.0f}, {1000, 0.5f}};
    for (const auto& [ms, strength] : phases) {
        pulse.Think(ms);
        EXPECT_NEAR(pulse.GetStrength(), strength, 1e-5f) << pulse.GetPhase();
    }
}

TEST(buff_timing, AFinishedBuffIsDeletedByItsOwnersUpdate) {
    StandInWorld world;
    TestObject& object = world.Add(new TestObject(&world.app), 7);
    BuffFiles files;
    ASSERT_EQ(files.Load(Buff("camp", "camping")), "");
    object.AddBuff(KVEntityBuff::kCamping, 3.0f, -1.0f);
    // 600 ms is more than the whole fade, but one update makes at most one change of state, so the
    // short second update is needed to reach Active.
    object.UpdateBuffs(600);
    object.UpdateBuffs(16);
    EXPECT_EQ(object.GetBuffs().at(KVEntityBuff::kCamping)->GetState(), KVEntityBuff::State::Active);
    object.RemoveBuff(KVEntityBuff::kCamping);
    // A buff that is fading out no longer counts as held, though its entry stays in the map until
    // the fade has ended.
    EXPECT_FALSE(object.HasBuff(KVEntityBuff::kCamping));
    object.UpdateBuffs(600);
    EXPECT_EQ(object.GetBuffs().size(), 1u);  // faded, not yet ended
    // This update finds the buff finished and deletes it, so pointers taken from GetBuffs do not
    // outlive it.
    object.UpdateBuffs(16);
    EXPECT_TRUE(object.GetBuffs().empty());
}

TEST(buff_icon, BillboardCornersCarryTheThreeRectanglesStrengthAndValue) {
    BuffFiles files;
    ASSERT_EQ(files.Load(Buff("camp", "camping",
                              "<texturerect type=\"stringlist\">0.25, 0.5, 0.75, 1</texturerect>"
                              "<wipetexturerect type=\"stringlist\">0, 0, 0.5, 0.5</wipetexturerect>") +
                         Buff("route", "routing",
                              "<texturerect type=\"stringlist\">0, 0, 0.5, 0.5</texturerect><texturerect2 type=\"stringlist\">0.5, 0.5, 1, 1</texturerect2>")),
              "");
    KVEntityBuff camp(KVEntityBuffType::Find(KVEntityBuff::kCamping));
    camp.SetValue(7.0f);
    camp.Think(250);  // strength 0.5
    // Room for two quads of four vertices. AddBillboard moves the cursor on and counts the
    // remaining quads down, so several buffs can fill one buffer in turn.
    std::vector<KVBuffIconVertex> vertices(8);
    KVBuffIconVertex* cursor = vertices.data();
    int remaining = 2;
    const float centre[3] = {10, 2, 20};
    const float right[3] = {1, 0, 0};
    const float up[3] = {0, 1, 0};
    camp.AddBillboard(centre, right, up, 0.5f, 2.0f, cursor, remaining);
    EXPECT_EQ(cursor, vertices.data() + 4);
    EXPECT_EQ(remaining, 1);
    struct Corner {
        float x, y, u, v, wipeU, wipeV;
    };
    // Half size 0.4 x 0.5 x 2; with no "texturerect2" the second rectangle is the first.
    const Corner corners[4] = {{9.6f, 2.4f, 0.25f, 0.5f, 0, 0},
                               {10.4f, 2.4f, 0.75f, 0.5f, 0.5f, 0},
                               {9.6f, 1.6f, 0.25f, 1, 0, 0.5f},
                               {10.4f, 1.6f, 0.75f, 1, 0.5f, 0.5f}};
    // The corners run upper left, upper right, lower left, lower right, at 0.4 to each side of the
    // centre (10, 2). Neither axis has a z part, so z stays at 20.
    for (int i = 0; i < 4; ++i) {
        const KVBuffIconVertex& v = vertices[static_cast<size_t>(i)];
        EXPECT_NEAR(v.position[0], corners[i].x, 1e-5f) << i;
        EXPECT_NEAR(v.position[1], corners[i].y, 1e-5f) << i;
        EXPECT_FLOAT_EQ(v.position[2], 20.0f);
        EXPECT_FLOAT_EQ(v.uv[0], corners[i].u);
        EXPECT_FLOAT_EQ(v.uv[1], corners[i].v);
        EXPECT_FLOAT_EQ(v.uv2[0], corners[i].u);
        EXPECT_FLOAT_EQ(v.uv2[1], corners[i].v);
        EXPECT_FLOAT_EQ(v.uvWipe[0], corners[i].wipeU);
        EXPECT_FLOAT_EQ(v.uvWipe[1], corners[i].wipeV);
        // The product is 63.75, cut to 63 or 0x3F; the other three bytes stay full.
        EXPECT_EQ(v.colour, 0x3FFFFFFFu);  // alpha 0.5 x 0.5 x 255, truncated
        EXPECT_FLOAT_EQ(v.value, 7.0f);
    }

    KVEntityBuff route(KVEntityBuffType::Find(KVEntityBuff::kRouting));
    // The second quad fills vertices 4 to 7. Its last corner takes u 0.5 from the first rectangle
    // and 1.0 from the second, and without a wipe rectangle the first corner gets the default
    // 0.0075.
    route.AddBillboard(centre, right, up, 1, 1, cursor, remaining);
    EXPECT_FLOAT_EQ(vertices[7].uv[0], 0.5f);
    EXPECT_FLOAT_EQ(vertices[7].uv2[0], 1.0f);
    EXPECT_FLOAT_EQ(vertices[4].uvWipe[0], 0.0075f);
    EXPECT_EQ(remaining, 0);
    route.AddBillboard(centre, right, up, 1, 1, cursor, remaining);  // no quad left: nothing written
    EXPECT_EQ(cursor, vertices.data() + 8);
    EXPECT_EQ(remaining, 0);
}
