/*
 * Checks how a skeleton plays through its states, blends two of them into bone transforms and
 * uploads the result as shader constants. Setting a pose or one of its properties marks the
 * skeleton dirty, and Think, GetBoneMatrices and SetBoneConstants rebuild the transforms and clear
 * the mark. A rebuild that throws leaves it set. Tests that look at the mark therefore read the
 * matrices first to start from a clean state. Types come from the walker fixture or from small
 * entity texts built here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RV3EntitySkeletonTestSupport.h"
#include "platform/gfx9/CallLog.h"
#include "rv3/core/RV3Exception.h"

namespace {

using skeleton_play = SkeletonTest;
using skeleton_pose = SkeletonTest;
using skeleton_upload = SkeletonTest;

constexpr float kC45 = 0.70710678f;  // cos 45 degrees = sin 45 degrees

// One bone at rest; states of the given durations with no pose data.
std::string TimedSkeleton(const std::string& name, const std::string& durations) {
    // Durations are separated by single spaces, one state for each, so "1 1 1" makes three states.
    std::string text = "<entity><class>skeleton</class><type>" + name + "</type><numbones>1</numbones>"
                       "<restoffsets type=\"float\" numvals=\"16\">1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1</restoffsets>";
    std::string::size_type start = 0;
    while (start < durations.size()) {
        // After the last number find gives npos. The length then runs past the end, which substr
        // cuts off at the end of the text, and start is moved to the end to stop the loop.
        const auto end = durations.find(' ', start);
        text += "<skeletonstate><duration>" + durations.substr(start, end - start) + "</duration></skeletonstate>";
        start = end == std::string::npos ? durations.size() : end + 1;
    }
    return text + "</entity>";
}

// One bone at rest rotating from the identity to quaternion `to`.
std::string TurningSkeleton(const std::string& name, const std::string& to) {
    // Quaternions are written x, y, z, w, so 0, 0, 0, 1 is the identity. The rest offset is the
    // identity as well, which leaves the blended rotation alone in the bone's rows.
    return "<entity><class>skeleton</class><type>" + name + "</type><numbones>1</numbones>"
           "<restoffsets type=\"float\" numvals=\"16\">1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1</restoffsets>"
           "<skeletonstate><duration>1</duration><quaternions type=\"stringlist\">0, 0, 0, 1</quaternions>"
           "</skeletonstate><skeletonstate><duration>1</duration><quaternions type=\"stringlist\">" +
           to + "</quaternions></skeletonstate></entity>";
}

TEST_F(skeleton_play, ThinkAdvancesStatesByTheFrameTime) {
    struct Case {
        const char* what;
        const char* durations;
        int32_t     mode;
        float       frameMs;
        int32_t     state, nextState;
        float       time, blend;
        int32_t     modeAfter;
    };
    // Frame times are in milliseconds and durations in seconds. With states of 1 second, 2500 ms
    // uses up states 0 and 1 and leaves 0.5 in state 2, a blend of 0.5 / 1. Looping then blends
    // towards state 0, while playing once blends state 2 with itself and drops to mode 0. A
    // duration of 0 is never divided by: time grows to 5 and the blend stays 0.
    const Case cases[] = {
        {"a loop wraps the next state", "1 1 1", 2, 2500, 2, 0, 0.5f, 0.5f, 2},
        {"playing once stops on the last state", "1 1 1", 1, 2500, 2, 2, 0.5f, 0.5f, 0},
        {"within the first state", "1 1 1", 2, 250, 0, 1, 0.25f, 0.25f, 2},
        {"a state of no duration is never left", "0 1", 2, 5000, 0, 1, 5.0f, 0.0f, 2},
        {"a stopped skeleton keeps its pose", "1 1 1", 0, 2500, 0, 0, 0.0f, 0.0f, 0},
        {"an unknown mode plays nothing", "1 1 1", 3, 2500, 0, 0, 0.0f, 0.0f, 3},
    };
    int index = 0;
    for (const Case& c : cases) {
        auto skeleton = Make(Define(TimedSkeleton("t" + std::to_string(index++), c.durations)));
        skeleton->SetMode(c.mode);
        skeleton->Think(c.frameMs);
        EXPECT_EQ(skeleton->GetState(), c.state) << c.what;
        EXPECT_EQ(skeleton->GetNextState(), c.nextState) << c.what;
        EXPECT_NEAR(skeleton->GetTime(), c.time, 1e-5f) << c.what;
        EXPECT_NEAR(skeleton->GetBlend(), c.blend, 1e-5f) << c.what;
        EXPECT_EQ(skeleton->GetMode(), c.modeAfter) << c.what;
        EXPECT_FALSE(skeleton->IsDirty()) << c.what << ": Think rebuilds the transforms";
    }
}

TEST_F(skeleton_play, AfterPlayingOnceFurtherThinksChangeNothing) {
    auto skeleton = Make(Define(TimedSkeleton("once", "1 1 1")));
    EXPECT_EQ(skeleton->GetMode(), RV3EntitySkeleton::kModePlayOnce) << "a new skeleton plays once";
    skeleton->Think(2500);
    // The first Think reached the last state and stopped playback, so these 4 seconds are not
    // added to the time.
    skeleton->Think(4000);
    EXPECT_EQ(skeleton->GetState(), 2);
    EXPECT_NEAR(skeleton->GetTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(skeleton->GetBlend(), 0.5f, 1e-5f);
}

TEST_F(skeleton_play, PropertiesReadAndWriteThePlayingState) {
    auto skeleton = Make(Define(TimedSkeleton("props", "1 2")));
    skeleton->SetMode(0);
    // Reading the matrices clears the dirty mark, so a later mark can only come from the property
    // being set.
    skeleton->GetBoneMatrices();
    ASSERT_FALSE(skeleton->IsDirty());

    // Any value of 512 starts playing once, and the pose is not touched.
    EXPECT_EQ(skeleton->SetIntProperty(512, 0), 1);
    EXPECT_EQ(skeleton->GetMode(), RV3EntitySkeleton::kModePlayOnce);
    EXPECT_FALSE(skeleton->IsDirty());
    int32_t value = -1;
    EXPECT_EQ(skeleton->GetIntProperty(512, value), 1);
    EXPECT_EQ(value, 1);
    skeleton->SetMode(2);
    skeleton->GetIntProperty(512, value);
    // In looping mode the property reads 0: it tells whether the skeleton plays once, not whether
    // it plays at all.
    EXPECT_EQ(value, 0);

    struct IntCase {
        int32_t id;
        int32_t value;
    };
    for (const IntCase& c : {IntCase{514, 1}, IntCase{515, 0}}) {
        // Clears the mark left by the previous write, so that each id has to set it by itself.
        skeleton->GetBoneMatrices();
        EXPECT_EQ(skeleton->SetIntProperty(c.id, c.value), 1) << c.id;
        EXPECT_TRUE(skeleton->IsDirty()) << c.id;
        EXPECT_EQ(skeleton->GetIntProperty(c.id, value), 1) << c.id;
        EXPECT_EQ(value, c.value) << c.id;
    }
    for (int32_t id : {513, 516}) {
        skeleton->GetBoneMatrices();
        EXPECT_EQ(skeleton->SetFloatProperty(id, 0.75f), 1) << id;
        EXPECT_TRUE(skeleton->IsDirty()) << id;
        float out = 0;
        EXPECT_EQ(skeleton->GetFloatProperty(id, out), 1) << id;
        EXPECT_EQ(out, 0.75f) << id;
    }

    float duration = 0;
    // The loop above left the skeleton in state 1, whose duration in "1 2" is 2.
    EXPECT_EQ(skeleton->GetFloatProperty(517, duration), 1);
    EXPECT_EQ(duration, 2.0f) << "the duration of the current state (1)";
    EXPECT_EQ(skeleton->SetFloatProperty(517, 5.0f), 0) << "the duration cannot be set";
    // These states come last because they make the pose invalid. Reading the duration of such a
    // state gives 0, but rebuilding the transforms would throw.
    for (int32_t outside : {2, -1}) {
        skeleton->SetIntProperty(514, outside);
        EXPECT_EQ(skeleton->GetFloatProperty(517, duration), 1);
        EXPECT_EQ(duration, 0.0f) << "state " << outside;
    }
    EXPECT_EQ(skeleton->SetIntProperty(600, 1), 0);
    EXPECT_EQ(skeleton->GetIntProperty(600, value), 0);
    EXPECT_EQ(skeleton->GetFloatProperty(600, duration), 0);
}

TEST_F(skeleton_pose, SetPoseIgnoresSmallBlendChangesOfTheSameStates) {
    auto skeleton = Make(Walker());
    skeleton->SetMode(0);
    skeleton->SetPose(0, 1, 0.5f);
    skeleton->GetBoneMatrices();
    struct Case {
        int32_t state, nextState;
        float   blend;
        bool    dirty;
    };
    // A change of 0.02 in either direction is ignored and one of 0.04 is taken, as long as both
    // states stay the same. A change of either state counts even at an equal blend.
    const Case cases[] = {
        {0, 1, 0.52f, false}, {0, 1, 0.48f, false}, {0, 1, 0.54f, true},
        {1, 1, 0.5f, true},   {0, 2, 0.5f, true},
    };
    for (const Case& c : cases) {
        skeleton->SetPose(0, 1, 0.5f);
        skeleton->GetBoneMatrices();
        skeleton->SetPose(c.state, c.nextState, c.blend);
        EXPECT_EQ(skeleton->IsDirty(), c.dirty) << c.state << " " << c.nextState << " " << c.blend;
        // An ignored call does not store its blend either. Small steps are thus measured from the
        // last accepted value and add up until one is large enough.
        EXPECT_EQ(skeleton->GetBlend(), c.dirty ? c.blend : 0.5f);
    }
}

TEST_F(skeleton_pose, BoneTransformsBlendTwoStatesOverTheRestOffsets) {
    struct Case {
        const char* what;
        int32_t     state, nextState;
        float       blend;
        BoneRows    bone0, bone1;
    };
    // Bone 1 rests at (1, 2, 3). Halfway from state 0 to state 1 it turns 45
    // degrees about z, is scaled (2, 1, 1) on the diagonal only, moves by
    // (2, 0, -1), and the rest offset is applied first: (1, 2, 3) turned,
    // scaled and moved gives (2, 3 cos 45, 2).
    const Case cases[] = {
        {"halfway", 0, 1, 0.5f,
         {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0},
         {2 * kC45, -kC45, 0, 2, kC45, kC45, 0, 3 * kC45, 0, 0, 1, 2}},
        {"no blend takes the first state exactly", 0, 1, 0.0f,
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
         {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3}},
        {"a negative blend takes the first state too", 1, 0, -0.5f,
         {1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, 0},
         {0, -1, 0, 2, 1, 0, 0, 1, 0, 0, 1, 1}},
        {"rotation and scaling need both states", 1, 2, 0.5f,
         {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 3},
         {1, 0, 0, 3, 0, 1, 0, 2, 0, 0, 1, 2}},
    };
    // In the halfway case the first row of bone 1 gives 2 cos 45 * 1 - cos 45 * 2 + 2 = 2. The
    // terms cancel only because the scale leaves the off-diagonal value alone. In the last case
    // the rotation of state 1 drops out and only the move is blended, so (1, 2, 3) plus (2, 0, -1)
    // gives (3, 2, 2).
    RV3EntitySkeletonType& type = Walker();
    for (const Case& c : cases) {
        auto skeleton = Make(type);
        skeleton->SetMode(0);
        skeleton->SetPose(c.state, c.nextState, c.blend);
        ExpectRows(Bone(*skeleton, 0), c.bone0, std::string(c.what) + ", bone 0");
        ExpectRows(Bone(*skeleton, 1), c.bone1, std::string(c.what) + ", bone 1");
    }
}

TEST_F(skeleton_pose, SlerpTakesTheShortArcAndSurvivesEqualRotations) {
    struct Case {
        const char* what;
        const char* to;
        BoneRows    rows;
    };
    // 0.3926991 is pi / 8, or 22.5 degrees, half of the 45 degree turn.
    const float c22 = std::cos(0.3926991f), s22 = std::sin(0.3926991f);
    // A quaternion and its negation are the same rotation, but the negated one has a negative dot
    // product with the identity. Without a sign flip the blend would go the long way round. For
    // equal or nearly equal rotations the sine of the angle between them is close to 0, so
    // dividing by it could give infinities or NaN.
    const Case cases[] = {
        {"90 degrees about z gives 45", "0, 0, 0.70710678, 0.70710678",
         {kC45, -kC45, 0, 0, kC45, kC45, 0, 0, 0, 0, 1, 0}},
        {"the negated quaternion is the same rotation", "0, 0, -0.70710678, -0.70710678",
         {kC45, -kC45, 0, 0, kC45, kC45, 0, 0, 0, 0, 1, 0}},
        {"45 degrees about z gives 22.5", "0, 0, 0.38268343, 0.92387953",
         {c22, -s22, 0, 0, s22, c22, 0, 0, 0, 0, 1, 0}},
        {"equal rotations stay put", "0, 0, 0, 1", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
        {"nearly equal rotations stay finite", "0, 0, 0.00001, 1", {1, -1e-5f, 0, 0, 1e-5f, 1, 0, 0, 0, 0, 1, 0}},
    };
    int index = 0;
    for (const Case& c : cases) {
        auto skeleton = Make(Define(TurningSkeleton("turn" + std::to_string(index++), c.to)));
        skeleton->SetMode(0);
        skeleton->SetPose(0, 1, 0.5f);
        const BoneRows rows = Bone(*skeleton, 0);
        for (float v : rows) EXPECT_TRUE(std::isfinite(v)) << c.what;
        ExpectRows(rows, c.rows, c.what);
    }
}

TEST_F(skeleton_pose, FailedUpdatesRaiseTheirMessageAndStayDirty) {
    struct Case {
        const char* what;
        bool        restOffsets;
        int32_t     state, nextState;
        std::string message;
    };
    // The walker has states 0 to 2, so 3 is the first one past the end. Either state alone is
    // enough to fail, and the message carries both, the number of states and the type name.
    const Case cases[] = {
        {"no rest offsets", false, 0, 0,
         "Error updating bone transforms. Transform matrix and rest offsets cannot be NULL."},
        {"a state past the last", true, 3, 0,
         "Error updating bone transforms. State1 and State2 must both be defined. (3, 0, Num: 3, Skeleton: walker)"},
        {"a next state past the last", true, 0, 7,
         "Error updating bone transforms. State1 and State2 must both be defined. (0, 7, Num: 3, Skeleton: walker)"},
        {"a negative state", true, -1, 0,
         "Error updating bone transforms. State1 and State2 must both be defined. (-1, 0, Num: 3, Skeleton: walker)"},
    };
    RV3EntitySkeletonType& walker = Walker();
    // Has a valid state 0 but no rest offsets, so the missing offsets are the only reason to fail.
    RV3EntitySkeletonType& bare = Define("<entity><class>skeleton</class><type>bare</type>"
                                         "<numbones>2</numbones><skeletonstate/></entity>");
    for (const Case& c : cases) {
        auto skeleton = Make(c.restOffsets ? walker : bare);
        skeleton->SetMode(0);
        // Setting an invalid pose does not throw. The states are checked when the transforms are
        // rebuilt.
        skeleton->SetPose(c.state, c.nextState, 0.5f);
        try {
            skeleton->UpdateBoneTransforms();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const RV3Exception& e) {
            EXPECT_EQ(e.NarrowMessage(), c.message) << c.what;
        }
        EXPECT_TRUE(skeleton->IsDirty()) << c.what;
        // Because the mark is still set, a read repeats the update and throws again instead of
        // handing out matrices that do not match the pose.
        EXPECT_THROW(skeleton->GetBoneMatrices(), RV3Exception) << c.what << ": the next read tries again";
        EXPECT_EQ(skeleton->GetState(), c.state) << c.what;
    }
}

class skeleton_upload_device : public SkeletonTest {
protected:
    // The null device's settings are shared by the whole process, so they are reset before the
    // device is made and once more after the test.
    skeleton_upload_device() {
        gfx9::null::ResetSettings();
        display.Init();
        display.SetDevice(gfx9::null::CreateTestDevice());
        app.SetDisplay(&display);
    }
    // The display is a member of this class and is destroyed before the application in the base
    // class. Detaching it here keeps the application from holding a dead pointer.
    ~skeleton_upload_device() override {
        app.SetDisplay(nullptr);
        gfx9::null::ResetSettings();
    }
    gfx9::CallLog& Log() const { return display.GetDevice()->Log(); }

    RV3Display display;
};

TEST_F(skeleton_upload_device, SetBoneConstantsUploadsThreeRegistersPerBoneInOneCall) {
    auto skeleton = Make(Walker());
    skeleton->SetMode(0);
    skeleton->SetPose(0, 1, 0.5f);
    struct Case {
        uint32_t start, first, count;
    };
    // A bone is 12 floats, or three registers of four. Case 10, 1, 1 therefore writes three
    // registers from 10 on, taken from float 12. Case 4, 2, 0 starts right at the end of the two
    // bones, which is allowed for a count of 0 and still makes one call.
    for (const Case& c : {Case{0, 0, 2}, Case{10, 1, 1}, Case{4, 2, 0}}) {
        const uint64_t mark = Log().Mark();
        skeleton->SetBoneConstants(c.start, c.first, c.count);
        const auto calls = Log().Since(mark);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, "SetVertexShaderConstantF");
        EXPECT_EQ(calls[0].args[0], std::to_string(c.start));
        EXPECT_EQ(calls[0].args[2], std::to_string(3 * c.count));
        // The extra element keeps the buffer from being empty when the count is 0.
        std::vector<float> registers(12 * c.count + 1);
        display.GetDevice()->GetVertexShaderConstantF(c.start, registers.data(), 3 * c.count);
        const float* bones = skeleton->GetBoneMatrices() + 12 * c.first;
        for (uint32_t i = 0; i < 12 * c.count; ++i) EXPECT_EQ(registers[i], bones[i]) << c.start << " " << i;
    }
    EXPECT_FALSE(skeleton->IsDirty());
}

TEST_F(skeleton_upload_device, BoneRangesPastTheSkeletonAreRefused) {
    auto skeleton = Make(Walker());
    skeleton->SetMode(0);
    struct Case {
        uint32_t first, count;
    };
    // With two bones, 1 + 2 ends past the last one, and 3 is too far even for an empty range. In
    // the last case the 32-bit sum 0xFFFFFFFF + 2 wraps round to 1, so a plain comparison of that
    // sum with 2 would let it through.
    for (const Case& c : {Case{1, 2}, Case{3, 0}, Case{0, 0xFFFFFFFFu}, Case{0xFFFFFFFFu, 2}}) {
        const uint64_t mark = Log().Mark();
        try {
            skeleton->SetBoneConstants(0, c.first, c.count);
            ADD_FAILURE() << c.first << " " << c.count << ": no exception";
        } catch (const RV3Exception& e) {
            EXPECT_NE(e.NarrowMessage().find("Bones out of range"), std::string::npos) << e.NarrowMessage();
        }
        // The range is checked before the device is touched, so a refused call leaves no partial
        // upload.
        EXPECT_TRUE(Log().Since(mark).empty()) << c.first << " " << c.count;
    }
}

// This fixture gives the application no display, so there is no device to reach.
TEST_F(skeleton_upload, WithoutADeviceNothingIsUploaded) {
    auto skeleton = Make(Walker());
    skeleton->SetMode(0);
    EXPECT_NO_THROW(skeleton->SetBoneConstants(0, 0, 2));
    EXPECT_FALSE(skeleton->IsDirty()) << "the transforms are still brought up to date";
}

}  // namespace
