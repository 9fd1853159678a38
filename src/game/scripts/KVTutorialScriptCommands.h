#pragma once
// The steps of the tutorial, and "blockonbrigadeaction", which holds any
// script until a brigade's pending order is of a kind.
//
// A step shows captions in the game scene's caption line and answers Blocked
// until the player has done what it asks. Whatever ends it (done, failed, or
// its script destroyed while it waits), deleting it clears the tutorial
// caption, and but for the pan, zoom-rotate and unpause steps hands the
// camera back to the player. A step deleted before its first run, or after
// its scene is gone, touches nothing. The steps' own timers and their
// Execute come with the commands' logic; a step without them cannot be made
// yet. A step has no arguments but "tutorialconstruct"'s target.

#include <memory>
#include <string>

#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVCmdObject.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"

class KVEntityGameScene;

class KVScriptCommandTutorialStep : public RV3ScriptCommand {
public:
    ~KVScriptCommandTutorialStep() override;

    // Cleared by the first run, which sets the step up.
    bool firstRun = true;
    // The scene the first run found. The console keeps a waiting command
    // across games, so the reference reads as gone once the scene is destroyed.
    std::weak_ptr<KVEntityGameScene> scene;

protected:
    // releasesCamera: deleting the step deletes every camera action.
    explicit KVScriptCommandTutorialStep(bool releasesCamera) : m_releasesCamera(releasesCamera) {}

private:
    bool m_releasesCamera;
};

// The steps that leave the camera alone when they end.
class KVScriptCommandTutorialPan : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialPan() : KVScriptCommandTutorialStep(false) {}
};

class KVScriptCommandTutorialZoomRotate : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialZoomRotate() : KVScriptCommandTutorialStep(false) {}
};

// Shows its caption and waits while either pause holds the game.
class KVScriptCommandTutorialUnpause : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialUnpause() : KVScriptCommandTutorialStep(false) {}
};

// The steps that hand the camera back when they end.
class KVScriptCommandTutorialExit : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialExit() : KVScriptCommandTutorialStep(true) {}
};

class KVScriptCommandTutorialMerge : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialMerge() : KVScriptCommandTutorialStep(true) {}
};

class KVScriptCommandTutorialResupply : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialResupply() : KVScriptCommandTutorialStep(true) {}
};

class KVScriptCommandTutorialElmara : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialElmara() : KVScriptCommandTutorialStep(true) {}
};

class KVScriptCommandTutorialTradeRouteFarm : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialTradeRouteFarm() : KVScriptCommandTutorialStep(true) {}
};

class KVScriptCommandTutorialTradeRouteAldessa : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialTradeRouteAldessa() : KVScriptCommandTutorialStep(true) {}
};

// "tutorialconstruct <tag>": about the object of that script tag.
class KVScriptCommandTutorialConstruct : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialConstruct() : KVScriptCommandTutorialStep(true) {}

    std::string target;
    // The target, looked up by its tag on the first run; a tracked link, so
    // the object may go first.
    KVCmdObject::Ref targetLink;
};

class KVScriptCommandTutorialPauseAttack : public KVScriptCommandTutorialStep {
public:
    KVScriptCommandTutorialPauseAttack() : KVScriptCommandTutorialStep(true) {}
};

// "blockonbrigadeaction <brigade tag> <order kind>": Blocked until the head of
// the brigade's group has a pending order of the kind ("unknown": none at
// all); Failed without a game or a brigade of that tag. Looked up afresh on
// every update, so a saved game may hold it.
class KVScriptCommandBlockOnBrigadeAction : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(brigade);
        args.Required(commandType);
    }

    std::string                    brigade;  // matched whole, letter case counting
    KVEntityCommandType::KVCommand commandType = KVEntityCommandType::kUnknown;
};
