// What deleting a command that refers to the game scene does: the tutorial
// steps clear the tutorial caption and most hand the camera back, a fog fade
// cut short leaves the blend at its target, and none of them touches a scene
// it never ran in or one that is gone.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "CommandSceneFixture.h"
#include "game/scripts/KVFlowScriptCommands.h"
#include "game/scripts/KVTutorialScriptCommands.h"

namespace {

using scriptcommandstest::Completed;

constexpr int32_t kShownCaption = 2250;
constexpr float   kFadeTarget = 0.3f;
constexpr float   kMidFade = 0.7f;

class scriptCommandDestructors : public scriptcommandstest::CommandSceneTest {
protected:
    scriptCommandDestructors() : CommandSceneTest(kvtest::SessionSpec{.objects = {7}}) {}

    // What the scene shows before a command goes: a step's caption, a locked
    // camera, a fade under way.
    void ShowWhatCommandsLeave() {
        Captions().SetCaption(kShownCaption, false);
        ASSERT_TRUE(Captions().tutorial.HasText());
        if (!Camera().IsLocked()) {
            ASSERT_TRUE(Camera().QueueDisable());
        }
        scene->fogBlend = kMidFade;
    }
    void ExpectUntouched() {
        EXPECT_TRUE(Captions().tutorial.HasText());
        EXPECT_EQ(Captions().lastIndex, kShownCaption);
        EXPECT_TRUE(Camera().IsLocked());
        EXPECT_FLOAT_EQ(scene->fogBlend, kMidFade);
    }

    // A command of the class; ran: set as its first run sets it (the scene,
    // the construct step's target, the fade's target blend).
    template <class Command>
    std::unique_ptr<RV3ScriptCommand> Make(bool ran) {
        // A step whose Execute is not here yet is made complete for the test.
        using Made = std::conditional_t<std::is_abstract_v<Command>, Completed<Command>, Command>;
        auto command = std::make_unique<Made>();
        if constexpr (std::is_base_of_v<KVScriptCommandTutorialStep, Command>) {
            if (ran) command->firstRun = false;
        }
        if constexpr (std::is_same_v<Command, KVScriptCommandTutorialConstruct>) {
            command->target = "gate";
            if (ran) command->targetLink = host.commandObjects->Ref(7);
        }
        if constexpr (std::is_same_v<Command, KVScriptCommandFadeFog>) {
            command->blend = kFadeTarget;
            command->fadeTime = 4.0f;
        }
        if (ran) command->scene = scene->GetLifeRef();
        return command;
    }

    struct Case {
        const char*                                              name;
        std::function<std::unique_ptr<RV3ScriptCommand>(bool)> make;
        bool                                                     clearsCaption;
        bool                                                     releasesCamera;
        bool                                                     setsBlend;
    };
    template <class Command>
    Case Row(const char* name, bool clearsCaption, bool releasesCamera, bool setsBlend = false) {
        return {name, [this](bool ran) { return Make<Command>(ran); }, clearsCaption, releasesCamera, setsBlend};
    }
    std::vector<Case> Cases() {
        return {
            Row<KVScriptCommandTutorialPan>("tutorialpan", true, false),
            Row<KVScriptCommandTutorialZoomRotate>("tutorialzoomrotate", true, false),
            Row<KVScriptCommandTutorialUnpause>("tutorialunpause", true, false),
            Row<KVScriptCommandTutorialExit>("tutorialexit", true, true),
            Row<KVScriptCommandTutorialMerge>("tutorialmerge", true, true),
            Row<KVScriptCommandTutorialResupply>("tutorialresupply", true, true),
            Row<KVScriptCommandTutorialElmara>("tutorialelmara", true, true),
            Row<KVScriptCommandTutorialTradeRouteFarm>("tutorialtraderoutefarm", true, true),
            Row<KVScriptCommandTutorialTradeRouteAldessa>("tutorialtraderoutealdessa", true, true),
            Row<KVScriptCommandTutorialConstruct>("tutorialconstruct", true, true),
            Row<KVScriptCommandTutorialPauseAttack>("tutorialpauseattack", true, true),
            Row<KVScriptCommandFadeFog>("fadefog", false, false, true),
        };
    }
};

TEST_F(scriptCommandDestructors, ACommandThatRanClearsWhatItsKindLeavesAndOneThatNeverRanNothing) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ShowWhatCommandsLeave();
        c.make(false).reset();
        ExpectUntouched();

        c.make(true).reset();
        EXPECT_EQ(Captions().tutorial.HasText(), !c.clearsCaption);
        EXPECT_EQ(Captions().tutorial.number == 0, c.clearsCaption);
        EXPECT_EQ(Captions().lastIndex, c.clearsCaption ? 0 : kShownCaption);
        EXPECT_EQ(Camera().IsLocked(), !c.releasesCamera);
        EXPECT_FLOAT_EQ(scene->fogBlend, c.setsBlend ? kFadeTarget : kMidFade);
    }
}

TEST_F(scriptCommandDestructors, BlockingOnABrigadeActionLeavesTheSceneAlone) {
    ShowWhatCommandsLeave();
    std::make_unique<Completed<KVScriptCommandBlockOnBrigadeAction>>().reset();
    ExpectUntouched();
}

// The construct step's link to its target goes with it: the target destroyed
// afterwards finds no reference of the deleted step to empty, and empties the
// one of a step still waiting.
TEST_F(scriptCommandDestructors, TheConstructStepLetsGoOfItsTarget) {
    auto gone = Make<KVScriptCommandTutorialConstruct>(true);
    ASSERT_TRUE(static_cast<KVScriptCommandTutorialConstruct&>(*gone).targetLink.IsValid());
    gone.reset();
    auto waiting = Make<KVScriptCommandTutorialConstruct>(true);
    host.commandObjects->Destroy(7);
    EXPECT_FALSE(static_cast<KVScriptCommandTutorialConstruct&>(*waiting).targetLink.IsValid());
}

// The console keeps a waiting command across games: commands that outlive
// their scene touch neither it nor the scene made after it.
TEST_F(scriptCommandDestructors, CommandsThatOutliveTheirSceneTouchNothing) {
    std::vector<std::unique_ptr<RV3ScriptCommand>> waiting;
    for (const Case& c : Cases()) waiting.push_back(c.make(true));
    MakeScene();
    ShowWhatCommandsLeave();
    waiting.clear();
    ExpectUntouched();
}

}  // namespace
