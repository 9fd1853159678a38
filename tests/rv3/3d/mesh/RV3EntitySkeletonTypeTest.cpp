/*
 * Checks what a skeleton definition turns into once it is loaded: bone count, rest offsets,
 * animation length and the list of states. Two tests read the type that Walker() supplies, one for
 * its numeric arrays and one for the optional info of its states. The last test builds small
 * definitions and passes them to Define, to pin down what keeps its default when keys are absent
 * or out of place.
 */
#include <gtest/gtest.h>

#include <string>

#include "RV3EntitySkeletonTestSupport.h"

namespace {

using skeleton_type = SkeletonTest;

TEST_F(skeleton_type, ReadsBonesRestOffsetsAndStatesInFileOrder) {
    RV3EntitySkeletonType& type = Walker();
    EXPECT_TRUE(type.IsA(kRV3ClassSKEL));
    EXPECT_TRUE(type.IsA(kRV3ClassUNKN));
    EXPECT_FALSE(type.IsA(kRV3ClassMESH));
    EXPECT_FLOAT_EQ(type.GetAnimLength(), 2.5f);
    ASSERT_EQ(type.GetNumBones(), 2);
    ASSERT_TRUE(type.GetRestOffsets());
    // Row 3 of a rest offset is its translation row, so these are the y and z of the second bone's
    // offset.
    EXPECT_FLOAT_EQ(type.GetRestOffsets()[1](3, 1), 2.0f);
    EXPECT_FLOAT_EQ(type.GetRestOffsets()[1](3, 2), 3.0f);

    const auto& states = type.GetStates();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_FLOAT_EQ(states[1]->duration, 1.0f) << "durations are kept as absolute values";
    // A quaternion takes four floats a bone, so index 6 is the second bone's third component (1 *
    // 4 + 2). Positions take three floats a bone and matrices sixteen, so positions[5] is the
    // second bone's z and matrices[16] its first matrix element.
    EXPECT_FLOAT_EQ(states[1]->quaternions[6], 0.70710678f);
    EXPECT_FLOAT_EQ(states[1]->positions[5], -2.0f);
    EXPECT_FLOAT_EQ(states[0]->matrices[16], 2.0f);
    EXPECT_FALSE(states[1]->matrices);
    EXPECT_FALSE(states[2]->quaternions);
    EXPECT_FALSE(states[2]->scalings);
    // A short list fills only the bones it reaches; the rest stay zero.
    ASSERT_TRUE(states[2]->positions);
    EXPECT_FLOAT_EQ(states[2]->positions[2], 6.0f);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(states[2]->positions[i], 0.0f) << i;
}

TEST_F(skeleton_type, StateInfoExistsOnlyForNamedStatesWithItsDefaults) {
    const auto& states = Walker().GetStates();
    // ASSERT ends the test on a null info, because the next line dereferences it.
    ASSERT_TRUE(states[0]->info);
    const RV3SkeletonStateInfo& walk = *states[0]->info;
    EXPECT_EQ(walk.name, "walk");
    EXPECT_EQ(walk.variant, "left");
    EXPECT_EQ(walk.nextName, "run");
    EXPECT_EQ(walk.nextVariant, "right");
    EXPECT_FALSE(walk.looping);
    EXPECT_FLOAT_EQ(walk.probabilityWeight, 0.25f);

    ASSERT_TRUE(states[1]->info);
    const RV3SkeletonStateInfo& run = *states[1]->info;
    EXPECT_EQ(run.name, "run");
    EXPECT_TRUE(run.variant.empty());
    EXPECT_TRUE(run.nextName.empty());
    EXPECT_TRUE(run.looping);
    EXPECT_EQ(run.probabilityWeight, 0.0f);

    EXPECT_FALSE(states[2]->info);
}

TEST_F(skeleton_type, DefinitionsWithoutBonesOrWithKeysOutOfPlaceKeepTheirDefaults) {
    struct Case {
        const char* what;
        const char* body;
        int32_t     bones;
        bool        restOffsets;
        size_t      states;
    };
    // In the negative count case the bones read as 0 and the rest offsets are skipped, yet the
    // state is still added. In the last case numstates says 5, but the single skeletonstate
    // element decides the size, 1.
    const Case cases[] = {
        {"no keys at all", "", 0, false, 0},
        {"rest offsets without bones are not read",
         "<restoffsets type=\"float\" numvals=\"16\">1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1</restoffsets>", 0, false, 0},
        {"a negative bone count counts as none",
         "<numbones>-4</numbones><restoffsets type=\"float\" numvals=\"16\">1,0,0,0</restoffsets>"
         "<skeletonstate><positions type=\"stringlist\">1, 2, 3</positions></skeletonstate>",
         0, false, 1},
        {"numstates only reserves room", "<numstates>5</numstates><skeletonstate/>", 0, false, 1},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The running number gives each case its own type name, t0 to t3, so that no definition
        // shares a key with an earlier one.
        const std::string text = "<entity><class>skeleton</class><type>t" + std::to_string(index++) + "</type>" +
                                 c.body + "</entity>";
        RV3EntitySkeletonType& type = Define(text);
        EXPECT_EQ(type.GetNumBones(), c.bones) << c.what;
        EXPECT_EQ(type.GetRestOffsets() != nullptr, c.restOffsets) << c.what;
        EXPECT_EQ(type.GetStates().size(), c.states) << c.what;
        EXPECT_EQ(type.GetAnimLength(), 0.0f) << c.what;
    }
}

}  // namespace
