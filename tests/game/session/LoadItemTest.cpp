#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../rv3/resources/ResourceTestSupport.h"
#include "game/scenes/KVEntityLoadingScene.h"
#include "game/session/LoadItem.h"
#include "game/session/TextureLoadItem.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/SystemInfo.h"
#include "rv3/resources/RV3TextureHint.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// A step that is done after a given number of steps and answers a given
// result; it counts its calls.
struct CountedStep : LoadItem {
    CountedStep(int stepsToDo, int answer) : LoadItem(nullptr), left(stepsToDo), answer(answer) {}
    int Step(float* progress) override {
        ++steps;
        --left;
        *progress = static_cast<float>(steps) / 4.0f;
        return answer;
    }
    // Tests for zero or less because a step created with nothing to do still runs once, which
    // takes `left` to -1.
    bool IsDone() override { return left <= 0; }

    int left, answer, steps = 0;
};

TEST(sessionLoadStepsTest, RunToEndStepsUntilDoneAndStopsAtTheFirstFailure) {
    struct Case {
        const char* name;
        int         stepsToDo, answer;
        int         result, steps;
    };
    // The first row shows that the loop steps before it asks IsDone: `left` starts at 0, yet one
    // step runs. In the last row the answer 0 ends the run after one step, with `left` still 2.
    const Case cases[] = {
        {"done at once: its one step runs", 0, 1, 1, 1},
        {"three steps", 3, 1, 1, 3},
        {"a failing step", 3, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedStep step(c.stepsToDo, c.answer);
        float progress = 0.0f;
        EXPECT_EQ(c.result, step.RunToEnd(&progress));
        EXPECT_EQ(c.steps, step.steps);
    }
    CountedStep defaults(0, 1);
    EXPECT_TRUE(defaults.Init());
    EXPECT_EQ(L"", defaults.GetStatusText());
    EXPECT_EQ(L"", defaults.GetStatusDetail());
    EXPECT_EQ(L"", defaults.GetNoticeTitle());
    EXPECT_EQ(L"", defaults.GetNoticeText());
}

// A clock that moves only when told.
struct StoppedClock : plat::Clock {
    uint32_t MsecNow() override { return now; }
    int64_t PerformanceFrequency() override { return plat::kPerformanceFrequency; }
    // Derived from `now`, so both readings move together: 1000 ms gives 10,000,000 ticks. Widening
    // before the multiplication keeps larger times from wrapping at 32 bits.
    int64_t PerformanceCounter() override { return int64_t{now} * 10000; }
    uint32_t now = 1000;
};

// A resource manager with four textures, in this order: one the hints keep
// loaded (its file exists), one the clean-up may flush, one without a hint,
// and one kept but without a file. The working folder's "../stats" takes the
// load-time rows of the computer "LOADHOST".
class sessionTextureStepTest : public ResourceTest {
protected:
    // Registers three textures; "missing.tga" is added by the test that needs it. The order of
    // registration matters, since the tests expect the steps to visit the resources in that order.
    sessionTextureStepTest() {
        AddFile("kept.tga", MakeTga(4, 4));
        AddFile("flushed.tga", MakeTga(4, 4));
        AddFile("plain.tga", MakeTga(4, 4));
        Register("kept.tga", false);
        Register("flushed.tga", true);
        manager->GetTexture("plain.tga", RV3ResourceManager::kRegisterOnly)->DecRef();
        plat::SetClock(&clock);
        plat::SetComputerNameForTest("LOADHOST");
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
        std::filesystem::create_directories("../stats");
        // Removes a file left by an earlier run, so that StatsText sees rows of the current test
        // alone.
        std::filesystem::remove(kStatsFile);
    }
    ~sessionTextureStepTest() override {
        std::filesystem::remove(kStatsFile);
        plat::CaptureDebugOutput(false);
        plat::SetComputerNameForTest(std::nullopt);
        // The clock is a member of this fixture, so the platform must let go of it before it is
        // destroyed.
        plat::SetClock(nullptr);
    }
    // The returned pointer carries no reference: the one GetTexture handed out is given back at
    // once, and the manager's list keeps the texture alive. With `allowCleanup` false the texture
    // counts as kept and is due for preloading.
    RV3TextureResource* Register(const std::string& name, bool allowCleanup) {
        RV3TextureResource* texture = manager->GetTexture(name, RV3ResourceManager::kRegisterOnly);
        texture->DecRef();
        auto hint = std::make_unique<RV3TextureHint>();
        hint->allowCleanup = allowCleanup;
        texture->SetHint(std::move(hint));
        return texture;
    }
    // Gives nullptr for an unknown name or a resource that is not a texture. The tests dereference
    // the result directly, so they must ask for registered names.
    RV3TextureResource* Texture(const std::string& name) {
        for (const auto& resource : manager->GetResources())
            if (resource->GetName() == name) return dynamic_cast<RV3TextureResource*>(resource.get());
        return nullptr;
    }
    // A file that does not exist reads as an empty string.
    static std::string StatsText() {
        std::ifstream in(kStatsFile);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The file name must match the computer name set in the constructor.
    static constexpr const char* kStatsFile = "../stats/LOADHOST.csv";
    StoppedClock clock;
};

TEST_F(sessionTextureStepTest, OnlyKeptTexturesAreLoadedOneResourcePerStep) {
    TextureLoadItem step(nullptr);
    EXPECT_TRUE(step.IsDone()) << "a step not yet started counts as done";
    EXPECT_EQ(L"", step.GetStatusDetail());

    // The detail names the resource the next step will handle, so after the first step, which
    // loads "kept.tga", it is already "flushed.tga". It is empty once none is left.
    const std::vector<std::wstring> details = {L"flushed.tga", L"plain.tga", L""};
    const float count = static_cast<float>(manager->GetResources().size());
    float progress = 0.0f;
    for (size_t i = 0; i < details.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(1, step.Step(&progress));
        EXPECT_FLOAT_EQ(static_cast<float>(i + 1) / count, progress);
        EXPECT_EQ(details[i], step.GetStatusDetail());
    }
    EXPECT_TRUE(step.IsDone());
    EXPECT_TRUE(Texture("kept.tga")->IsCached());
    EXPECT_EQ(0, Texture("kept.tga")->GetRefCount()) << "the request's reference is given back";
    EXPECT_FALSE(Texture("flushed.tga")->IsCached());
    EXPECT_FALSE(Texture("plain.tga")->IsCached());
}

// A fresh step counts as done, yet run to its end it does its work, as the loading scene's calls do.
TEST_F(sessionTextureStepTest, RunningAFreshStepToTheEndLoadsTheKeptTextures) {
    TextureLoadItem step(nullptr);
    // Starts away from both 0 and 1, so the final 1.0 must have been written by the run.
    float progress = 0.5f;
    EXPECT_EQ(1, step.RunToEnd(&progress));
    EXPECT_FLOAT_EQ(1.0f, progress);
    EXPECT_TRUE(step.IsDone());
    EXPECT_TRUE(Texture("kept.tga")->IsCached());
    EXPECT_FALSE(Texture("flushed.tga")->IsCached());
}

TEST_F(sessionTextureStepTest, AKeptTextureThatCannotBeHadIsSkippedWithALineNamingIt) {
    Register("missing.tga", false);
    TextureLoadItem step(nullptr);
    float progress = 0.0f;
    // These steps pass the fixture's three textures, leaving "missing.tga", registered last, for
    // the fourth.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(1, step.Step(&progress));
    EXPECT_EQ(L"missing.tga", step.GetStatusDetail());
    EXPECT_EQ(0, step.Step(&progress)) << "the step still reports the failure";
    EXPECT_TRUE(step.IsDone()) << "but loading goes on past it";
    EXPECT_FLOAT_EQ(1.0f, progress);
    const std::vector<std::string> lines = plat::CapturedDebugOutput();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Texture 'missing.tga' not preloaded (Texture file not found: missing.tga); skipped.\n", lines.front());
}

TEST_F(sessionTextureStepTest, TheStepThatReachesTheEndWritesTheTexturesRow) {
    TextureLoadItem step(nullptr);
    float progress = 0.0f;
    step.Step(&progress);
    // Time moves between the first and second steps, so the start must be taken no later than the
    // first step: 2500 ms becomes the 2.5 seconds expected below.
    clock.now += 2500;
    step.Step(&progress);
    step.Step(&progress);
    const std::string date = plat::FormatUtcTime(plat::UtcSecondsNow(), "%Y-%m-%d");
    // Comparing the whole file also shows that three steps write one row between them.
    EXPECT_EQ("LOADHOST," + date + ",1.5.0,Release,false,Textures,2.5\n", StatsText());
    EXPECT_EQ("Textures: 2.5 seconds\n", plat::CapturedDebugOutput().back());
}

}  // namespace
