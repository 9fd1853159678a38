// The loading screen's states frame by frame, the splash and screen fades,
// the progress bar, tips, notices, load-time rows and the hand-over to the
// next scene; its splash names, missing windows and the no-splash layout.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LoadingSceneFixture.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/input/RV3CursorManager.h"

namespace {

using loadingtest::FakeStep;
using loadingtest::LoadingSceneTest;
using State = KVEntityLoadingScene::LoadingState;

// The window the screen made after it closed: the root's child of the next scene's type.
RV3EntityGUIWindow* NextScene(RV3RootWindow& root) {
    for (const auto& child : root.GetChildren())
        if (child->GetType() && child->GetType()->GetTypeName() == "nextscene") return child.get();
    return nullptr;
}

TEST_F(LoadingSceneTest, WithoutASoundDesignerTheStepsRunUnderTheSplashAndTheNextSceneFollowsTheFade) {
    Open(loadingtest::AllWindows(), loadingtest::TwoSteps());
    EXPECT_EQ(State::Start, scene->GetState());
    // Each frame's bar as a share of its full width.
    std::vector<float> bar;
    uint32_t total = 0;
    for (int frame = 0; frame < 100 && !Closed(); ++frame) {
        Frame(500.0f);
        if (Closed()) break;
        total = scene->GetTotalItems();
        bar.push_back(Window("ProgressBar")->GetWidth() / 0.8f);
        EXPECT_EQ(0.0f, Window("Background")->GetAlpha()) << "the screen never fades in";
    }
    EXPECT_TRUE(Closed());
    // Frames 9 to 17: the bar shows the progress as the frame found it (4
    // steps: the two empty ones round the queue), so a step's completion
    // shows a frame later.
    ASSERT_GE(bar.size(), 17u);
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.55f, 0.6f, 0.65f, 0.7f, 0.75f, 1.0f};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(expected[i], bar[8 + i], 1e-5f) << "frame " << 9 + i;
    EXPECT_EQ(4u, total) << "the two steps and the screen's own two";
    EXPECT_EQ(1, DebugLines("InitLoad: "));
    EXPECT_EQ(1, DebugLines("TotalLoad: "));
    EXPECT_EQ(4, DebugLines("Init load item..."));

    RV3EntityGUIWindow* next = NextScene(app.Root());
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(100.0f, next->GetDepth());
    EXPECT_TRUE(next->IsOnFocusPath());
    EXPECT_FLOAT_EQ(1600.0f / 900.0f, next->GetWidth());
}

TEST_F(LoadingSceneTest, OneStatePerFrameAsTheDesignerAllows) {
    struct Case {
        const char* name;
        bool        designer;
        const char* trace;
    };
    const Case cases[] = {
        {"no designer: the last step ends under the splash",
         false, "SplashFadeIn*5 InitItems*2 SplashLoading*8 Finished FadeOut*3 closed"},
        {"a designer: the splash goes once a step ends after 3 s",
         true,
         "SplashFadeIn*5 InitItems*2 SplashLoading*7 SplashFadeOut*5 ScreenFadeIn*5 ScreenLoading Finished FadeOut*3 "
         "closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietSoundDesigner designer;
        app.designer = c.designer ? &designer : nullptr;
        FakeStep* late = nullptr;
        int inits = 0;
        std::vector<std::unique_ptr<LoadItem>> steps = loadingtest::TwoSteps(nullptr, &late);
        late->initsOut = &inits;
        Open(loadingtest::AllWindows(), std::move(steps));
        EXPECT_EQ(c.trace, RunToEnd(500.0f));
        EXPECT_EQ(3, inits) << "asked until ready, all within one frame";
        EXPECT_EQ(c.designer ? 2 : -1, designer.mode);
        EXPECT_EQ(c.designer, designer.loadingSoundGroups);
        app.designer = nullptr;
        app.Root().RemoveAllChildren();
    }
}

TEST_F(LoadingSceneTest, TheScreenFadesInWithOneShieldTheTipAndTheRunningStepsNotice) {
    QuietSoundDesigner designer;
    app.designer = &designer;
    // The second step ends after 3 s under the splash; the third runs under the screen.
    std::vector<std::unique_ptr<LoadItem>> steps = loadingtest::TwoSteps();
    steps.push_back(std::make_unique<FakeStep>(0, 80, L"Counting", L"sheep"));
    Open(loadingtest::AllWindows(), std::move(steps));
    const std::string shield = scene->GetShieldName();
    EXPECT_TRUE(shield == "Shield" || shield == "Shield2" || shield == "Shield3") << shield;
    while (scene->GetState() != State::ScreenFadeIn) Frame(500.0f);
    EXPECT_EQ(KVSoundDesigner::kStateLoading, designer.mode);
    EXPECT_EQ(L"center", ParagraphAlign("Status")) << "the first tip comes with the last splash";
    EXPECT_EQ(L"centre", ParagraphAlign("ImportantStatus"));
    while (scene->GetState() != State::ScreenLoading) Frame(500.0f);
    for (const char* name : {"Background", "Title", "LoadingShield", "Status"}) EXPECT_EQ(1.0f, Window(name)->GetAlpha()) << name;
    int visible = 0;
    for (const char* name : {"Shield", "Shield2", "Shield3"}) {
        visible += Window(name)->GetAlpha() > 0.0f;
        EXPECT_EQ(name == shield ? 1.0f : 0.0f, Window(name)->GetAlpha()) << name;
    }
    EXPECT_EQ(1, visible);
    EXPECT_EQ(1.0f, Window("ImportantStatus")->GetAlpha()) << "never faded";

    // A new tip after more than 15 s of ScreenLoading, and not before.
    auto* status = dynamic_cast<RV3EntityGUIPageLayout*>(Window("Status"));
    status->SetText(L"<b>old</b>");
    const float rotation = Window("LoadingShield")->GetRotation();
    int frames = 0;
    while (ParagraphAlign("Status") != L"center" && frames < 100) {
        Frame(500.0f);
        ++frames;
    }
    EXPECT_EQ(31, frames) << "more than 15 s of the screen's own loading frames";
    EXPECT_NE(rotation, Window("LoadingShield")->GetRotation());
    const float eighths = Window("LoadingShield")->GetRotation() / 0.785398f;
    EXPECT_NEAR(std::round(eighths), eighths, 1e-4f) << "the shield turns by eighths";
}

TEST_F(LoadingSceneTest, EachSplashShowsForThreeSecondsAndWritesItsRow) {
    QuietSoundDesigner designer;
    app.designer = &designer;
    std::vector<std::unique_ptr<LoadItem>> steps;
    for (int i = 0; i < 30; ++i) steps.push_back(std::make_unique<FakeStep>(0, 1));
    Open({"Splash2", "Splash3_English", "Background"}, std::move(steps));
    // The second pass through InitItems finds every step ready and only writes its row.
    EXPECT_EQ("SplashFadeIn*5 InitItems*2 SplashLoading*7 SplashFadeOut*5 SplashFadeIn*5 InitItems SplashLoading*7 "
              "SplashFadeOut*5 ScreenFadeIn*5 ScreenLoading*18 Finished FadeOut*3 closed",
              RunToEnd(500.0f));
    EXPECT_EQ(2, DebugLines("InitLoad: "));
    EXPECT_EQ(1, DebugLines("TotalLoad: "));
}

TEST_F(LoadingSceneTest, ALongStepKeepsTheSplashUntilItEnds) {
    QuietSoundDesigner designer;
    app.designer = &designer;
    std::vector<std::unique_ptr<LoadItem>> steps;
    steps.push_back(std::make_unique<FakeStep>(0, 30));
    Open({"Splash2", "Splash3_English"}, std::move(steps));
    // The change is looked at only when a step ends: after 15 s here, so the
    // second splash finds nothing left but the closing step, which ends the loading under it.
    EXPECT_EQ("SplashFadeIn*5 InitItems*2 SplashLoading*31 SplashFadeOut*5 SplashFadeIn*5 InitItems SplashLoading Finished "
              "FadeOut*3 closed",
              RunToEnd(500.0f));
    EXPECT_EQ(2, DebugLines("InitLoad: "));
}

TEST_F(LoadingSceneTest, CancelAndMenuEndsTheSplashOnlyWhileStepsRunUnderItWithADesigner) {
    const struct {
        const char* name;
        bool        designer;
        State       at;
        State       after;
    } cases[] = {
        {"running under the splash", true, State::SplashLoading, State::SplashFadeOut},
        {"before the designer exists", false, State::SplashLoading, State::SplashLoading},
        {"fading in", true, State::SplashFadeIn, State::SplashFadeIn},
        {"under the screen", true, State::ScreenLoading, State::ScreenLoading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuietSoundDesigner designer;
        app.designer = c.designer ? &designer : nullptr;
        std::vector<std::unique_ptr<LoadItem>> steps;
        steps.push_back(std::make_unique<FakeStep>(0, 60));
        Open(loadingtest::AllWindows(), std::move(steps));
        EXPECT_EQ(L"CancelAndMenu", scene->GetCancelHandle().Name());
        while (scene->GetState() != c.at) Frame(500.0f);
        scene->OnCancelAndMenu();
        EXPECT_EQ(c.after, scene->GetState());
        app.designer = nullptr;
        app.Root().RemoveAllChildren();
    }
}

TEST_F(LoadingSceneTest, SplashWindowsAreNamedSplashAndMoreWithTheLanguageAfterTheLastUnderscore) {
    Open({"Splash", "Splash2", "Splash2_English", "Splash2_French", "Splash2_", "Splashy_Other_English"}, {});
    std::vector<std::string> shown;
    for (RV3EntityGUIWindow* window : scene->GetSplashWindows()) shown.push_back(window->GetName());
    EXPECT_EQ((std::vector<std::string>{"Splash2", "Splash2_English", "Splashy_Other_English"}), shown);
    for (const char* name : {"Splash2", "Splash2_English", "Splash2_French", "Splash2_"})
        EXPECT_EQ(0.0f, Window(name)->GetAlpha()) << name;
    EXPECT_EQ(1.0f, Window("Splash")->GetAlpha()) << "no splash, left alone";
    for (int frame = 0; frame < 200 && scene->GetState() != State::FadeOut; ++frame) {
        Frame(500.0f);
        EXPECT_EQ(0.0f, Window("Splash2_French")->GetAlpha()) << "another language's splash never shows";
    }
    EXPECT_EQ(State::FadeOut, scene->GetState());
}

TEST_F(LoadingSceneTest, ALayoutWithoutWindowsStillLoadsAndHandsOver) {
    const struct {
        const char* name;
        bool        designer;
        const char* trace;
    } cases[] = {
        {"no designer", false, "SplashFadeIn InitItems*2 SplashLoading*8 Finished FadeOut*3 closed"},
        {"a designer", true,
         "SplashFadeIn InitItems*2 SplashLoading*7 SplashFadeOut ScreenFadeIn ScreenLoading Finished FadeOut*3 closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuietSoundDesigner designer;
        app.designer = c.designer ? &designer : nullptr;
        Open({}, loadingtest::TwoSteps());
        EXPECT_EQ(c.trace, RunToEnd(500.0f));
        EXPECT_NE(nullptr, NextScene(app.Root()));
        app.designer = nullptr;
        app.Root().RemoveAllChildren();
    }
}

// A step whose data is refused (a map that cannot be read, a scenario the
// check refuses) raises the engine's error: the player is told, the start is
// not ended. The step is given up, the steps after it run, and the next
// scene follows as ever.
TEST_F(LoadingSceneTest, AStepThatRaisesIsGivenUpAndTheStepsAfterItRun) {
    // Each counts its calls where the test reads them after the screen deleted it.
    struct CountedStep : FakeStep {
        CountedStep(int steps, int* calls, bool refuse) : FakeStep(0, steps), calls(calls), refuse(refuse) {}
        int Step(float* progress) override {
            ++*calls;
            FakeStep::Step(progress);
            if (refuse) RV3_THROW(RV3Exception, std::string("The map is refused."), "LoadingSceneTest");
            return 1;
        }
        int* calls;
        bool refuse;
    };
    int refusedCalls = 0, laterCalls = 0;
    std::vector<std::unique_ptr<LoadItem>> steps;
    steps.push_back(std::make_unique<CountedStep>(3, &refusedCalls, true));
    steps.push_back(std::make_unique<CountedStep>(2, &laterCalls, false));
    Open(loadingtest::AllWindows(), std::move(steps));
    for (int frame = 0; frame < 200 && !Closed(); ++frame) ASSERT_NO_THROW(Frame(500.0f));
    EXPECT_EQ(refusedCalls, 1) << "a refused step is not asked again";
    EXPECT_EQ(laterCalls, 2);
    EXPECT_TRUE(Closed());
    EXPECT_NE(nullptr, NextScene(app.Root()));
    EXPECT_EQ(1, DebugLines("Load step refused: The map is refused."));
}

TEST_F(LoadingSceneTest, StepsLeftWhenTheScreenGoesAreDeletedWithIt) {
    struct Counted : FakeStep {
        Counted(int* deleted) : FakeStep(0, 100), deleted(deleted) {}
        ~Counted() override { ++*deleted; }
        int* deleted;
    };
    int deleted = 0;
    std::vector<std::unique_ptr<LoadItem>> steps;
    steps.push_back(std::make_unique<Counted>(&deleted));
    steps.push_back(std::make_unique<Counted>(&deleted));
    Open(loadingtest::AllWindows(), std::move(steps));
    for (int frame = 0; frame < 12; ++frame) Frame(500.0f);
    EXPECT_EQ(4u, scene->GetTotalItems());
    EXPECT_EQ(0, deleted);
    app.Root().RemoveAllChildren();
    EXPECT_EQ(2, deleted);
}

// Two starts one after another in one process, as two runs of the program: the first leaves the
// random sequences wherever its game took them, and the second still draws what the first drew,
// from its shield to what its steps draw. Only the time of the start sets what is drawn.
TEST_F(LoadingSceneTest, EachStartDrawsAfreshFromTheTimeOfTheStart) {
    // A step that draws from both sequences as it loads, as the game's steps do when they make
    // the world and its sounds.
    struct Drawing : FakeStep {
        explicit Drawing(std::vector<int>* drawn) : FakeStep(0, 3), drawn(drawn) {}
        int Step(float* progress) override {
            drawn->push_back(plat::crt::rand());
            drawn->push_back(plat::crt::showRand());
            return FakeStep::Step(progress);
        }
        std::vector<int>* drawn;
    };
    struct Run {
        std::string      shield;
        std::vector<int> drawn;
    };
    const auto start = [&](uint32_t msec) {
        Run run;
        clock.SetMsec(msec);
        std::vector<std::unique_ptr<LoadItem>> steps;
        steps.push_back(std::make_unique<Drawing>(&run.drawn));
        Open(loadingtest::AllWindows(), std::move(steps));
        run.shield = scene->GetShieldName();
        RunToEnd(500.0f);
        EXPECT_TRUE(Closed());
        app.Root().RemoveAllChildren();
        // The game of this run draws on.
        for (int draw = 0; draw < 17; ++draw) plat::crt::rand();
        return run;
    };
    plat::crt::srand(12345);
    plat::crt::showSrand(678);
    const Run first = start(50000);
    const Run second = start(50000);
    ASSERT_EQ(6u, first.drawn.size());
    EXPECT_EQ(first.shield, second.shield);
    EXPECT_EQ(first.drawn, second.drawn) << "the second start goes on with the first one's sequences";
    EXPECT_NE(first.drawn, start(50001).drawn) << "a start at another time draws the same";
}

TEST_F(LoadingSceneTest, TheTypeAnswersOnlyItsOwnClassAndCopiesItsDefaultText) {
    Open({}, {});
    const RV3EntityBaseType* type = scene->GetType();
    for (const auto& [id, answer] : std::vector<std::pair<uint32_t, bool>>{
             {RV3MakeId("LOAD"), true}, {kRV3ClassUNKN, true}, {kRV3ClassSCNE, false}, {RV3MakeId("WIND"), false}})
        EXPECT_EQ(answer, type->IsA(id)) << id;
    EXPECT_EQ("Loading", scene->GetDefaultText());
    EXPECT_EQ("guiscene", scene->GetNextSceneClass());
}

}  // namespace
