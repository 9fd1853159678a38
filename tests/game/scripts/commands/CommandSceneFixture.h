#pragma once
// The game's command fixture (ScriptCommandFixture.h) with what the flow and
// interface commands act on: the game's camera controller, its game scene
// with the HUD's own caption manager, and test subclasses of commands whose
// Execute is not here, which stand in for a first run by setting what that
// run would set.

#include <memory>

#include "../ScriptCommandFixture.h"
#include "game/camera/CameraLogic.h"
#include "game/hud/KVCaptionManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "rv3/script/RV3ScriptCommand.h"

namespace scriptcommandstest {

// A command class whose Execute comes with the commands' logic, made
// complete for a test: it answers Done and may not run from a saved game.
template <class Command>
class Completed : public Command {
public:
    int Execute(float, float, RV3Script*) override { return RV3ScriptCommand::kDone; }
    bool MayRunFromSavedGame() const override { return false; }
};

class CommandSceneTest : public scriptstest::ScriptCommandTest {
protected:
    explicit CommandSceneTest(const kvtest::SessionSpec& spec = {}) : ScriptCommandTest(spec) {
        game().SetCameraLogic(std::make_unique<CameraLogic>(&game(), &game()));
        MakeScene();
    }
    ~CommandSceneTest() override { scene.reset(); }

    KVGame& game() { return *host.game; }
    CameraLogic& Camera() { return static_cast<CameraLogic&>(*game().GetCameraLogic()); }
    KVCaptionManager& Captions() { return scene->GetCaptionManager(); }
    // A new game scene in place of the present one, which is destroyed first.
    void MakeScene() {
        scene.reset();
        scene = std::make_unique<KVEntityGameScene>(nullptr, &game());
    }

    std::unique_ptr<KVEntityGameScene> scene;
};

}  // namespace scriptcommandstest
